/*
 * The stream's fast paths, and all the handler may know of a stream to use
 * them: the part of the stream they read and write (LsFastState, the first
 * member of every stream), the text copy, and the common cases of lsWrite
 * and lsGets inlined where WRITE and READ call them (bytes that fit in the
 * buffer of a healthy stream on a disk file, a line that lies whole in the
 * buffer). Each is exactly what the out-of-line operation does in that
 * case; everything else goes to it. The words are the stream's (see its
 * glossary in ls_impl.h); the rest of the stream stays private to it.
 */
#ifndef LS_FAST_H
#define LS_FAST_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "stream/bytes16.h"
#include "stream/ls_stream.h"

enum : size_t {
    LS_BUFSIZE = 4096,  /* the one buffer of a stream: bytes handed over or read */
    LS_SCRATCH = 8192   /* a full buffer once LF has become CR LF */
};

enum : unsigned {
    LS_F_READ = 1u << 0,      /* opened "r" */
    LS_F_WRITE = 1u << 1,     /* opened "w", "a" or "ab" */
    LS_F_APPEND = 1u << 2,    /* every write-out goes to the current end */
    LS_F_BINARY = 1u << 3,    /* no LF -> CR LF */
    LS_F_EOF = 1u << 4,       /* end-of-file indicator */
    LS_F_ERR = 1u << 5,       /* error indicator */
    LS_F_HELD = 1u << 6,      /* `held` is waiting for the next refill */
    LS_F_CTRLZ = 1u << 7,     /* non-disk input met its 0x1A: no more reads */
    LS_F_LASTWRITE = 1u << 8, /* the last transfer asked of it was a write */
    LS_F_HOLD = 1u << 9,      /* a device's lines wait for the next flush */
    LS_F_WRITING = 1u << 10,  /* bytes are on their way to the file now */
    LS_F_DEVICE = 1u << 11    /* kind is LS_KIND_CHAR: one flag test for the fast paths */
};

enum : unsigned char { LS_LF = 0x0A, LS_CR = 0x0D, LS_CTRLZ = 0x1A };

/* wrecord when no record is being handed over. */
constexpr size_t LS_NO_RECORD = ~static_cast<size_t>(0);

struct LsFastState {
    unsigned flags;
    int kind;
    /*
     * Reading: the bytes of the last refill, buf[rpos, rend), as the file
     * holds them; a CR right before an LF is dropped as the line is handed
     * out. A pair is never split between refills (a final CR is held back).
     */
    size_t rpos;
    size_t rend;
    /*
     * Writing: the bytes handed over, already in the form they take on
     * disk (LF as CR LF in text mode), buf[0, wlen); wraw counts them as
     * handed over (never more than LS_BUFSIZE, so wlen never more than
     * LS_SCRATCH).
     */
    size_t wlen;
    size_t wraw;
    /*
     * While a record is being handed over: buf[0, wrecord) holds whole
     * records only (0 once part of the record has been written out);
     * LS_NO_RECORD otherwise.
     */
    size_t wrecord;
    unsigned char buf[LS_SCRATCH];
};

static inline LsFastState *lsFast(LsStream *s)
{
    return reinterpret_cast<LsFastState *>(s);
}

/*
 * A debug build stops at once where the stored bytes would pass the end of
 * the buffer; a counting fault then shows where it is made, not pages
 * later.
 */
#if defined(RTQ_STREAM_CHECKS)
#define LS_CHECK_STORED(f) \
    ((f)->wraw <= LS_BUFSIZE && (f)->wlen <= LS_SCRATCH && (f)->wraw <= (f)->wlen ? (void)0 : __builtin_trap())
#else
#define LS_CHECK_STORED(f) ((void)0)
#endif

/* Append n handed-over bytes to the buffer, which has room for them. */
size_t lsStore(LsStream *s, const unsigned char *data, size_t n);

/* lsWrite's every case: write-outs, devices, errors, misuse. */
size_t lsWriteSlow(const void *data, size_t size, size_t count, LsStream *s);

/*
 * lsGets once it may read and k bytes of the line are already in `buffer`
 * (none of them an LF): the rest of the line, and the ending.
 */
char *lsGetsRest(char *buffer, size_t size, LsStream *s, size_t k, size_t *stored);

/*
 * The n bytes at data into out in text form (LF as CR LF); returns where
 * they end. Record-sized runs go sixteen bytes a step, copied before they
 * are looked at: a store of sixteen never reaches past where the bytes it
 * covers end up (each takes one place or two), so it stays inside what the
 * call fills. A short rest goes as the run's last sixteen again, when none
 * of them is an LF (they then sit just before `out` as they are). Longer
 * runs go to the C library's memchr and memcpy, which step wider.
 */
static inline unsigned char *lsCopyText(unsigned char *out, const unsigned char *data, size_t n)
{
    using namespace rtq::bytes16;
    const unsigned char *end = data + n;
    if (n < 256) {
        if (n >= kLanes) {
            while (static_cast<size_t>(end - data) >= kLanes) {
                const uint32_t lfs = copyEqualLanes(out, data, LS_LF);
                if (lfs == 0) {
                    data += kLanes;
                    out += kLanes;
                    continue;
                }
                const unsigned at = firstLane(lfs);
                out += at;
                data += at + 1;
                out[0] = LS_CR;
                out[1] = LS_LF;
                out += 2;
            }
            const size_t rest = static_cast<size_t>(end - data);
            if (rest != 0 && copyWhenAbsent(out + rest - kLanes, end - kLanes, LS_LF))
                return out + rest;
        }
        for (; data != end; ++data) {
            if (*data == LS_LF)
                *out++ = LS_CR;
            *out++ = *data;
        }
        return out;
    }
    for (;;) {
        const void *lf = memchr(data, LS_LF, static_cast<size_t>(end - data));
        const unsigned char *stop = lf != nullptr ? static_cast<const unsigned char *>(lf) : end;
        memcpy(out, data, static_cast<size_t>(stop - data));
        out += stop - data;
        if (stop == end)
            break;
        out[0] = LS_CR;
        out[1] = LS_LF;
        out += 2;
        data = stop + 1;
    }
    return out;
}

