#!/usr/bin/env bash
# Compiles the COBOL examples (examples/cobol/) through the GnuCOBOL bridge
# and runs each one as a user would: in a folder of its own, every file
# named through a DD_ variable (through `env`, since names such as
# DD_NOTES-IN hold a hyphen), then shows the bytes of what it wrote.
#
#   scripts/run-cobol-examples.sh [FOLDER]
#
# FOLDER (default: a new temporary folder, kept and named at the end) gets
# the programs and their files. The build is build/native ($RTQ_BUILD to
# use another); when it has no bridge yet, the native configuration is
# configured and the bridge built first. Needs cobc and libcob
# (scripts/install-deps.sh installs them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${RTQ_BUILD:-$root/build/native}")
examples=$root/examples/cobol

if [[ ! -f $build/lib/librtqfh.so || ! -x $build/bin/rtqls || ! -x $build/bin/rtqcobc ]]; then
  (cd "$root" && cmake --preset native && cmake --build --preset native --target rtqfh rtqls rtqrfnat)
fi
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/rtq-cobol.XXXXXX")}
mkdir -p "$work"
work=$(cd "$work" && pwd)
cd "$work"

for name in salesrpt copyfilter runlog inventory; do
  "$build/bin/rtqcobc" -x -o "$name" "$examples/$name.cob"
done

# run COMMAND...: shows the command as typed, then runs it.
run() {
  echo "\$ $*"
  "$@"
}
show() {
  echo "--- $1:"
  "$build/bin/rtqls" dump "$1"
}

run env DD_SALES="$examples/sales.txt" DD_REPORT=report.txt ./salesrpt
show report.txt
run env DD_NOTES-IN="$examples/notes.txt" DD_NOTES-OUT=notes-out.txt ./copyfilter
show notes-out.txt
rm -f settings.txt run.log
run env DD_SETTINGS=settings.txt DD_RUNLOG=run.log ./runlog first
printf 'mode=fast\nlevel=3\n' >settings.txt
run env DD_SETTINGS=settings.txt DD_RUNLOG=run.log ./runlog second
show run.log
rm -f item-master*
run env DD_ITEMS-IN="$examples/items.txt" DD_ITEM-MASTER=item-master DD_ORDERS="$examples/orders.txt" \
  DD_INVOICE=invoice.txt ./inventory
show invoice.txt
echo "the programs and their files are in $work"
