#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each, starting
# from a copy of its saved corpus (the saved corpus is never changed).
# Usage: fuzz/run-all.sh BUILD_DIR SECONDS
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 64
fi
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for corpus in "$here"/corpus/*/; do
  target=$(basename "$corpus")
  exe=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  if [ -z "$exe" ]; then
    echo "fuzz: $target not built in $build" >&2
    status=1
    continue
  fi
  mkdir -p "$work/$target"
  cp "$corpus"/* "$work/$target"/
  echo "fuzz: $target for ${seconds}s"
  if ! (cd "$work" && "$exe" -max_total_time="$seconds" -max_len=20000 -timeout=30 \
          -print_final_stats=1 "$work/$target" "$corpus") >"$work/$target.log" 2>&1; then
    status=1
    tail -n 60 "$work/$target.log" >&2
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$target.log" | sed "s/^/fuzz: $target /" || true
done
exit $status
