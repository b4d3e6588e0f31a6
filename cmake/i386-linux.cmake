# Toolchain for the 32-bit x86 build: the host records have their narrow
# layout only here. Compiled by the system g++ with -m32 (g++-multilib); the
# machines this runs on refuse 32-bit programs, so every program built here,
# tests and helper processes included, runs under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# 64-bit file offsets and inode numbers: without them stat() and readdir()
# fail with EOVERFLOW on file systems with large inode numbers or directory
# cookies (ext4 among them), and files stop at 2 GiB.
set(CMAKE_C_FLAGS_INIT "-m32 -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -D_FILE_OFFSET_BITS=64")
foreach(_kind EXE SHARED MODULE)
  set(CMAKE_${_kind}_LINKER_FLAGS_INIT "-m32 -L/usr/lib32")
endforeach()

# Libraries are looked up in the 32-bit directories, never the 64-bit ones.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_SYSTEM_LIBRARY_PATH /usr/lib32 /lib32 /usr/lib/i386-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

find_program(RTQ_QEMU_I386 qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RTQ_QEMU_I386})
