/*
 * The common cases of lsWrite and lsGets, inlined where the handler's WRITE
 * and READ call them: bytes that fit in the buffer of a healthy stream on a
 * disk file, and a line that lies whole in the buffer. Each is exactly what
 * the out-of-line operation does in that case; everything else goes to it.
 * The text copy (LF as CR LF) is here too, shared by both.
 */
#ifndef LS_INLINE_H
#define LS_INLINE_H

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stream/ls_impl.h"

/*
 * The n bytes at data into out in text form (LF as CR LF); returns where
 * they end. Sixteen bytes at a time where the processor has SSE2, copied
 * before they are looked at: a store of sixteen never reaches past where
 * the bytes it covers end up (each takes one place or two), so it stays
 * inside what the call fills. A short rest goes as the run's last sixteen
 * again, when none of them is an LF (they then sit just before `out` as
 * they are).
 */
static inline unsigned char *lsCopyText(unsigned char *out, const unsigned char *data, size_t n)
{
    const unsigned char *end = data + n;
#if defined(__SSE2__)
    // Record-sized runs only: for longer ones the C library's memchr and
    // memcpy go wider than sixteen bytes a step and win.
    if (n < 256) {
        if (n >= 16) {
            const __m128i lfs = _mm_set1_epi8(static_cast<char>(LS_LF));
            while (end - data >= 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), chunk);
                const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lfs)));
                if (hits == 0) {
                    data += 16;
                    out += 16;
                    continue;
                }
                const unsigned at = static_cast<unsigned>(__builtin_ctz(hits));
                out += at;
                data += at + 1;
                out[0] = LS_CR;
                out[1] = LS_LF;
                out += 2;
            }
            const size_t rest = static_cast<size_t>(end - data);
            if (rest != 0) {
                const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - 16));
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(last, lfs)) == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + rest - 16), last);
                    return out + rest;
                }
            }
        }
        for (; data != end; ++data) {
            if (*data == LS_LF)
                *out++ = LS_CR;
            *out++ = *data;
        }
        return out;
    }
#endif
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
    out = lsCopyText(out + 2, static_cast<const unsigned char *>(data), n);
    s->wlen = static_cast<size_t>(out - s->buf);
    s->wraw += n + 1;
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
