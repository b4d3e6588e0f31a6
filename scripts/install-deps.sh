#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, as root or through sudo.
#
#   install-deps.sh           everything: the native, 32-bit, sanitizer,
#                             fuzz and benchmark builds, the GnuCOBOL
#                             bridge, then what the 32-bit Windows build
#                             needs (install-win32.sh: i386 architecture,
#                             mingw, Wine, perhaps qemu-user and binfmt)
#   install-deps.sh --native  only what configuring and building the native
#                             configuration takes (no Wine, no mingw, no i386)
#
# Does nothing (and never touches apt) when every package is already
# installed, so it is cheap to call before each run.
set -euo pipefail

native=(
  cmake ninja-build g++                   # the native toolchain
  googletest libgtest-dev libgmock-dev    # the native configuration builds its tests
)
packages=("${native[@]}"
  g++-multilib qemu-user                  # the -m32 toolchain, and what runs its programs
  clang libclang-rt-14-dev                # libFuzzer builds
  libbenchmark-dev hyperfine              # benchmarks
  gnucobol3 libcob4-dev                   # cobc and libcob: a peer run-time, and the bridge's
  pkg-config                              # the installed bridge's compile flags
  binutils file                           # readelf for the export tests
  strace                                  # the order of system calls a test checks (fsync before rename)
)
win32="$(dirname "${BASH_SOURCE[0]}")/install-win32.sh"
case ${1:-} in
  --native) packages=("${native[@]}"); win32=true ;;
  "") ;;
  *) echo "usage: install-deps.sh [--native]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all ${#packages[@]} packages present"
  exec "$win32"
fi

echo "install-deps: installing ${missing[*]}"
if ((EUID == 0)); then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "install-deps: need root to install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
exec "$win32"
