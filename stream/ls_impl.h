/*
 * Private to the stream layer: the stream object beyond its fast state
 * (ls_fast.h holds that, the flag bits and the fast paths), and the few
 * helpers its operations share (system calls retried on interruption,
 * the buffer's write-out, the refill, the registry of open streams).
 *
 * The words the layer uses throughout:
 *   handed     bytes a caller gave lsWrite; they wait, untranslated, in the
 *              buffer until a write-out.
 *   write-out  the one way bytes reach the file: buffered bytes, translated
 *              by the mode (LF to CR LF in text), written with every short
 *              write finished (lsWriteOut).
 *   full       a buffer holding LS_BUFSIZE handed-over bytes, however many
 *              it stores once translated. A full buffer is written out when
 *              the next byte arrives (the 4097th), never by the call that
 *              fills it: a WRITE that hands over the 4096th byte returns
 *              with all of it still buffered.
 *   one-step   the handler's WRITE of a record with its owed line end in a
 *              single look at the stream (lsWriteLineEndThenRecord); every
 *              other WRITE hands its line control and record over one call
 *              at a time, each of them an lsWrite.
 *   record     what the handler hands over between lsBeginRecord and
 *              lsEndRecord: a record and the line control in front of it.
 *   cut short  a record whose handing over, or a write-out that was under
 *              way, did not finish: the process was ended part-way and the
 *              close now runs at its exit. Such a close writes out only the
 *              whole records before it, and nothing at all after a cut
 *              write-out, so no byte reaches the file twice.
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

#include "stream/ls_fast.h"
#include "stream/ls_platform.h"
#include "stream/ls_stream.h"

enum : size_t {
    LS_PATHMAX = 4096   /* names, NUL included */
};

struct LsStream {
    LsFastState fast;  /* first, so that lsFast() finds it */
    LsStream *prev;    /* registry links */
    LsStream *next;
    intptr_t handle;
    unsigned char held;
    /*
     * Bytes written to the file, as stored, since the open or the last
     * switch: buf[i] is byte wout + i of that run. While a device's lines
     * are held, wlines is where the last line handed over ends in that
     * count (0: none yet), the point the write-out of an unheld stream
     * would have had to reach before the lsWrite that handed it returned.
     */
    uint64_t wout;
    uint64_t wlines;
    /*
     * The write-out under way (LS_F_WRITING) of the buffer's first cutSize
     * bytes to a disk file began at file offset cutFrom; -1 when the bytes
     * come from elsewhere or the file has no offset to ask. A close at exit
     * that finds the write-out cut asks the file how far it got.
     */
    int64_t cutFrom;
    size_t cutSize;
    int64_t pos;     /* reading a disk file: raw position of the next read */
};
static_assert(offsetof(LsStream, fast) == 0, "lsFast() reads the stream's first member");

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
 * The stream counts as writing (LS_F_WRITING) from the first byte until
 * the caller has accounted for what went with lsDoneWriting: the first
 * `count` stored bytes of the buffer (0 for bytes from elsewhere).
 */
bool lsWriteThrough(LsStream *s, const unsigned char *data, size_t size, size_t *written);
void lsDoneWriting(LsStream *s, size_t count);

/* At exit, for a write-out cut part-way: the rest of it after what the
 * file's position says reached the file, so nothing goes twice and no
 * record whose WRITE returned is lost. Nothing where that cannot be known. */
void lsFinishCutWriteOut(LsStream *s);

/* Write out everything a writing stream holds. 0, or -1 on failure. */
int lsDrain(LsStream *s);

/*
 * The start of every read: true when it may go on. A read asked of a
 * writing stream sets the error indicator and the error number 30.
 */
static inline bool lsStartRead(LsStream *s)
{
    s->fast.flags &= ~LS_F_LASTWRITE;
    if (!(s->fast.flags & LS_F_READ)) {
        s->fast.flags |= LS_F_ERR;
        lsSetErrno(LS_ENOTREAD);
        return false;
    }
    return !(s->fast.flags & LS_F_ERR);
}

/* The indicator and the kind, for the layer's own tests. */
int lsEof(const LsStream *stream);
int lsKind(const LsStream *stream);

/* Refill the read buffer; the number of bytes it delivers (0: end or error). */
size_t lsRefill(LsStream *s);

/* Remove from the registry, close the handle, free; the close's result. */
int lsRelease(LsStream *s);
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
