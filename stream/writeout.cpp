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
    if (s->fast.flags & LS_F_BINARY)
        return out;
    const unsigned char *p = s->fast.buf;
    const unsigned char *end = s->fast.buf + out;
    size_t pairs = 0;
    while ((p = static_cast<const unsigned char *>(memchr(p, LS_LF, static_cast<size_t>(end - p)))) != nullptr) {
        ++pairs;
        ++p;
    }
    const bool halfPair = out < s->fast.wlen && s->fast.buf[out] == LS_LF;
    return out - pairs - (halfPair ? 1 : 0);
}
}

bool lsWriteThrough(LsStream *s, const unsigned char *data, size_t size, size_t *written)
{
    *written = 0;
    // Where the bytes begin: in append mode the end the seek finds; else
    // a disk file written since its open is at the bytes written so far.
    int64_t from = static_cast<int64_t>(s->wout);
    if ((s->fast.flags & LS_F_APPEND) && s->fast.kind == LS_KIND_DISK &&
        (from = lsSysSeek(s->handle, 0, LS_SEEK_END)) < 0)
        return false;
    s->cutFrom = s->fast.kind == LS_KIND_DISK && data == s->fast.buf ? from : -1;
    s->cutSize = size;
    // From here until the buffer's counts tell what went, a close at exit
    // cannot know which bytes reached the file, so it writes none again.
    s->fast.flags |= LS_F_WRITING;
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    const bool all = writeAll(s->handle, data, size, written);
    s->wout += *written;
    return all;
}

void lsDoneWriting(LsStream *s, size_t count)
{
    size_t &whole = s->fast.wrecord;
    if (whole != LS_NO_RECORD)
        whole = whole > count ? whole - count : 0;
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    s->fast.flags &= ~LS_F_WRITING;
}

void lsFinishCutWriteOut(LsStream *s)
{
    if (s->cutFrom < 0)
        return;
    const int64_t now = lsSysSeek(s->handle, 0, LS_SEEK_CUR);
    if (now < s->cutFrom || now - s->cutFrom >= static_cast<int64_t>(s->cutSize))
        return;
    const size_t done = static_cast<size_t>(now - s->cutFrom);
    size_t written = 0;
    (void)writeAll(s->handle, s->fast.buf + done, s->cutSize - done, &written);
}

int lsWriteOut(LsStream *s, size_t count, size_t *rawDone)
{
    *rawDone = 0;
    if (count == 0)
        return 0;
    size_t written = 0;
    if (!lsWriteThrough(s, s->fast.buf, count, &written)) {
        *rawDone = rawCovered(s, written);
        s->fast.flags |= LS_F_ERR;
        s->fast.wlen = s->fast.wraw = 0;
        lsDoneWriting(s, count);
        return -1;
    }
    // What stays holds no LF, so its stored and handed-over counts agree.
    const size_t rest = s->fast.wlen - count;
    *rawDone = s->fast.wraw - rest;
    memmove(s->fast.buf, s->fast.buf + count, rest);
    s->fast.wlen = rest;
    s->fast.wraw = rest;
    lsDoneWriting(s, count);
    return 0;
}

int lsDrain(LsStream *s)
{
    size_t done = 0;
    if ((s->fast.flags & LS_F_WRITE) && s->fast.wlen > 0)
        return lsWriteOut(s, s->fast.wlen, &done);
    return 0;
}
