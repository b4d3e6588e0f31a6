#!/usr/bin/env bash
# Instructions a record of `rtqls write` and `rtqls read` and of the fair C
# programs (rtqls_sides), whole processes counted by callgrind at two record
# counts: the difference over the difference of the counts, so start-up,
# OPEN and CLOSE drop out. With a function name as FOCUS, only what that
# function (and all it calls) runs is collected, e.g. 'rtqls::Output::put*'.
#
#   bench/callgrind-rtqls.sh [BUILD_DIR [LENGTH [FOCUS_WRITE FOCUS_READ]]]
#   (defaults build/bench, 80, whole process)
# RTQLS overrides the rtqls executable (to count another build of it).
set -eu
src="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$src/build/bench}/bin"
length="${2:-80}"
focusWrite="${3:-}"
focusRead="${4:-}"
rtqls="${RTQLS:-$bin/rtqls}"
small=${RTQ_CALLGRIND_SMALL:-50000}
large=${RTQ_CALLGRIND_LARGE:-100000}
dir="$(mktemp -d "${TMPDIR:-/dev/shm}/rtqlscg.XXXXXX")"
trap 'rm -rf "$dir"' EXIT

lines() {  # count: lines of exactly $length bytes
  awk -v n="$1" -v l="$length" 'BEGIN { s = ""; for (i = 0; i < l - 1; ++i) s = s sprintf("%c", 65 + i % 58);
                                       for (i = 0; i < n; ++i) print s "." }'
}
counted() {  # focus input output command...
  local focus="$1" in="$2" out="$3"; shift 3
  local toggle=()
  [ -n "$focus" ] && toggle=("--toggle-collect=$focus")
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "${toggle[@]}" "$@" <"$in" 2>&1 >"$out" |
    awk '/Collected :/ { print $NF }'
}
for n in "$small" "$large"; do
  lines "$n" >"$dir/in$n"
  "$rtqls" write --record-length "$length" "$dir/data$n" <"$dir/in$n"
done
printf '%-22s %s\n' "at $length B" 'instructions a record'
per() {  # label focus input-of command-with-N
  local label="$1" focus="$2" kind="$3"; shift 3
  local a b
  a=$(counted "$focus" "$([ "$kind" = stdin ] && echo "$dir/in$small" || echo /dev/null)" /dev/null \
        "${@//@N/$small}")
  b=$(counted "$focus" "$([ "$kind" = stdin ] && echo "$dir/in$large" || echo /dev/null)" /dev/null \
        "${@//@N/$large}")
  awk -v l="$label" -v a="$a" -v b="$b" -v n=$((large - small)) 'BEGIN { printf "%-22s %.1f\n", l, (b - a) / n }'
}
per "rtqls write" "$focusWrite" stdin "$rtqls" write --record-length "$length" "$dir/w@N"
per "C write-c" "" stdin "$bin/rtqls_sides" write-c "$dir/c@N" "$length"
per "rtqls read" "$focusRead" file "$rtqls" read --record-length "$length" "$dir/data@N"
per "C read-c" "" file "$bin/rtqls_sides" read-c "$dir/data@N" "$length"
