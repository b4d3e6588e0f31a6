#!/usr/bin/env bash
# Instructions a record of the COBOL programs bench_bridge times, each side
# (GnuCOBOL's own LINE SEQUENTIAL, and the bridge), counted by callgrind over
# the whole process at two record counts; the difference divided by the
# difference of the counts leaves start-up, OPEN and CLOSE out. Beside them
# the mispredicted branches a record (callgrind's model of a predictor, not
# the machine's).
#
#   bench/callgrind-bridge.sh [BUILD_DIR]   (default build/bench)
set -eu
src="$(cd "$(dirname "$0")/.." && pwd)"
programs="${1:-$src/build/bench}/bench/bridge"
small=${RTQ_CALLGRIND_SMALL:-100000}
large=${RTQ_CALLGRIND_LARGE:-200000}
scratch=$(mktemp -d "${TMPDIR:-/dev/shm}/rtqcallgrind.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

counted() {  # program ARGS... -> "instructions mispredicts"
  local program=$1; shift
  valgrind --tool=callgrind --branch-sim=yes --callgrind-out-file=/dev/null "$programs/$program" "$@" 2>&1 |
    awk '/I *refs:/ { gsub(",", "", $NF); i = $NF } /Mispredicts:/ { gsub(",", "", $3); m = $3 }
         END { print i, m }'
}

per_record() {  # verb side "ia ma" "ib mb"
  awk -v v="$1" -v s="$2" -v a="$3" -v b="$4" -v n=$((large - small)) 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    printf "%-5s %-9s %12.1f %12.2f\n", v, s, (y[1] - x[1]) / n, (y[2] - x[2]) / n }'
}

printf '%-5s %-9s %12s %12s\n' verb side instructions mispredicts
for side in gnucobol bridge; do
  per_record WRITE "$side" "$(counted "bridgewrite.$side" "$scratch/$side.small" "$small")" \
    "$(counted "bridgewrite.$side" "$scratch/$side.large" "$large")"
done
# Both sides read the bridge's files (CR LF lines), as bench_bridge does.
for side in gnucobol bridge; do
  per_record READ "$side" "$(counted "bridgeread.$side" "$scratch/bridge.small")" \
    "$(counted "bridgeread.$side" "$scratch/bridge.large")"
done
