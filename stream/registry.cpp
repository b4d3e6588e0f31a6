/*
 * The registry of open streams and its lock, owned by the layer so that
 * unloading the library or ending the process can find every stream still
 * open (exit.cpp). Opens and closes may come from many threads at once.
 *
 * A process may end (exit() from a signal handler) on a thread that is in
 * the middle of moving the links. The at-exit close on that thread then
 * goes on without the lock (the back end tells it so) and walks the list
 * from `first` along `next`, so the links are moved in the order that keeps
 * that walk whole at every instant: a stream joins by `first`, before the
 * old first learns of it, and leaves `next`-wise last.
 */
#include <stdlib.h>

#include "stream/ls_impl.h"

namespace {
LsStream *first = nullptr;
size_t openCount = 0;

struct Hold {
    Hold() : taken(lsPlatformLockRegistry() != 0) {}
    ~Hold()
    {
        if (taken)
            lsPlatformUnlockRegistry();
    }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
    const bool taken;
};

void step()
{
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
}
}

void lsRegister(LsStream *s)
{
    Hold hold;
    s->prev = nullptr;
    s->next = first;
    step();
    first = s;
    step();
    if (s->next != nullptr)
        s->next->prev = s;
    ++openCount;
}

int lsRelease(LsStream *s)
{
    {
        Hold hold;
        if (s->next != nullptr)
            s->next->prev = s->prev;
        step();
        if (s->prev != nullptr)
            s->prev->next = s->next;
        else
            first = s->next;
        --openCount;
    }
    // Out of the registry before its handle goes: an exit that cuts in
    // here finds no stream whose handle is already closed (the number may
    // be another file's by then), so nothing is closed twice.
    step();
    const int closed = lsSysClose(s->handle);
    free(s);
    return closed;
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
