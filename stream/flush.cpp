/*
 * The caller's flush: what the C library's fflush does for a stream. A
 * stream already in error fails it without writing; a writing stream counts
 * it as a write, so that a close after its failure reports that failure.
 * It also ends a hold of a device's lines: what was held goes out now.
 */
#include "stream/ls_impl.h"

int lsFlush(LsStream *s)
{
    s->fast.flags &= ~LS_F_HOLD;
    if (s->fast.flags & LS_F_ERR)
        return -1;
    if (s->fast.flags & LS_F_WRITE)
        s->fast.flags |= LS_F_LASTWRITE;
    return lsDrain(s);
}
