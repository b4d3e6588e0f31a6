/*
 * The common cases of lsWrite and lsGets, inlined where the handler's WRITE
 * and READ call them: bytes that fit in the buffer of a healthy stream on a
 * disk file, and a line that lies whole in the buffer. Each is exactly what
 * the out-of-line operation does in that case; everything else goes to it.
 */
#ifndef LS_INLINE_H
#define LS_INLINE_H

#include <string.h>

#include "stream/ls_impl.h"

/* lsWrite(data, 1, n, s). */
static inline size_t lsWriteInline(const void *data, size_t n, LsStream *s)
{
    if (n != 0 && n <= LS_BUFSIZE - s->wraw && s->kind != LS_KIND_CHAR &&
        (s->flags & (LS_F_WRITE | LS_F_ERR)) == LS_F_WRITE) {
        s->flags |= LS_F_LASTWRITE;
        if (n == 1 && !(s->flags & LS_F_BINARY)) {
            // A line end or a single control byte.
            const unsigned char byte = *static_cast<const unsigned char *>(data);
            unsigned char *out = s->buf + s->wlen;
            if (byte == LS_LF)
                *out++ = LS_CR;
            *out = byte;
            s->wlen = static_cast<size_t>(out + 1 - s->buf);
            s->wraw += 1;
            return 1;
        }
        return lsStore(s, static_cast<const unsigned char *>(data), n);
    }
    return lsWriteSlow(data, 1, n, s);
}

/*
 * lsWrite of a line end and then of n record bytes (n may be 0), when both
 * fit the buffer of a healthy text stream on a disk file: neither would
 * have written the buffer out, so one look at the stream does for both.
 * False, with nothing done, for everything else.
 */
static inline bool lsWriteLineEndAndInline(const void *data, size_t n, LsStream *s)
{
    if (n >= LS_BUFSIZE - s->wraw || s->kind == LS_KIND_CHAR ||
        (s->flags & (LS_F_WRITE | LS_F_ERR | LS_F_BINARY)) != LS_F_WRITE)
        return false;
    s->flags |= LS_F_LASTWRITE;
    unsigned char *out = s->buf + s->wlen;
    out[0] = LS_CR;
    out[1] = LS_LF;
    s->wlen += 2;
    s->wraw += 1;
    if (n != 0)
        (void)lsStore(s, static_cast<const unsigned char *>(data), n);
    return true;
}

/* lsGets(buffer, size, s, stored), with stored not null. */
static inline char *lsGetsInline(char *buffer, size_t size, LsStream *s, size_t *stored)
{
    const size_t avail = s->rend - s->rpos;
    if ((s->flags & (LS_F_READ | LS_F_ERR | LS_F_LASTWRITE)) == LS_F_READ && avail != 0 && size >= 2) {
        const size_t want = size - 1;
        const unsigned char *from = s->buf + s->rpos;
        // A CR LF pair hands out one byte for two, so one byte beyond what
        // fits may belong to the line's end.
        const size_t window = avail <= want ? avail : want + 1;
        const void *found = memchr(from, LS_LF, window);
        if (found != nullptr) {
            const size_t at = static_cast<size_t>(static_cast<const unsigned char *>(found) - from);
            size_t k = 0;
            if (at > 0 && from[at - 1] == LS_CR) {
                // A CR LF pair is handed out as its LF.
                memcpy(buffer, from, at - 1);
                buffer[at - 1] = '\n';
                k = at;
            } else if (at < want) {
                memcpy(buffer, from, at + 1);
                k = at + 1;
            }
            if (k != 0) {
                s->rpos += at + 1;
                buffer[k] = '\0';
                *stored = k;
                return buffer;
            }
        }
        // The line goes on past what is buffered, or past the record.
        const size_t take = avail < want ? avail : want;
        memcpy(buffer, from, take);
        s->rpos += take;
        return lsGetsRest(buffer, size, s, take, stored);
    }
    return lsGets(buffer, size, s, stored);
}

#endif
