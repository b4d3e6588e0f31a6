/*
 * Reading a line into the caller's buffer, with fgets' meaning, in one
 * pass over the refilled bytes: find the LF, drop a CR right before it,
 * copy once. The count stored is reported as well, since NUL bytes are data
 * and the caller cannot find a line's length with strlen.
 */
#include <string.h>

#include "stream/ls_impl.h"

char *lsGets(char *buffer, size_t size, LsStream *s, size_t *stored)
{
    if (stored != nullptr)
        *stored = 0;
    if (!lsStartRead(s) || size == 0)
        return nullptr;
    return lsGetsRest(buffer, size, s, 0, stored);
}

char *lsGetsRest(char *buffer, size_t size, LsStream *s, size_t k, size_t *stored)
{
    while (k + 1 < size) {
        if (s->fast.rpos == s->fast.rend && lsRefill(s) == 0)
            break;
        size_t used;
        bool ended;
        k += lsLineStep(buffer + k, size - 1 - k, s->fast.buf + s->fast.rpos, s->fast.rend - s->fast.rpos, &used,
                        &ended);
        s->fast.rpos += used;
        if (ended)
            break;
    }
    if (stored != nullptr)
        *stored = k;
    // As the C library does: a failed read leaves no terminating NUL.
    if ((s->fast.flags & LS_F_ERR) || (k == 0 && size > 1))
        return nullptr;
    buffer[k] = '\0';
    return buffer;
}
