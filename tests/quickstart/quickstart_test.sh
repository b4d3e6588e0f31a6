#!/usr/bin/env bash
# Follows one of the README's quick starts word for word, on a clean copy of
# the source tree: the commands are read from the README itself, so the test
# fails when the README's words stop working.
#   quickstart_test.sh gnucobol|rtqls SOURCE_DIR
# The GnuCOBOL programmer's `sudo apt-get install` line is checked (each
# package it names is installed) rather than run; `sudo` is dropped and the
# prefix /usr/local is a scratch folder, on PATH and pkg-config's search as
# /usr/local is on a fresh machine.
set -euo pipefail
user=$1
source=$(cd "$2" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/rtqquick.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Two jobs, as ctest counts the test (PROCESSORS 2).
export CMAKE_BUILD_PARALLEL_LEVEL=2 RTQ_JOBS=2

fail() { echo "quick start ($user): $*" >&2; exit 1; }
bytes() { od -An -c "$1" | tr -s ' \n' ' '; }

# The tree a user clones: what git tracks, and new files not yet committed.
mkdir "$work/src"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    tar -C "$source" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$work/src" -xf -
else
  tar -C "$source" --exclude=./build -cf - . | tar -C "$work/src" -xf -
fi
[[ ! -e $work/src/build ]] || fail "the copy has a build folder"
cd "$work/src"
block() { "$here/readme_block.sh" README.md "$1" "$2"; }

case $user in
gnucobol)
  section="Quick start: a GnuCOBOL programmer on Linux"
  prefix=$work/usr-local
  export PATH=$prefix/bin:$PATH PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  commands=$(block "$section" 1)
  [[ -n $commands ]] || fail "no commands under '$section'"
  apt=$(grep '^sudo apt-get install ' <<<"$commands") || fail "no apt-get line"
  for package in ${apt#sudo apt-get install }; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      fail "the README asks for $package, which is not a Debian package installed here"
  done
  grep -v '^sudo apt-get install ' <<<"$commands" | sed -e 's/^sudo //' -e "s|/usr/local|$prefix|g" \
    >"$work/steps.sh"
  bash -e "$work/steps.sh" >"$work/out.txt" 2>&1 || { cat "$work/out.txt"; fail "a command failed"; }
  [[ $(bytes hello.txt) == "$(printf 'hello\r\nfrom COBOL\r\nthrough rtqrfnat\r\n' >"$work/want"; bytes "$work/want")" ]] ||
    { od -c hello.txt; fail "hello.txt is not CR LF lines"; }
  grep -q "read: through rtqrfnat" "$work/out.txt" || { cat "$work/out.txt"; fail "hello did not read back"; }
  grep -q "<CR><LF>" "$work/out.txt" || { cat "$work/out.txt"; fail "rtqls dump shows no CR LF"; }
  # What the user builds is what runs the program: no test suite.
  ! compgen -G "build/release/bin/*_test" >/dev/null || fail "the release build built tests"

  # The pkg-config way, found and then not found: never a silent fallback.
  pc=$(block "$section" 2)
  [[ $pc == *"pkg-config --exists rtqfh ||"* ]] || fail "the pkg-config block has no check"
  rm -f hello hello.txt
  bash -e -c "$pc" >"$work/pc.txt" 2>&1 || { cat "$work/pc.txt"; fail "the pkg-config block failed"; }
  ./hello >/dev/null && [[ $(bytes hello.txt) == "$(bytes "$work/want")" ]] || fail "the pkg-config build is not the bridge's"
  rm -f hello
  if PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR=$work/none bash -e -c "$pc" >"$work/pc.txt" 2>&1; then
    fail "the pkg-config block succeeded without rtqfh"
  fi
  grep -q "rtqfh not found" "$work/pc.txt" || { cat "$work/pc.txt"; fail "no message without rtqfh"; }
  [[ ! -e hello ]] || fail "a program was built without rtqfh"

  # The README's way to remove the install leaves no file of it.
  remove=$(grep -o 'To remove the install: `[^`]*`' README.md | sed -e 's/.*: `//' -e 's/`$//') ||
    fail "no uninstall command"
  bash -e -c "$(sed -e 's/^sudo //' <<<"$remove")"
  [[ -z $(find "$prefix" -type f) ]] || { find "$prefix" -type f; fail "files left after removing"; }
  ;;
rtqls)
  section="Quick start: the \`rtqls\` user"
  commands=$(block "$section" 1)
  [[ -n $commands ]] || fail "no commands under '$section'"
  bash -e -c "$commands" >"$work/out.txt" 2>"$work/err.txt" || { cat "$work/out.txt" "$work/err.txt"; fail "a command failed"; }
  python3 -c 'import sys; sys.exit(open(sys.argv[2]).read() not in open(sys.argv[1]).read())' \
    "$work/out.txt" examples/road-of-one-file.expected || { cat "$work/out.txt"; fail "the example job's output"; }
  [[ $(bytes notes.txt) == "$(printf 'one\r\ntwo\r\n' >"$work/want"; bytes "$work/want")" ]] ||
    { od -c notes.txt; fail "notes.txt is not CR LF lines"; }
  grep -qx "two" "$work/out.txt" && grep -q "<CR><LF>" "$work/out.txt" || { cat "$work/out.txt"; fail "read or dump"; }
  ;;
*) fail "unknown user" ;;
esac
echo "quick start ($user): followed the README"
