/*
 * The buffered stream layer the handler works through: the operations the
 * handler calls, with the meanings of the C library's stream functions of the
 * same role, but with the line sequential text rules (LF <-> CR LF, Ctrl-Z at
 * the end of input), sharing (others may read, not write) and the
 * library-wide error number of the 32-bit Windows run-time.
 *
 * Everything here is internal to the handler library (hidden visibility);
 * tests link the layer statically.
 */
#ifndef LS_STREAM_H
#define LS_STREAM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LsStream LsStream;

/* The library-wide error number's values (what the open's caller maps). */
enum {
    LS_ENAME = 4,     /* the name was refused (empty, or begins with a comma) */
    LS_EINUSE = 9,    /* another opener holds the file in a conflicting way */
    LS_ENOTFOUND = 10,/* no such file */
    LS_ENOMEM = 13,   /* no memory for the stream */
    LS_ENOTREAD = 30, /* a read was asked of a stream not open for reading */
    LS_EREFUSED = 60  /* every other refusal by the operating system */
};

/* The error number left by the last failure anywhere in the library. */
int lsErrno(void);
void lsSetErrno(int value);

/* Kind of file behind a stream. */
enum { LS_KIND_DISK = 0, LS_KIND_CHAR = 1, LS_KIND_OTHER = 2 };

/*
 * Open "r", "w" or "a" (text). Trailing white space in the name is ignored.
 * Returns null on failure, with lsErrno() set.
 */
LsStream *lsOpen(const char *name, const char *mode);

/*
 * The mode switch of a writing stream to "ab" or "a": write out the buffer
 * in the old mode, then carry on in the new one on the same open file (a
 * switch to "a" cuts a final 0x1A of a disk file, as opening "a" does).
 * Returns the same stream, or null when writing out failed or the mode is
 * not one of those two, in which case the stream has been released. A
 * reading stream is returned as it is.
 */
LsStream *lsReopen(const char *mode, LsStream *stream);

/* Hand size*count bytes to the stream; returns the number of items taken. */
size_t lsWrite(const void *data, size_t size, size_t count, LsStream *stream);

/* Write out the buffer. 0, or -1 on failure. Ends a hold of lines. */
int lsFlush(LsStream *stream);

/*
 * On a character device, lines handed over wait in the buffer from here to
 * the next lsFlush (or lsHoldLines(stream, 0)) instead of going out with the
 * lsWrite that hands them, so that what one WRITE hands over leaves in one
 * write, in the same order. Elsewhere it changes nothing.
 */
void lsHoldLines(LsStream *stream, int hold);

/*
 * Whether the last write-out reached the end of every line held so far:
 * false when an unheld stream would have failed the lsWrite that handed one
 * of them.
 */
int lsHeldLinesOut(const LsStream *stream);

/*
 * fgets: store at most size-1 delivered bytes, stopping after the first LF,
 * then a NUL. Returns buffer, or null when nothing was stored or the error
 * indicator is set at the end. *stored (if not null) receives the number of
 * bytes stored before the terminating NUL, also when null is returned.
 */
char *lsGets(char *buffer, size_t size, LsStream *stream, size_t *stored);

/* fgetc: the next delivered byte, or -1 at end of file or on error. */
int lsGetc(LsStream *stream);

int lsError(const LsStream *stream);

/* True when the stream's file is a character device. */
int lsIsInteractive(const LsStream *stream);

/* Write out, close, release. 0, or nonzero on failure. */
int lsClose(LsStream *stream);

/*
 * Existence test with the open's name rule (trailing white space ignored):
 * 1 when the file system has an entry of that name, directories included;
 * 0 when it has none; -1 when the system would not say (lsErrno() set).
 */
int lsExists(const char *name);

/* Write out and close every stream still open (library unload, exit). */
void lsCloseAll(void);

#ifdef __cplusplus
}
#endif

#endif
