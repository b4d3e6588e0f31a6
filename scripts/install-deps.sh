#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test, fuzz and
# benchmark this project, then what the 32-bit Windows build needs
# (install-win32.sh). Does nothing (and never touches apt) when every
# package is already installed, so it is cheap to call before each run.
set -euo pipefail

packages=(
  cmake ninja-build g++ g++-multilib      # the native and the -m32 toolchain
  qemu-user                               # runs the 32-bit programs
  clang libclang-rt-14-dev                # libFuzzer builds
  googletest libgtest-dev libgmock-dev    # packaged GoogleTest, and its sources for -m32
  libbenchmark-dev hyperfine              # benchmarks
  gnucobol3 libcob4-dev                   # cobc and libcob: a peer run-time, and the bridge's
  pkg-config                              # the installed bridge's compile flags
  binutils file                           # readelf for the export tests
)

missing=()
for pkg in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$pkg")
done

win32="$(dirname "${BASH_SOURCE[0]}")/install-win32.sh"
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
