#!/usr/bin/env bash
# The cost of the verb trace: bench_write and bench_read (their handler
# side, records through the host API; and their floor, the same bytes with
# no per-record work) from a build without the trace (BASE) and from this
# one (NEW) with RTQ_TRACE unset ("off") and set to a file ("on"), in
# paired rounds whose order rotates. Prints each side's median time and the
# medians of the per-round ratios to the base, with their range.
#
#   bench/trace-cost.sh BASE_BIN_DIR NEW_BIN_DIR [ROUNDS]
# BASE_BIN_DIR: the bin/ of a bench build of the code before the trace.
set -eu
base=$1
new=$2
rounds=${3:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median time one side reports for one run.
one() {
  local program=$1 side=$2 trace=$3
  if [ -n "$trace" ]; then
    RTQ_TRACE="$trace" "$program" --only "$side" --rounds 1
  else
    env -u RTQ_TRACE "$program" --only "$side" --rounds 1
  fi | sed -n 's/.* median *\([0-9.]*\) s.*/\1/p'
  rm -f "$work/trace.log"
}

for bench in bench_write bench_read; do
  : >"$work/$bench.times"
  for ((r = 0; r < rounds; r++)); do
    sides=(base off on floor)
    # Rotate the order each round, so no side always runs first.
    for ((k = 0; k < 4; k++)); do
      s=${sides[$(((k + r) % 4))]}
      case $s in
        base) t=$(one "$base/$bench" handler "") ;;
        off) t=$(one "$new/$bench" handler "") ;;
        on) t=$(one "$new/$bench" handler "$work/trace.log") ;;
        floor) t=$(one "$new/$bench" floor "") ;;
      esac
      echo "$r $s $t" >>"$work/$bench.times"
    done
  done
  python3 - "$bench" "$work/$bench.times" <<'PY'
import sys, statistics
name, path = sys.argv[1], sys.argv[2]
rounds = {}
for line in open(path):
    r, side, t = line.split()
    rounds.setdefault(int(r), {})[side] = float(t)
print(f"{name}: {len(rounds)} paired rounds, median seconds per run of 1,000,000 records")
for side in ("base", "off", "on", "floor"):
    print(f"  {side:6} {statistics.median(x[side] for x in rounds.values()):.4f} s")
for side in ("off", "on", "floor"):
    ratios = sorted(x[side] / x["base"] for x in rounds.values())
    print(f"  {side}/base  median {statistics.median(ratios):.3f} x  (range {ratios[0]:.3f} .. {ratios[-1]:.3f})")
PY
done
