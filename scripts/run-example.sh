#!/usr/bin/env bash
# Builds the native configuration and runs the command-line tool on the
# first example job.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

jobs=${RTQ_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
scripts/install-deps.sh --native
cmake --preset native
# Only what the example needs: the tool, the host run-time and the handler.
cmake --build --preset native -j "$jobs" --target rtqls rtqrfnat

tool=build/native/bin/rtqls
job=examples/road-of-one-file.rtq
if [[ ! -x $tool || ! -f $job ]]; then
  echo "run-example: $tool or $job is not there yet" >&2
  exit 1
fi
exec "$tool" run "$job"
