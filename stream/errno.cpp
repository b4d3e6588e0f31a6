/*
 * The library-wide error number: one value for every stream and thread, as
 * the caller reads it right after a failed open.
 */
#include <atomic>

#include "stream/ls_impl.h"

namespace {
std::atomic<int> lastError{0};
}

int lsErrno(void)
{
    return lastError.load(std::memory_order_relaxed);
}

void lsSetErrno(int value)
{
    lastError.store(value, std::memory_order_relaxed);
}

int lsErrnoOf(int platformError)
{
    switch (platformError) {
    case LS_PE_NOTFOUND:
        return LS_ENOTFOUND;
    case LS_PE_INUSE:
        return LS_EINUSE;
    case LS_PE_NOMEM:
        return LS_ENOMEM;
    default:
        // A directory, a denied access, a bad path, too many open files:
        // the caller tells none of these apart.
        return LS_EREFUSED;
    }
}
