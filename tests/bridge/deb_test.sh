#!/usr/bin/env bash
# The Debian package as apt would install it: made by cpack from the build,
# it holds exactly the handler, the host run-time, the bridge, rtqcobc,
# rtqls, the headers, the pkg-config and CMake files and the licence, its
# modules stripped; unpacked into a scratch root, its rtqcobc and its
# pkg-config flags (prefix from where the file lies) each compile a COBOL
# program that then writes CR LF lines through the packaged bridge.
#   deb_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/rtqdeb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "deb: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$work/out/rtqrfnat_${version}_amd64.deb
[[ -f $deb ]] || { ls "$work/out"; fail "no rtqrfnat_${version}_amd64.deb"; }

[[ $(dpkg-deb -f "$deb" Package Version Architecture) == $'Package: rtqrfnat\nVersion: '"$version"$'\nArchitecture: amd64' ]] ||
  { dpkg-deb -f "$deb"; fail "control fields"; }
dpkg-deb -f "$deb" Depends | grep -q "gnucobol3" || fail "rtqcobc's cobc is not a dependency"

expected="./usr/bin/rtqcobc
./usr/bin/rtqls
./usr/include/rtqrfnat/bridge/rtqfh.h
./usr/include/rtqrfnat/bridge/rtqfh_cobc.h
./usr/include/rtqrfnat/host/rtq_records.h
./usr/include/rtqrfnat/rtqrlib/rtq_host.h
./usr/lib/cmake/rtqrfnat/rtqrfnatConfig.cmake
./usr/lib/cmake/rtqrfnat/rtqrfnatConfigVersion.cmake
./usr/lib/librtqfh.so
./usr/lib/librtqrfnat.so
./usr/lib/librtqrlib.so
./usr/lib/pkgconfig/rtqfh.pc
./usr/lib/pkgconfig/rtqrlib.pc
./usr/share/doc/rtqrfnat/CHANGELOG.md
./usr/share/doc/rtqrfnat/LICENSE
./usr/share/doc/rtqrfnat/README.md"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[[ $files == "$expected" ]] || { diff <(echo "$expected") <(echo "$files"); fail "the package's files"; }

root=$work/root
dpkg -x "$deb" "$root"
for module in "$root"/usr/lib/*.so "$root"/usr/bin/rtqls; do
  ! objdump -h "$module" | grep -q '\.debug_' || fail "$module is not stripped"
done
grep -q 'prefix=/usr$' "$root/usr/lib/pkgconfig/rtqfh.pc" || fail "rtqfh.pc is not for /usr"

mkdir "$work/run" && cd "$work/run"
expected_bytes=$(printf 'hello\r\nfrom COBOL\r\nthrough rtqrfnat\r\n' | od -An -tx1 | tr -d ' \n')
for how in rtqcobc pkg-config; do
  rm -f hello hello.txt
  case $how in
    rtqcobc) "$root/usr/bin/rtqcobc" -x "$source/examples/cobol/hello.cob" ;;
    pkg-config)
      cobc -x "$source/examples/cobol/hello.cob" \
        $(PKG_CONFIG_PATH=$root/usr/lib/pkgconfig pkg-config --define-prefix --variable=cobcflags rtqfh) ;;
  esac
  ./hello >display.txt || { cat display.txt; fail "$how: hello failed"; }
  [[ $(od -An -tx1 hello.txt | tr -d ' \n') == "$expected_bytes" ]] || { od -c hello.txt; fail "$how: hello.txt"; }
  # The program runs on the packaged bridge, not on one of the build's.
  ldd ./hello | grep -q "$root/usr/lib/librtqfh.so" || { ldd ./hello; fail "$how: not the packaged bridge"; }
done
"$root/usr/bin/rtqls" dump hello.txt | grep -q "hello<CR><LF>" || fail "the packaged rtqls"
echo "deb: $(basename "$deb"), $(stat -c %s "$deb") bytes; rtqcobc and pkg-config compile through it"
