#!/usr/bin/env bash
# scripts/run-cobol-examples.sh as a user runs it, on this build: every
# example compiles, runs with its files named through DD_ variables (some
# with hyphens), ends well, and says and writes what it should.
#   run_examples_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
work=$1/tests/bridge/run-examples-work
rm -rf "$work"
out=$(RTQ_BUILD=$1 "$2/scripts/run-cobol-examples.sh" "$work" 2>&1)
status=$?
if ((status != 0)); then
  echo "$out"
  echo "exit status $status"
  exit 1
fi
for line in \
  'salesrpt: 012 sales on 03 pages, total     35,697, report status 00' \
  '*** END OF REPORT ***<CR><FF><CR><LF>' \
  'copyfilter: read 010 kept 007 dropped 003' \
  'cter record and goes on<CR><LF>' \
  'runlog second    : settings open 00' \
  '  settings read: 02, last level=3<CR><LF>' \
  'inventory: 03 lines priced, 01 unknown, total     7,408' \
  'invoice total                                7,408<CR><LF>'; do
  if ! grep -qxF -- "$line" <<<"$out"; then
    echo "$out"
    echo "missing line: $line"
    exit 1
  fi
done
rm -rf "$work"
