#!/usr/bin/env bash
# Installs the build under a fresh prefix and uses it as a COBOL user and a
# C++ user would: a COBOL program compiled with the flags pkg-config gives
# for rtqfh, a CMake project that finds the package and writes a file
# through the host API, and the same program built with pkg-config's flags.
# Checks the bytes each leaves on disk.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/rtqinstall.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for f in lib/librtqrfnat.so lib/librtqrlib.so lib/librtqfh.so bin/rtqls bin/rtqcobc \
         include/rtqrfnat/rtqrlib/rtq_host.h include/rtqrfnat/host/rtq_records.h \
         include/rtqrfnat/bridge/rtqfh.h include/rtqrfnat/bridge/rtqfh_cobc.h lib/cmake/rtqrfnat/rtqrfnatConfig.cmake \
         lib/pkgconfig/rtqfh.pc lib/pkgconfig/rtqrlib.pc; do
  [[ -e $prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done

# The COBOL user's one command, then the program runs from anywhere.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
mkdir "$work/cobol"
cd "$work/cobol"
cobc -x "$source/examples/cobol/runlog.cob" -o runlog $(pkg-config --variable=cobcflags rtqfh)
./runlog once >display.txt
expected=$'run once started\r\n  settings read: 00, last (none)\r\nrun once ended\r\n'
[[ $(cat RUNLOG; echo .) == "$expected." ]] || { echo "RUNLOG:"; od -c RUNLOG; exit 1; }
grep -q "log open 05" display.txt || { cat display.txt; exit 1; }

# A source whose first program has no file, compiled by the wrapper (also
# reached through a link of the user's own) and by pkg-config's flags; the
# same flags without the header's -include do not compile it.
later=$source/tests/bridge/cobol/laterfile.cob
mkdir "$work/bin" && ln -s "$prefix/bin/rtqcobc" "$work/bin/rtqcobc"
flags=$(pkg-config --variable=cobcflags rtqfh)
read -ra words <<<"$flags"
plain=()
for ((i = 0; i < ${#words[@]}; ++i)); do
  if [[ ${words[i]} == -A && ${words[i + 1]} == -include* ]]; then ((++i)); else plain+=("${words[i]}"); fi
done
((${#plain[@]} < ${#words[@]})) || { echo "no -include in the flags: $flags"; exit 1; }
if cobc -x "$later" -o later-plain "${plain[@]}" >plain.log 2>&1; then
  echo "compiled without the header: the row no longer needs it"; exit 1
fi
for how in pkg-config rtqcobc linked; do
  rm -f second.txt later
  case $how in
    pkg-config) cobc -x "$later" -o later $flags ;;
    rtqcobc) "$prefix/bin/rtqcobc" -x "$later" -o later ;;
    linked) "$work/bin/rtqcobc" -x "$later" -o later ;;
  esac
  ./later
  [[ $(od -An -tx1 second.txt | tr -d ' \n') == 7365636f6e640d0a ]] || { echo "$how:"; od -c second.txt; exit 1; }
done

# The wrapper without the bridge it was installed with: a message, a
# non-zero status and no program, never a build with GnuCOBOL's own files.
for part in lib/librtqfh.so include/rtqrfnat/bridge/rtqfh_cobc.h; do
  mv "$prefix/$part" "$prefix/$part.away"
  rm -f later
  if "$prefix/bin/rtqcobc" -x "$later" -o later >missing.log 2>&1; then
    echo "rtqcobc succeeded without $part"; exit 1
  fi
  grep -q "rtqcobc: the rtqrfnat bridge .* is missing: $prefix/$part" missing.log || { cat missing.log; exit 1; }
  [[ ! -e later ]] || { echo "a program was built without $part"; exit 1; }
  mv "$prefix/$part.away" "$prefix/$part"
done

# The C++ user: find_package(rtqrfnat), the host API, the installed handler.
mkdir "$work/cxx"
cd "$work/cxx"
cat >CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer CXX)
find_package(rtqrfnat 1.0 REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE rtqrfnat::rtqrlib)
set_target_properties(consumer PROPERTIES BUILD_RPATH "${rtqrfnat_DIR}/../..")
CMAKE
cat >main.cpp <<'CXX'
#include "rtqrlib/rtq_host.h"
int main(int, char **argv)
{
    rtq::FileSpec spec;
    spec.name = argv[1];
    rtq::File file(spec);
    int s = file.open(rtq::OpenMode::Output);
    s += file.write("AB");
    s += file.write("CD");
    s += file.close();
    return s;
}
CXX
cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >configure.log 2>&1 || { cat configure.log; exit 1; }
cmake --build build >build.log 2>&1 || { cat build.log; exit 1; }
./build/consumer out.txt
[[ $(od -An -tx1 out.txt | tr -d ' \n') == 41420d0a43440d0a ]] ||
  { od -c out.txt; exit 1; }

# The same program built with what pkg-config gives for rtqrlib, plus the
# run-time path docs/bridge.md asks for, run from another directory.
mkdir "$work/pc"
cd "$work/pc"
g++ "$work/cxx/main.cpp" -o consumer $(pkg-config --cflags --libs rtqrlib) -Wl,-rpath,"$prefix/lib" \
  >build.log 2>&1 || { cat build.log; exit 1; }
cd "$work"
./pc/consumer pc/out.txt
[[ $(od -An -tx1 pc/out.txt | tr -d ' \n') == 41420d0a43440d0a ]] ||
  { od -c pc/out.txt; exit 1; }
# The host guide's whole host in C, built and run on the installed tree as
# the guide says, printing what the guide shows.
mkdir "$work/host" && cd "$work/host"
cp "$source/examples/windows-host/first-host.c" .
guide() { "$source/tests/quickstart/readme_block.sh" "$source/docs/host-guide.md" "The whole host" "$1"; }
bash -e -c "$(guide 1 | sed "s|PREFIX|$prefix|g")" >printed.txt 2>&1 || { cat printed.txt; exit 1; }
[[ $(cat printed.txt) == "$(guide 3)" ]] || { diff <(guide 3) printed.txt; exit 1; }
[[ $(od -An -tx1 first.txt | tr -d ' \n') == $(printf 'hello\r\nfrom a host in C\r\n' | od -An -tx1 | tr -d ' \n') ]] ||
  { od -c first.txt; exit 1; }

echo "installed, used from COBOL (rtqcobc and pkg-config), from CMake, through pkg-config and from C"
