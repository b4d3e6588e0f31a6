/*
 * Handing bytes to a writing stream. They are stored in the form they take
 * on disk (LF as CR LF in text mode) and wait until the buffer holds 4096
 * handed-over bytes and more follow; a long run that needs no translation
 * goes from the caller straight to the file, in the same order and at the
 * same moment the buffer would have sent it. On a character device
 * everything up to the last LF of a call goes out at once, so a terminal
 * shows whole lines as they come, unless the caller holds its lines until
 * its flush (one WRITE, one write to the device).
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

size_t lsStore(LsStream *s, const unsigned char *data, size_t n)
{
    unsigned char *out = s->fast.buf + s->fast.wlen;
    s->fast.wraw += n;
    if (s->fast.flags & LS_F_BINARY) {
        memcpy(out, data, n);
        s->fast.wlen += n;
        LS_CHECK_STORED(&s->fast);
        return n;
    }
    out = lsCopyText(out, data, n);
    s->fast.wlen = static_cast<size_t>(out - s->fast.buf);
    LS_CHECK_STORED(&s->fast);
    return n;
}

size_t lsWriteSlow(const void *data, size_t size, size_t count, LsStream *s)
{
    if (size == 0 || count == 0)
        return 0;
    s->fast.flags |= LS_F_LASTWRITE;
    if (!(s->fast.flags & LS_F_WRITE)) {
        s->fast.flags |= LS_F_ERR;
        return 0;
    }
    if ((s->fast.flags & LS_F_ERR) || count > SIZE_MAX / size) {
        s->fast.flags |= LS_F_ERR;
        return 0;
    }
    const size_t total = size * count;
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    size_t copied = 0;
    size_t callStart = s->fast.wlen;  // where this call's bytes begin in the buffer
    while (copied < total) {
        if (s->fast.wraw == LS_BUFSIZE) {
            const size_t filled = s->fast.wraw;
            const size_t fromCall = copied < filled ? copied : filled;
            size_t done = 0;
            if (lsWriteOut(s, s->fast.wlen, &done) != 0)
                return (copied - lostOfCall(filled, fromCall, done)) / size;
            callStart = 0;
        }
        if (s->fast.wraw == 0 && total - copied > LS_BUFSIZE) {
            // Every whole buffer but the last would be written out as it
            // filled; when none of it needs translating, it goes in one.
            const size_t bulk = (total - copied - 1) / LS_BUFSIZE * LS_BUFSIZE;
            if ((s->fast.flags & LS_F_BINARY) || memchr(bytes + copied, LS_LF, bulk) == nullptr) {
                size_t written = 0;
                const bool all = lsWriteThrough(s, bytes + copied, bulk, &written);
                lsDoneWriting(s, 0);
                if (!all) {
                    s->fast.flags |= LS_F_ERR;
                    return (copied + written) / size;
                }
                copied += bulk;
            }
        }
        size_t chunk = LS_BUFSIZE - s->fast.wraw;
        if (chunk > total - copied)
            chunk = total - copied;
        lsStore(s, bytes + copied, chunk);
        copied += chunk;
    }
    if (s->fast.kind == LS_KIND_CHAR) {
        const size_t filled = s->fast.wraw;
        const size_t fromCall = total < filled ? total : filled;
        size_t end = s->fast.wlen;
        while (end > callStart && s->fast.buf[end - 1] != LS_LF)
            --end;
        size_t done = 0;
        if (end > callStart) {
            if (s->fast.flags & LS_F_HOLD)
                s->wlines = s->wout + end;
            else if (lsWriteOut(s, end, &done) != 0)
                return (total - lostOfCall(filled, fromCall, done)) / size;
        }
    }
    return count;
}

size_t lsWrite(const void *data, size_t size, size_t count, LsStream *s)
{
    return size == 1 ? lsWriteInline(data, count, s) : lsWriteSlow(data, size, count, s);
}

void lsHoldLines(LsStream *s, int hold)
{
    if (hold && s->fast.kind == LS_KIND_CHAR) {
        s->fast.flags |= LS_F_HOLD;
        s->wlines = 0;
    } else {
        s->fast.flags &= ~LS_F_HOLD;
    }
}

int lsHeldLinesOut(const LsStream *s)
{
    return s->wout >= s->wlines;
}
