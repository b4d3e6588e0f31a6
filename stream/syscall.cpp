/*
 * The platform calls, retried here on interruption so that one never shows.
 * A close is never retried: the handle is gone whatever it answers, and an
 * interrupted close is a completed one.
 */
#include "stream/ls_impl.h"

namespace {
template <typename Call>
auto retried(Call call)
{
    auto r = call();
    while (r == -LS_PE_INTR)
        r = call();
    return r;
}
}

intptr_t lsSysOpen(const char *path, int how)
{
    return retried([&] { return lsPlatform.open(path, how); });
}

intptr_t lsSysRead(intptr_t h, void *buffer, size_t size)
{
    return retried([&] { return lsPlatform.read(h, buffer, size); });
}

intptr_t lsSysWrite(intptr_t h, const void *data, size_t size)
{
    return retried([&] { return lsPlatform.write(h, data, size); });
}

int64_t lsSysSeek(intptr_t h, int64_t offset, int whence)
{
    return retried([&] { return lsPlatform.seek(h, offset, whence); });
}

int lsSysTruncate(intptr_t h, int64_t length)
{
    return retried([&] { return lsPlatform.truncate(h, length); });
}

int lsSysKind(intptr_t h)
{
    return retried([&] { return lsPlatform.kind(h); });
}

int lsSysExists(const char *path)
{
    return retried([&] { return lsPlatform.exists(path); });
}

int lsSysClose(intptr_t h)
{
    const int r = lsPlatform.close(h);
    return r == -LS_PE_INTR ? 0 : r;
}
