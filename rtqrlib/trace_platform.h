/*
 * What the verb trace needs of the operating system: one file of it for
 * POSIX (trace_posix.cpp) and one for Windows (trace_win32.cpp), picked by
 * the build.
 */
#ifndef RTQ_TRACE_PLATFORM_H
#define RTQ_TRACE_PLATFORM_H

#include <cstddef>

namespace rtq::trace::platform {

/* Opens the trace for appending, creating it when absent; "-" is standard
 * error. False, with the system's reason in why, when it cannot. */
bool open(const char *where, char *why, size_t whySize);

/* Appends one whole line with one system call, so that lines of threads
 * and processes sharing the trace never mix. False when it failed. */
bool append(const char *line, size_t length);

/* The time now in UTC as 2026-12-15T09:41:02.123456Z; its length. */
size_t now(char *out, size_t size);

unsigned long long processId();
unsigned long long threadId();

/* The system's reason for the last failure, for the one message. */
void lastError(char *why, size_t whySize);

}  // namespace rtq::trace::platform

#endif
