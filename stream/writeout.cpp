/*
 * Writing the buffer out: the only place buffered bytes go to the file.
 * They were translated as they were handed over, so this is one write of
 * what the buffer holds; short writes are finished, and the first failure
 * sets the error indicator.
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

// How many handed-over bytes the first `out` stored bytes of the buffer
// carry completely: in text mode each LF was stored as CR LF, one byte
// handed over for two, and it counts only once its LF is out.
size_t rawCovered(const LsStream *s, size_t out)
{
    if (s->flags & LS_F_BINARY)
        return out;
    const unsigned char *p = s->buf;
    const unsigned char *end = s->buf + out;
    size_t pairs = 0;
    while ((p = static_cast<const unsigned char *>(memchr(p, LS_LF, static_cast<size_t>(end - p)))) != nullptr) {
        ++pairs;
        ++p;
    }
    const bool halfPair = out < s->wlen && s->buf[out] == LS_LF;
    return out - pairs - (halfPair ? 1 : 0);
}
}

bool lsWriteThrough(LsStream *s, const unsigned char *data, size_t size, size_t *written)
{
    *written = 0;
    if ((s->flags & LS_F_APPEND) && s->kind == LS_KIND_DISK && lsSysSeek(s->handle, 0, LS_SEEK_END) < 0)
        return false;
    const bool all = writeAll(s->handle, data, size, written);
    s->wout += *written;
    return all;
}

int lsWriteOut(LsStream *s, size_t count, size_t *rawDone)
{
    *rawDone = 0;
    if (count == 0)
        return 0;
    size_t written = 0;
    if (!lsWriteThrough(s, s->buf, count, &written)) {
        *rawDone = rawCovered(s, written);
        s->flags |= LS_F_ERR;
        s->wlen = s->wraw = 0;
        return -1;
    }
    // What stays holds no LF, so its stored and handed-over counts agree.
    const size_t rest = s->wlen - count;
    *rawDone = s->wraw - rest;
    memmove(s->buf, s->buf + count, rest);
    s->wlen = rest;
    s->wraw = rest;
    return 0;
}

int lsDrain(LsStream *s)
{
    size_t done = 0;
    if ((s->flags & LS_F_WRITE) && s->wlen > 0)
        return lsWriteOut(s, s->wlen, &done);
    return 0;
}
