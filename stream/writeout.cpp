/*
 * Writing the buffer out: the only place bytes go to the file. Text mode
 * turns each LF into CR LF through a fixed scratch area, so a long run of
 * LFs never needs memory in proportion to its length; short writes are
 * finished, and the first failure sets the error indicator.
 */
#include <string.h>

#include "stream/ls_impl.h"

namespace {
// Write all of [data, data+size); false on failure, *written = bytes that
// reached the file.
bool writeAll(intptr_t h, const unsigned char *data, size_t size, size_t *written)
{
    size_t done = 0;
    while (done < size) {
        const intptr_t r = lsSysWrite(h, data + done, size - done);
        if (r <= 0) {
            *written = done;
            return false;
        }
        done += static_cast<size_t>(r);
    }
    *written = done;
    return true;
}

// How many raw bytes starting at `raw` a translated prefix of `out` bytes
// covers completely.
size_t rawCovered(const unsigned char *raw, size_t out)
{
    size_t i = 0;
    for (size_t used = 0;; ++i) {
        used += raw[i] == LS_LF ? 2 : 1;
        if (used > out)
            return i;
    }
}
}

int lsWriteOut(LsStream *s, size_t count, size_t *rawDone)
{
    *rawDone = 0;
    if (count == 0)
        return 0;
    size_t done = 0;
    bool ok = true;
    if ((s->flags & LS_F_APPEND) && s->kind == LS_KIND_DISK && lsSysSeek(s->handle, 0, LS_SEEK_END) < 0) {
        ok = false;
    } else if (s->flags & LS_F_BINARY) {
        ok = writeAll(s->handle, s->buf, count, &done);
    } else {
        unsigned char scratch[LS_SCRATCH];
        while (ok && done < count) {
            size_t i = done;
            size_t n = 0;
            // Runs between LFs are copied whole; each LF becomes CR LF.
            while (i < count && n + 2 <= LS_SCRATCH) {
                const size_t room = LS_SCRATCH - n - 1;
                const size_t avail = count - i;
                const size_t limit = avail < room ? avail : room;
                const unsigned char *from = s->buf + i;
                const void *lf = memchr(from, LS_LF, limit);
                if (lf == nullptr) {
                    memcpy(scratch + n, from, limit);
                    n += limit;
                    i += limit;
                    continue;
                }
                const size_t run = static_cast<size_t>(static_cast<const unsigned char *>(lf) - from);
                memcpy(scratch + n, from, run);
                n += run;
                scratch[n++] = LS_CR;
                scratch[n++] = LS_LF;
                i += run + 1;
            }
            size_t written = 0;
            ok = writeAll(s->handle, scratch, n, &written);
            done = ok ? i : done + rawCovered(s->buf + done, written);
        }
    }
    *rawDone = done;
    if (!ok) {
        s->flags |= LS_F_ERR;
        s->wlen = 0;
        return -1;
    }
    memmove(s->buf, s->buf + count, s->wlen - count);
    s->wlen -= count;
    return 0;
}

int lsDrain(LsStream *s)
{
    size_t done = 0;
    if ((s->flags & LS_F_WRITE) && s->wlen > 0)
        return lsWriteOut(s, s->wlen, &done);
    return 0;
}
