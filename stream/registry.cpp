/*
 * The registry of open streams and its lock, owned by the layer so that
 * unloading the library or ending the process can find every stream still
 * open (exit.cpp). Opens and closes may come from many threads at once.
 */
#include <stdlib.h>

#include "stream/ls_impl.h"

namespace {
LsStream *first = nullptr;
size_t openCount = 0;

struct Hold {
    Hold() { lsPlatformLockRegistry(); }
    ~Hold() { lsPlatformUnlockRegistry(); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
};
}

void lsRegister(LsStream *s)
{
    Hold hold;
    s->prev = nullptr;
    s->next = first;
    if (first != nullptr)
        first->prev = s;
    first = s;
    ++openCount;
}

void lsRelease(LsStream *s)
{
    {
        Hold hold;
        if (s->prev != nullptr)
            s->prev->next = s->next;
        else
            first = s->next;
        if (s->next != nullptr)
            s->next->prev = s->prev;
        --openCount;
    }
    free(s);
}

size_t lsOpenCount(void)
{
    Hold hold;
    return openCount;
}

LsStream *lsFirstOpen(void)
{
    Hold hold;
    return first;
}
