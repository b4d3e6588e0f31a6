/*
 * Closing: the buffer written out, the file closed, the stream released.
 * A stream whose last write failed reports the failure here once more; one
 * whose record or write-out was cut short keeps to the whole records.
 */
#include <stdlib.h>

#include "stream/ls_impl.h"

int lsClose(LsStream *s)
{
    if (s == nullptr)
        return -1;
    int result = -1;
    if (lsCutShort(s)) {
        // Only a process ended part-way closes a stream in this state, at
        // its exit: the whole records before the cut record go out, or
        // the rest of a cut write-out, as far as the file can tell it.
        size_t written = 0;
        if (s->fast.flags & LS_F_WRITING)
            lsFinishCutWriteOut(s);
        else if (s->fast.wrecord != 0)
            (void)lsWriteThrough(s, s->fast.buf, s->fast.wrecord, &written);
    } else {
        result = lsDrain(s);
        if ((s->fast.flags & LS_F_ERR) && (s->fast.flags & LS_F_LASTWRITE))
            result = -1;
    }
    if (lsRelease(s) < 0)
        result = -1;
    return result;
}
