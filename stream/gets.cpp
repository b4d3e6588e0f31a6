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
        const size_t want = size - 1 - k;
        const size_t avail = s->fast.rend - s->fast.rpos;
        const unsigned char *from = s->fast.buf + s->fast.rpos;
        // A CR LF pair hands out one byte for two, so one byte beyond what
        // still fits may belong to the line's end.
        const size_t window = avail <= want ? avail : want + 1;
        const void *found = memchr(from, LS_LF, window);
        if (found != nullptr) {
            const size_t at = static_cast<size_t>(static_cast<const unsigned char *>(found) - from);
            if (at > 0 && from[at - 1] == LS_CR) {
                memcpy(buffer + k, from, at - 1);
                buffer[k + at - 1] = '\n';
                k += at;
                s->fast.rpos += at + 1;
                break;
            }
            if (at < want) {
                memcpy(buffer + k, from, at + 1);
                k += at + 1;
                s->fast.rpos += at + 1;
                break;
            }
        }
        const size_t take = avail < want ? avail : want;
        memcpy(buffer + k, from, take);
        k += take;
        s->fast.rpos += take;
    }
    if (stored != nullptr)
        *stored = k;
    // As the C library does: a failed read leaves no terminating NUL.
    if ((s->fast.flags & LS_F_ERR) || (k == 0 && size > 1))
        return nullptr;
    buffer[k] = '\0';
    return buffer;
}
