/*
 * Private to the stream layer: the stream object, its flag bits, and the
 * few helpers its operations share (system calls retried on interruption,
 * the buffer's write-out, the refill, the registry of open streams).
 *
 * The words the layer uses throughout:
 *   handed     bytes a caller gave lsWrite; they wait, untranslated, in the
 *              buffer until a write-out.
 *   write-out  the one way bytes reach the file: buffered bytes, translated
 *              by the mode (LF to CR LF in text), written with every short
 *              write finished (lsWriteOut).
 *   drain      a write-out of everything buffered (lsDrain): what a close
 *              and a switch do first. lsFlush is the caller's drain, with
 *              fflush's meaning for a stream already in error.
 *   switch     lsReopen: a writing stream carries on in the other append
 *              mode, on the same handle, after a drain in the old mode.
 *   delivered  bytes a reader is given: what a refill leaves in the buffer
 *              once CR LF has become LF and a final Ctrl-Z is gone.
 *   held back  the one raw byte (a final CR, or the byte after a lone CR) a
 *              refill keeps for the next one, so that a CR LF split between
 *              two reads still becomes one LF.
 *   owed       (the handler's word) the line end of the last record, handed
 *              to the stream only by the next WRITE or the CLOSE.
 *   released   a stream taken out of the registry and freed, its handle
 *              closed: after a close, or a switch that failed.
 */
#ifndef LS_IMPL_H
#define LS_IMPL_H

#include <stddef.h>
#include <stdint.h>

#include "stream/ls_platform.h"
#include "stream/ls_stream.h"

enum : size_t {
    LS_BUFSIZE = 4096,  /* the one buffer of a stream: bytes handed over or read */
    LS_SCRATCH = 8192,  /* a full buffer once LF has become CR LF */
    LS_PATHMAX = 4096   /* names, NUL included */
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
    LS_F_HOLD = 1u << 9       /* a device's lines wait for the next flush */
};

enum : unsigned char { LS_LF = 0x0A, LS_CR = 0x0D, LS_CTRLZ = 0x1A };

struct LsStream {
    LsStream *prev;  /* registry links */
    LsStream *next;
    intptr_t handle;
    unsigned flags;
    int kind;
    unsigned char held;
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
     * handed over. The buffer is full at LS_BUFSIZE handed-over bytes, the
     * point at which it is written out, so translating as the bytes arrive
     * changes neither the bytes nor the moments they reach the file.
     */
    size_t wlen;
    size_t wraw;
    /*
     * Bytes written to the file, as stored, since the open or the last
     * switch: buf[i] is byte wout + i of that run. While a device's lines
     * are held, wlines is where the last line handed over ends in that
     * count (0: none yet), the point the write-out of an unheld stream
     * would have had to reach before the lsWrite that handed it returned.
     */
    uint64_t wout;
    uint64_t wlines;
    int64_t pos;     /* reading a disk file: raw position of the next read */
    unsigned char buf[LS_SCRATCH];
};

/* Mode text to flags; false for a mode the layer does not know. */
bool lsParseMode(const char *mode, unsigned *flags);

/*
 * The name without its trailing white space, copied with a NUL into `out`
 * (LS_PATHMAX bytes) when it is neither empty nor too long; its length
 * either way (0 for a null name).
 */
size_t lsTrimmedName(const char *name, char *out);

/* The library error number that stands for a platform error. */
int lsErrnoOf(int platformError);

/*
 * Text append mode's rule for a disk file: a final 0x1A is cut. A handle
 * that was opened for writing alone cannot tell its last byte and leaves it
 * where it is. 0, or the (positive) platform error.
 */
int lsCutFinalCtrlZ(intptr_t h);

/* Start the stream afresh in these mode flags: empty buffer, no indicator. */
void lsStartAfresh(LsStream *s, unsigned modeFlags);

/*
 * Write out the first `count` bytes of the buffer (as stored, translated)
 * and keep the rest, which must hold no LF. On failure the error indicator
 * is set and the buffer is dropped. *rawDone receives how many handed-over
 * bytes fully reached the file.
 */
int lsWriteOut(LsStream *s, size_t count, size_t *rawDone);

/*
 * Bytes straight to the file, past the buffer (positioned at the end first
 * in append mode). False on failure; *written receives what reached it.
 */
bool lsWriteThrough(LsStream *s, const unsigned char *data, size_t size, size_t *written);

/* Write out everything a writing stream holds. 0, or -1 on failure. */
int lsDrain(LsStream *s);

/* Append n handed-over bytes to the buffer, which has room for them. */
size_t lsStore(LsStream *s, const unsigned char *data, size_t n);

/* lsWrite's every case: write-outs, devices, errors, misuse. */
size_t lsWriteSlow(const void *data, size_t size, size_t count, LsStream *s);

/*
 * The start of every read: true when it may go on. A read asked of a
 * writing stream sets the error indicator and the error number 30.
 */
static inline bool lsStartRead(LsStream *s)
{
    s->flags &= ~LS_F_LASTWRITE;
    if (!(s->flags & LS_F_READ)) {
        s->flags |= LS_F_ERR;
        lsSetErrno(LS_ENOTREAD);
        return false;
    }
    return !(s->flags & LS_F_ERR);
}

/* The indicator and the kind, for the layer's own tests. */
int lsEof(const LsStream *stream);
int lsKind(const LsStream *stream);

/*
 * lsGets once it may read and k bytes of the line are already in `buffer`
 * (none of them an LF): the rest of the line, and the ending.
 */
char *lsGetsRest(char *buffer, size_t size, LsStream *s, size_t k, size_t *stored);

/* Refill the read buffer; the number of bytes it delivers (0: end or error). */
size_t lsRefill(LsStream *s);

/* Remove from the registry and free; the handle must be closed already. */
void lsRelease(LsStream *s);
void lsRegister(LsStream *s);
size_t lsOpenCount(void);
/* A stream still open (the one registered last), or null when none is. */
LsStream *lsFirstOpen(void);

/* The platform's calls, with interruptions retried where that is safe. */
intptr_t lsSysOpen(const char *path, int how);
intptr_t lsSysRead(intptr_t h, void *buffer, size_t size);
intptr_t lsSysWrite(intptr_t h, const void *data, size_t size);
int64_t lsSysSeek(intptr_t h, int64_t offset, int whence);
int lsSysTruncate(intptr_t h, int64_t length);
int lsSysKind(intptr_t h);
int lsSysExists(const char *path);
int lsSysClose(intptr_t h);

#endif
