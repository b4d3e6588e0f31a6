/*
 * The thread storage block on ELF platforms: a constant-initialised plain
 * array (no guard, no constructor) in the initial-exec model, so asking for
 * it is one thread-pointer-relative load.
 */
#include "rtqrlib/rtq_host.h"
#include "rtqrlib/thread_block.h"

namespace {
__attribute__((tls_model("initial-exec"))) thread_local void *blockWords[2] = {nullptr, nullptr};
}

extern "C" RTQ_API void **threadStorage(void)
{
    return rtq::numberedBlock(blockWords);
}
