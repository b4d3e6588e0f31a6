#!/usr/bin/env bash
# Builds the benchmarks (the `bench` preset, or the build directory given)
# and runs every one of them, then prints a summary table. Each program's
# full output is shown as it runs and kept in <build>/bench-logs/.
#
#   bench/run-all.sh [BUILD_DIR]
# Environment: RTQ_BENCH_RECORDS, RTQ_BENCH_ROUNDS (defaults 1000000 and the
# programs' own), RTQ_BENCH_JOBS (build jobs, default 4), RTQ_BENCH_SWEEP=0
# (skip the sweep, which takes a few minutes), RTQ_BENCH_CLOSE=0 (skip
# bench_close, which writes 4 GB). TMPDIR decides where the files go;
# TMPDIR=/dev/shm measures without the disk. bench_rtqls measures both
# places itself: RTQ_BENCH_TMPFS (default /dev/shm) and RTQ_BENCH_DISK
# (default /var/tmp).
# Exit status: 0 when every benchmark ran and met its target, 1 otherwise.
set -u

src="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${RTQ_BENCH_JOBS:-4}"

if [ $# -ge 1 ]; then
  build="$(realpath -m "$1")"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DRTQ_BUILD_BENCH=ON -DRTQ_BUILD_TESTS=OFF || exit 1
  fi
else
  build="$src/build/bench"
  (cd "$src" && cmake --preset bench) || exit 1
fi
cmake --build "$build" -j "$jobs" || exit 1

bin="$build/bin"
logs="$build/bench-logs"
mkdir -p "$logs"
summary="$logs/summary.txt"
: >"$summary"
failed=0

run() {
  local name="$1"; shift
  local exe="$bin/$name"
  if [ ! -x "$exe" ]; then
    echo "SUMMARY $name|not built|-|SKIPPED" >>"$summary"
    return
  fi
  echo "=== $name"
  "$exe" "$@" 2>&1 | tee "$logs/$name.log"
  local rc=${PIPESTATUS[0]}
  grep '^SUMMARY ' "$logs/$name.log" >>"$summary"
  if [ "$rc" -ge 2 ] || ! grep -q '^SUMMARY ' "$logs/$name.log"; then
    echo "SUMMARY $name|run failed (exit $rc)|-|FAILED" >>"$summary"
  fi
  [ "$rc" -eq 0 ] || failed=1
}

run bench_write
run bench_read
run bench_cobol
run bench_bridge
run bench_memory
run bench_rtqls
if [ "${RTQ_BENCH_CLOSE:-1}" != 0 ]; then
  run bench_close
fi
# The sweep prints its table only (no targets); RTQ_BENCH_SWEEP=0 leaves it out.
if [ "${RTQ_BENCH_SWEEP:-1}" != 0 ]; then
  echo "=== bench_sweep"
  "$bin/bench_sweep" 2>&1 | tee "$logs/bench_sweep.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "SUMMARY bench_sweep|run failed|-|FAILED" >>"$summary"; failed=1; }
fi

# Google Benchmark: five repetitions, the median of each.
if [ -x "$bin/bench_guarded_call" ]; then
  echo "=== bench_guarded_call"
  "$bin/bench_guarded_call" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>&1 | tee "$logs/bench_guarded_call.log"
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    echo "SUMMARY bench_guarded_call|run failed|-|FAILED" >>"$summary"
    failed=1
  else
    median_ns() {
      awk -v n="$1_median" '$1 == n { v = $2; if ($3 == "us") v *= 1000; print v }' \
        "$logs/bench_guarded_call.log"
    }
    guarded="$(median_ns BM_GuardedCallEmptyWorker)"
    plain="$(median_ns BM_PlainIndirectCall)"
    verdict="$(awk -v g="$guarded" 'BEGIN { print (g <= 15) ? "met" : "MISSED" }')"
    [ "$verdict" = met ] || failed=1
    echo "SUMMARY guarded call, empty worker|$guarded ns (plain indirect call $plain ns)|<= 15 ns|$verdict" >>"$summary"
    echo "SUMMARY slot WRITE 80 B to /dev/null|$(median_ns BM_SlotWriteToDevNull) ns a call|-|info" >>"$summary"
    echo "SUMMARY slot READ 80 B|$(median_ns BM_SlotRead) ns a call|-|info" >>"$summary"
  fi
fi

echo
echo "=== summary ($(nproc) cores, $(uname -r), build $build)"
sed 's/^SUMMARY //' "$summary" |
  awk -F'|' 'BEGIN { printf "%-36s %-62s %-10s %s\n", "benchmark", "measured", "target", "result" }
             { printf "%-36s %-62s %-10s %s\n", $1, $2, $3, $4 }'
exit "$failed"
