/*
 * The registry of open streams, owned by the layer so that unloading the
 * library or ending the process writes out and closes every stream still
 * open. Opens and closes may come from many threads at once.
 */
#include <stdlib.h>

#include <mutex>

#include "stream/ls_impl.h"

namespace {
std::mutex registryLock;
LsStream *first = nullptr;
size_t openCount = 0;
}

void lsRegister(LsStream *s)
{
    std::lock_guard<std::mutex> hold(registryLock);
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
        std::lock_guard<std::mutex> hold(registryLock);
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
    std::lock_guard<std::mutex> hold(registryLock);
    return openCount;
}

void lsCloseAll(void)
{
    for (;;) {
        LsStream *s;
        {
            std::lock_guard<std::mutex> hold(registryLock);
            s = first;
        }
        if (s == nullptr)
            return;
        (void)lsClose(s);
    }
}

// Runs at dlclose of the library that holds the layer, and at normal exit.
__attribute__((destructor)) static void lsStop(void)
{
    lsCloseAll();
}
