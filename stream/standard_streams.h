/*
 * The process's own standard input and output as files of the POSIX back
 * end: the names /dev/stdin and /dev/stdout are opened inside the process
 * (as gawk does), never through the file system, so they need no /proc,
 * work on any descriptor (a socket, a pipe, a terminal, a file), and empty
 * nothing. The handle is a descriptor of the back end's own (a dup), so it
 * never equals another open's; its reads and writes go through the C
 * library's stdin and stdout, which the program's own ACCEPT and DISPLAY
 * statements use too, so both share one buffer and one order:
 *  - a read takes bytes up to a line end (or a Ctrl-Z, which ends text)
 *    and no further, so whatever the stream's READ rules have not asked
 *    for stays in stdin for the next reader;
 *  - a write goes out with a flush of stdout, in the order the program
 *    made it.
 */
#ifndef LS_STANDARD_STREAMS_H
#define LS_STANDARD_STREAMS_H

#include <stddef.h>
#include <stdint.h>

/* The stream a name stands for: 0 stdin, 1 stdout, -1 none. */
int lsStandardStreamNamed(const char *path);
/* A new handle for it, or -error. */
intptr_t lsStandardOpen(int which);
/* The stream of a handle from lsStandardOpen: 0, 1, or -1 for any other. */
int lsStandardOf(intptr_t handle);
intptr_t lsStandardRead(intptr_t handle, void *buffer, size_t size);
intptr_t lsStandardWrite(intptr_t handle, const void *data, size_t size);
int lsStandardKind(intptr_t handle);
int lsStandardClose(intptr_t handle);

#endif