/*
 * A record and its line control handed over a call at a time: between the
 * two calls the stream knows where the last whole record ends, so that a
 * process ended part-way (a signal, exit() from a handler) writes out whole
 * records only. The fences keep the compiler from moving the record's
 * stores across them; they cost no instruction.
 */
static inline void lsBeginRecord(LsStream *s)
{
    LsFastState *f = lsFast(s);
    f->wrecord = f->wlen;
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
}

static inline void lsEndRecord(LsStream *s)
{
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    lsFast(s)->wrecord = LS_NO_RECORD;
}

/* True when a record's handing over, or a write-out, was cut short. */
static inline bool lsCutShort(LsStream *s)
{
    const LsFastState *f = lsFast(s);
    return f->wrecord != LS_NO_RECORD || (f->flags & LS_F_WRITING) != 0;
}

/* lsWrite(data, 1, n, s). */
static inline size_t lsWriteInline(const void *data, size_t n, LsStream *stream)
{
    LsFastState *s = lsFast(stream);
    if (n != 0 && n <= LS_BUFSIZE - s->wraw && (s->flags & (LS_F_WRITE | LS_F_ERR | LS_F_DEVICE)) == LS_F_WRITE) {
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
            LS_CHECK_STORED(s);
            return 1;
        }
        return lsStore(stream, static_cast<const unsigned char *>(data), n);
    }
    return lsWriteSlow(data, 1, n, stream);
}

/*
 * lsWrite of a line end and then of n record bytes (n may be 0), when both
 * fit the buffer of a healthy text stream on a disk file: neither would
 * have written the buffer out (the line end and the record together leave
 * at most LS_BUFSIZE handed-over bytes), so one look at the stream does for
 * both. False, with nothing done, for everything else. A process ended
 * part-way finds both handed over or neither: the bytes are stored before
 * wlen takes them in.
 */
static inline bool lsWriteLineEndThenRecord(const void *data, size_t n, LsStream *stream)
{
    LsFastState *s = lsFast(stream);
    if (n >= LS_BUFSIZE - s->wraw || (s->flags & (LS_F_WRITE | LS_F_ERR | LS_F_BINARY | LS_F_DEVICE)) != LS_F_WRITE)
        return false;
    s->flags |= LS_F_LASTWRITE;
    unsigned char *out = s->buf + s->wlen;
    out[0] = LS_CR;
    out[1] = LS_LF;
    out = lsCopyText(out + 2, static_cast<const unsigned char *>(data), n);
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    s->wlen = static_cast<size_t>(out - s->buf);
    s->wraw += n + 1;
    LS_CHECK_STORED(s);
    return true;
}

/*
 * One step of a line read over bytes already buffered: what of them belongs
 * to the line goes to out, at most want bytes, a CR LF pair handed out as
 * its LF. Returns the bytes stored; *used is the buffered bytes consumed,
 * and *ended says the line's LF was among them. Both lsGets and its inlined
 * first step take every line through here.
 */
static inline __attribute__((always_inline)) size_t lsLineStep(char *out, size_t want, const unsigned char *from,
                                                                 size_t avail, size_t *used, bool *ended)
{
    // A CR LF pair hands out one byte for two, so one byte beyond what
    // still fits may belong to the line's end.
    const size_t window = avail <= want ? avail : want + 1;
    const void *found = memchr(from, LS_LF, window);
    if (found != nullptr) {
        const size_t at = static_cast<size_t>(static_cast<const unsigned char *>(found) - from);
        if (at > 0 && from[at - 1] == LS_CR) {
            memcpy(out, from, at - 1);
            out[at - 1] = '\n';
            *used = at + 1;
            *ended = true;
            return at;
        }
        if (at < want) {
            memcpy(out, from, at + 1);
            *used = at + 1;
            *ended = true;
            return at + 1;
        }
    }
    // The line goes on past what is buffered, or past what fits.
    const size_t take = avail < want ? avail : want;
    memcpy(out, from, take);
    *used = take;
    *ended = false;
    return take;
}

/* lsGets(buffer, size, s, stored), with stored not null. */
static inline char *lsGetsInline(char *buffer, size_t size, LsStream *stream, size_t *stored)
{
    LsFastState *s = lsFast(stream);
    const size_t avail = s->rend - s->rpos;
    if ((s->flags & (LS_F_READ | LS_F_ERR | LS_F_LASTWRITE)) == LS_F_READ && avail != 0 && size >= 2) {
        size_t used;
        bool ended;
        const size_t k = lsLineStep(buffer, size - 1, s->buf + s->rpos, avail, &used, &ended);
        s->rpos += used;
        if (ended) {
            buffer[k] = '\0';
            *stored = k;
            return buffer;
        }
        return lsGetsRest(buffer, size, stream, k, stored);
    }
    return lsGets(buffer, size, stream, stored);
}

#endif
