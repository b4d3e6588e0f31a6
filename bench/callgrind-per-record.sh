#!/usr/bin/env bash
# Instructions a record for each side of bench_write and bench_read, counted
# by callgrind: only the side's own function (and all it calls) is
# collected, at two record counts, and the difference is divided by the
# difference of the counts, so OPEN, CLOSE and the workload's set-up drop
# out. Counts are steady where times on a shared machine are not.
#
#   bench/callgrind-per-record.sh [BUILD_DIR [WORKLOAD...]]   (default build/bench)
# WORKLOAD: extra arguments for both programs, e.g. --length 1024 --padded.
set -eu
src="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$src/build/bench}/bin"
[ $# -gt 0 ] && shift
workload=("$@")
small=${RTQ_CALLGRIND_SMALL:-100000}
large=${RTQ_CALLGRIND_LARGE:-200000}
export TMPDIR="${TMPDIR:-/dev/shm}"

collected() {  # program side function records
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "--toggle-collect=$3" \
    "$bin/$1" --only "$2" --rounds 1 --records "$4" "${workload[@]}" 2>&1 |
    awk '/Collected :/ { print $NF }'
}

printf '%-7s %-8s %s\n' verb side 'instructions a record'
for spec in "bench_write handler bench::handlerWrite*" "bench_write clib bench::fairCWrite*" \
            "bench_write floor bench::floorWrite*" "bench_read handler bench::handlerReadAll*" \
            "bench_read clib bench::fairCRead*" "bench_read floor bench::floorRead*"; do
  set -- $spec
  a=$(collected "$1" "$2" "$3" "$small")
  b=$(collected "$1" "$2" "$3" "$large")
  verb=WRITE; [ "$1" = bench_read ] && verb=READ
  awk -v v="$verb" -v s="$2" -v a="$a" -v b="$b" -v n=$((large - small)) \
    'BEGIN { printf "%-7s %-8s %.1f\n", v, s, (b - a) / n }'
done
