#!/usr/bin/env bash
# Builds and tests every configuration: the native build, the 32-bit build
# (its tests under qemu-i386), AddressSanitizer+UBSan, ThreadSanitizer and
# the 32-bit Windows build (its tests under Wine), and the bridge's
# agreement with GnuCOBOL's own files on 10,000 generated scripts;
# then builds the benchmarks and the fuzz targets and runs each fuzz target
# for a short while. Installs missing packages first. Keeps going after a
# failing configuration so one run shows them all; exits non-zero if any
# step failed.
#
#   RTQ_JOBS       parallel jobs (default: nproc, at most 8)
#   RTQ_PRESETS    configurations to test (default: native i386 asan tsan win32)
#   RTQ_FUZZ_SECONDS  seconds per fuzz target (default 30; 0 skips fuzzing)
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

jobs=${RTQ_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
presets=(${RTQ_PRESETS:-native i386 asan tsan win32})
fuzz_seconds=${RTQ_FUZZ_SECONDS:-30}

failed=()
summary=()
started=$SECONDS

# step NAME COMMAND...: runs it with its output in build/logs/NAME.log, shown
# in full only when it fails.
step() {
  local name=$1; shift
  local log=build/logs/$name.log t0=$SECONDS
  mkdir -p build/logs
  if "$@" >"$log" 2>&1 </dev/null; then
    summary+=("$(printf '%-22s ok   %4ds' "$name" $((SECONDS - t0)))")
    return 0
  fi
  summary+=("$(printf '%-22s FAIL %4ds  (%s)' "$name" $((SECONDS - t0)) "$log")")
  failed+=("$name")
  echo "---- $name failed; $log:"
  tail -n 200 "$log"
  echo "----"
  return 1
}

ctest_summary() {
  # ctest's own closing lines: the pass rate, failed tests, total time.
  sed -n '/tests passed\|No tests were found/,$p' "build/logs/$1.log" |
    sed -E 's/ +# GetParam\(\) = .*( \([^()]*\))$/\1/; s/^/  ['"$1"'] /'
}

echo "== dependencies"
scripts/install-deps.sh || { echo "installing dependencies failed" >&2; exit 1; }

for p in "${presets[@]}"; do
  echo "== $p (-j$jobs)"
  step "$p-configure" cmake --preset "$p" || continue
  step "$p-build" cmake --build --preset "$p" -j "$jobs" || continue
  step "$p-test" ctest --preset "$p" -j "$jobs"
  ctest_summary "$p-test"
done

# The bridge's agreement with GnuCOBOL's own files on 10,000 generated
# scripts (the test presets leave these out); only where the native build
# has the bridge and cobc.
if [[ " ${presets[*]} " == *" native "* && -x build/native/bin/agreement ]]; then
  echo "== agreement_long (10,000 generated scripts, -j$jobs)"
  step agreement-long ctest --test-dir build/native -L agreement_long -j "$jobs" --output-on-failure
fi

if [[ -f bench/CMakeLists.txt ]]; then
  echo "== bench (build only; benchmarks are run on their own)"
  step bench-configure cmake --preset bench &&
    step bench-build cmake --build --preset bench -j "$jobs"
fi

if [[ -f fuzz/CMakeLists.txt ]]; then
  echo "== fuzz"
  if step fuzz-configure cmake --preset fuzz &&
     step fuzz-build cmake --build --preset fuzz -j "$jobs" &&
     [[ -x fuzz/run-all.sh && $fuzz_seconds != 0 ]]; then
    step fuzz-run fuzz/run-all.sh build/fuzz "$fuzz_seconds"
  fi
fi

# The Windows build's Wine server stays up for its whole run (its build and
# its tests); nothing of it is left running afterwards.
if [[ -x build/win32/wine-run ]] && command -v wineserver >/dev/null; then
  WINEPREFIX="$root/build/win32/wineprefix" wineserver -k >/dev/null 2>&1 || true
fi

echo "== summary ($((SECONDS - started))s, -j$jobs)"
printf '  %s\n' "${summary[@]}"

# One closing count over every configuration's ctest run.
passed_total=0 failed_total=0
for p in "${presets[@]}"; do
  log=build/logs/$p-test.log
  [[ -f $log ]] || continue
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  [[ -n $line ]] || continue
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed_total=$((passed_total + total - bad))
  failed_total=$((failed_total + bad))
done
if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}"
  echo "tests: $passed_total passed, $failed_total failed"
  exit 1
fi
echo "tests: $passed_total passed, $failed_total failed"
