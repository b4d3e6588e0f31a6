/*
 * Closing: the buffer written out, the file closed, the stream released.
 * A stream whose last write failed reports the failure here once more.
 */
#include <stdlib.h>

#include "stream/ls_impl.h"

int lsClose(LsStream *s)
{
    if (s == nullptr)
        return -1;
    int result = lsDrain(s);
    if ((s->flags & LS_F_ERR) && (s->flags & LS_F_LASTWRITE))
        result = -1;
    if (lsSysClose(s->handle) < 0)
        result = -1;
    lsRelease(s);
    return result;
}
