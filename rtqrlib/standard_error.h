/*
 * The run-time's own messages (an abnormal end, a trace that stops): they go
 * to the standard error the program had when the library was loaded, and
 * nowhere when that is gone. A program may close descriptor 2 and open a
 * file under its number; a message then must not land in the file.
 */
#ifndef RTQ_STANDARD_ERROR_H
#define RTQ_STANDARD_ERROR_H

#include <cstddef>

namespace rtq {

/* Settles which standard error that is, if not yet done: for initialisers
 * that may run before this library's own. */
void noteStandardError();

/* Writes the text there in one call, if it still can; never raises SIGPIPE. */
void sayOnStandardError(const char *text, size_t length);

/* POSIX: write(2) to a descriptor, retried when interrupted; when it may
 * raise SIGPIPE (mayBreak: a pipe, a FIFO, a socket), with SIGPIPE blocked
 * on the thread for the call and the one it raised taken back, so that a
 * reader gone is only EPIPE. */
bool mayBreak(int fd);
long writeUnbroken(int fd, const void *data, size_t length, bool mayBreakIt);

}  // namespace rtq

#endif
