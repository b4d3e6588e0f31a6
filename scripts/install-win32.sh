#!/usr/bin/env bash
# Owns what the 32-bit Windows build needs on a Debian 12 machine: the
# mingw-w64 i686 cross compiler (posix threads), Wine with its 32-bit half,
# and, only on a machine whose kernel refuses 32-bit programs, a user-mode
# emulator that Wine's 32-bit loader runs under (qemu-user 10 from
# bookworm-backports: 7.2 from bookworm takes close to a minute to start
# Wine and crashes under threads) with a binfmt registration for i386.
#
# Cheap when everything is in place: it never touches apt then. The binfmt
# registration does not survive a reboot, so every run checks it. Runs as
# root (or through sudo) with no terminal.
set -euo pipefail

if ((EUID == 0)); then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  sudo=(false)
fi
export DEBIAN_FRONTEND=noninteractive

say() { echo "install-win32: $*"; }

installed() {
  local status
  status=$(dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null || true)
  [[ $status == "install ok installed"* ]] || return 1
  if [[ -n ${2:-} ]]; then
    dpkg --compare-versions "${status##* }" ge "$2"
  fi
}

# A complete i386 Linux program of 93 bytes that only exits with status 0:
# whether it runs tells whether this machine runs 32-bit programs at all,
# natively or through a registered emulator.
runs_32bit() {
  local probe rc=0
  probe=$(mktemp)
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'`
        `'\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'`
        `'\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'`
        `'\x00\x00\x00\x00'`
        `'\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'`
        `'\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'`
        `'\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
  chmod +x "$probe"
  "$probe" >/dev/null 2>&1 </dev/null || rc=$?
  rm -f "$probe"
  return "$rc"
}

binfmt=/proc/sys/fs/binfmt_misc
# An emulator registered for i386 answers the probe too, so only a machine
# with no such registration that still runs the probe runs 32-bit natively.
if [[ ! -e $binfmt/qemu-i386 ]] && runs_32bit; then
  native32=yes
else
  native32=no
fi

packages=(g++-mingw-w64-i686-posix wine wine32:i386)
missing=()
for pkg in "${packages[@]}"; do
  installed "$pkg" || missing+=("$pkg")
done
need_qemu=no
if [[ $native32 == no ]] && ! installed qemu-user 1:10; then
  need_qemu=yes
fi

if ((${#missing[@]})) || [[ $need_qemu == yes ]]; then
  wanted=("${missing[@]}")
  [[ $need_qemu == no ]] || wanted+=("qemu-user (bookworm-backports)")
  say "installing ${wanted[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  if [[ $need_qemu == yes ]] && ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    "${sudo[@]}" tee /etc/apt/sources.list.d/bookworm-backports.sources >/dev/null <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  fi
  "${sudo[@]}" apt-get update -q
  if ((${#missing[@]})); then
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
  fi
  if [[ $need_qemu == yes ]]; then
    "${sudo[@]}" apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user </dev/null
  fi
fi

if [[ $native32 == yes ]]; then
  say "the kernel runs 32-bit programs; no emulator needed"
  exit 0
fi

# Register qemu-i386 for i386 ELF programs. F: the emulator is opened now,
# so the registration works whatever the program's own root or namespace.
if [[ ! -e $binfmt/register ]]; then
  "${sudo[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
fi
qemu=$(command -v qemu-i386)
if [[ -e $binfmt/qemu-i386 ]] && ! grep -qx "interpreter $qemu" "$binfmt/qemu-i386"; then
  echo -1 | "${sudo[@]}" tee "$binfmt/qemu-i386" >/dev/null
fi
if [[ ! -e $binfmt/qemu-i386 ]]; then
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:$qemu:F" | "${sudo[@]}" tee "$binfmt/register" >/dev/null
fi
[[ $(head -n 1 "$binfmt/qemu-i386") == enabled ]] || echo 1 | "${sudo[@]}" tee "$binfmt/qemu-i386" >/dev/null
runs_32bit || { say "32-bit programs still do not run through $qemu" >&2; exit 1; }
say "32-bit programs run through $qemu ($(dpkg-query -W -f='${Version}' qemu-user))"
