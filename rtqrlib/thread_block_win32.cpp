/*
 * The thread storage block on Windows: a constant-initialised plain array
 * (no guard, no constructor) in the DLL's thread-local storage; the ELF
 * thread-local models do not apply there.
 */
#include "rtqrlib/rtq_host.h"
#include "rtqrlib/thread_block.h"

namespace {
thread_local void *blockWords[2] = {nullptr, nullptr};
}

extern "C" RTQ_API void **threadStorage(void)
{
    return rtq::numberedBlock(blockWords);
}
