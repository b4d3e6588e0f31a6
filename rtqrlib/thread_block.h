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

/* Gives the block of a thread its number (1, 2, ...); returns the block. */
void **numberBlock(void **block);

/* The block, numbered on first use; the first use alone leaves the line
 * (a tail call, so the common path saves no register). */
inline void **numberedBlock(void **block)
{
    if (__builtin_expect(block[1] == nullptr, 0))
        return numberBlock(block);
    return block;
}

}  // namespace rtq

#endif
