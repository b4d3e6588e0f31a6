/*
 * Refilling the read buffer: the text rules of the line format applied to
 * at most 4096 raw bytes at a time. A CR at the end of a refill is held
 * back so that a CR LF pair split between two reads still becomes one LF
 * (the pair itself is turned into LF as it is handed out);
 * a Ctrl-Z that ends a disk file is never delivered; on anything else the
 * first Ctrl-Z ends the input for good.
 */
#include <string.h>

#include "stream/ls_impl.h"

namespace {
size_t failed(LsStream *s)
{
    s->fast.flags |= LS_F_ERR;
    s->fast.rpos = s->fast.rend = 0;
    return 0;
}

bool disk(const LsStream *s)
{
    return s->fast.kind == LS_KIND_DISK;
}
}

size_t lsRefill(LsStream *s)
{
    unsigned char *b = s->fast.buf;
    size_t n = 0;
    s->fast.rpos = s->fast.rend = 0;

    // 1: the byte held back last time comes first.
    if (s->fast.flags & LS_F_HELD) {
        b[n++] = s->held;
        s->fast.flags &= ~LS_F_HELD;
    }

    bool atEnd = false;
    if (!(s->fast.flags & LS_F_CTRLZ)) {
        const size_t ask = LS_BUFSIZE - n;
        intptr_t r = lsSysRead(s->handle, b + n, ask);
        if (r < 0)
            return failed(s);
        if (disk(s)) {
            s->pos += r;
            atEnd = static_cast<size_t>(r) < ask;
        } else if (const void *z = memchr(b + n, LS_CTRLZ, static_cast<size_t>(r))) {
            r = static_cast<const unsigned char *>(z) - (b + n);
            s->fast.flags |= LS_F_CTRLZ;
        }
        n += static_cast<size_t>(r);
    }

    // 2: a Ctrl-Z that is the file's last byte is dropped, and the position
    // put back before it so that it is met again, alone, as the end.
    if (disk(s) && n > 0 && b[n - 1] == LS_CTRLZ) {
        if (!atEnd) {
            unsigned char extra;
            const intptr_t r = lsSysRead(s->handle, &extra, 1);
            if (r < 0)
                return failed(s);
            if (r == 0)
                atEnd = true;
            else if (lsSysSeek(s->handle, s->pos, LS_SEEK_SET) < 0)
                return failed(s);
        }
        if (atEnd) {
            if (lsSysSeek(s->handle, s->pos - 1, LS_SEEK_SET) < 0)
                return failed(s);
            s->pos -= 1;
            --n;
        }
    }

    // 3: a final CR waits for the byte after it (unless nothing can follow).
    const size_t gathered = n;
    if (n > 1 && b[n - 1] == LS_CR && !(s->fast.flags & LS_F_CTRLZ)) {
        s->held = LS_CR;
        s->fast.flags |= LS_F_HELD;
        --n;
    }

    if (gathered == 1 && b[0] == LS_CR) {
        // 4: a lone CR looks at one more raw byte.
        if (!(s->fast.flags & LS_F_CTRLZ)) {
            unsigned char extra;
            const intptr_t r = lsSysRead(s->handle, &extra, 1);
            if (r < 0) {
                s->held = LS_CR;
                s->fast.flags |= LS_F_HELD;
                return failed(s);
            }
            if (r == 1) {
                if (disk(s))
                    s->pos += 1;
                if (extra == LS_LF) {
                    b[0] = LS_LF;
                } else if (extra == LS_CTRLZ && !disk(s)) {
                    s->fast.flags |= LS_F_CTRLZ;
                } else {
                    s->held = extra;
                    s->fast.flags |= LS_F_HELD;
                }
            }
        }
    }
    // 5: CR LF becomes LF as the bytes are handed out (lsGets, lsGetc):
    // the pair never straddles two refills, so it is always seen whole.

    if (n == 0)
        s->fast.flags |= LS_F_EOF;
    s->fast.rend = n;
    return n;
}
