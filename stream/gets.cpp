/*
 * Reading a line into the caller's buffer, with fgets' meaning. The count
 * stored is reported as well, since NUL bytes are data and the caller
 * cannot find a line's length with strlen.
 */
#include <string.h>

#include "stream/ls_impl.h"

char *lsGets(char *buffer, size_t size, LsStream *s, size_t *stored)
{
    if (stored != nullptr)
        *stored = 0;
    if (!lsStartRead(s) || size == 0)
        return nullptr;

    size_t k = 0;
    while (k + 1 < size) {
        if (s->rpos == s->rend && lsRefill(s) == 0)
            break;
        size_t take = s->rend - s->rpos;
        if (take > size - 1 - k)
            take = size - 1 - k;
        const unsigned char *from = s->buf + s->rpos;
        const void *lf = memchr(from, LS_LF, take);
        if (lf != nullptr)
            take = static_cast<size_t>(static_cast<const unsigned char *>(lf) - from) + 1;
        memcpy(buffer + k, from, take);
        k += take;
        s->rpos += take;
        if (lf != nullptr)
            break;
    }
    if (stored != nullptr)
        *stored = k;
    // As the C library does: a failed read leaves no terminating NUL.
    if ((s->flags & LS_F_ERR) || (k == 0 && size > 1))
        return nullptr;
    buffer[k] = '\0';
    return buffer;
}
