/*
 * Handing bytes to a writing stream. They wait untranslated in the buffer
 * until it fills; on a character device everything up to the last LF of a
 * call goes out at once, so a terminal shows whole lines as they come.
 */
#include <stdint.h>
#include <string.h>

#include "stream/ls_impl.h"

namespace {
// Of the `fromCall` bytes at the end of a buffer of `filled` bytes, those
// that did not reach the file when a write-out stopped after `done`.
size_t lostOfCall(size_t filled, size_t fromCall, size_t done)
{
    const size_t callStart = filled - fromCall;
    return filled - (done > callStart ? done : callStart);
}
}

// Everything but the common case: write-outs, devices, errors, misuse.
static __attribute__((noinline)) size_t writeSlow(const void *data, size_t size, size_t count, LsStream *s)
{
    if (size == 0 || count == 0)
        return 0;
    s->flags |= LS_F_LASTWRITE;
    if (!(s->flags & LS_F_WRITE)) {
        s->flags |= LS_F_ERR;
        return 0;
    }
    if ((s->flags & LS_F_ERR) || count > SIZE_MAX / size) {
        s->flags |= LS_F_ERR;
        return 0;
    }
    const size_t total = size * count;
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    size_t copied = 0;
    while (copied < total) {
        if (s->wlen == LS_BUFSIZE) {
            const size_t filled = s->wlen;
            const size_t fromCall = copied < filled ? copied : filled;
            size_t done = 0;
            if (lsWriteOut(s, filled, &done) != 0)
                return (copied - lostOfCall(filled, fromCall, done)) / size;
        }
        size_t chunk = LS_BUFSIZE - s->wlen;
        if (chunk > total - copied)
            chunk = total - copied;
        memcpy(s->buf + s->wlen, bytes + copied, chunk);
        s->wlen += chunk;
        copied += chunk;
    }
    if (s->kind == LS_KIND_CHAR) {
        const size_t filled = s->wlen;
        const size_t fromCall = total < filled ? total : filled;
        size_t end = filled;
        while (end > filled - fromCall && s->buf[end - 1] != LS_LF)
            --end;
        size_t done = 0;
        if (end > filled - fromCall && lsWriteOut(s, end, &done) != 0)
            return (total - lostOfCall(filled, fromCall, done)) / size;
    }
    return count;
}

size_t lsWrite(const void *data, size_t size, size_t count, LsStream *s)
{
    // Most calls are a line end or a record that fits in the buffer of a
    // healthy disk file: copy and go.
    if (size == 1 && count != 0 && count <= LS_BUFSIZE - s->wlen && s->kind != LS_KIND_CHAR &&
        (s->flags & (LS_F_WRITE | LS_F_ERR)) == LS_F_WRITE) {
        s->flags |= LS_F_LASTWRITE;
        if (count == 1)
            s->buf[s->wlen] = *static_cast<const unsigned char *>(data);
        else
            memcpy(s->buf + s->wlen, data, count);
        s->wlen += count;
        return count;
    }
    return writeSlow(data, size, count, s);
}
