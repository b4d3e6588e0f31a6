/*
 * The thread storage block every guarded call asks for: two words per
 * thread, word 0 the innermost recovery point and word 1 the thread's
 * number, given on first use. The block itself is a per-platform file's
 * (thread_block_posix.cpp, thread_block_win32.cpp: the thread-local model
 * differs); the rule for its number is here, once. Private to rtqrlib.
 */
#ifndef RTQ_THREAD_BLOCK_H
#define RTQ_THREAD_BLOCK_H

#include <cstdint>

namespace rtq {

/* The next thread number: 1, 2, ... */
uintptr_t nextThreadNumber();

inline void **numberedBlock(void **block)
{
    if (__builtin_expect(block[1] == nullptr, 0))
        block[1] = reinterpret_cast<void *>(nextThreadNumber());
    return block;
}

}  // namespace rtq

#endif
