/*
 * What the verb trace needs of the operating system: one file of it for
 * POSIX (trace_posix.cpp) and one for Windows (trace_win32.cpp), picked by
 * the build.
 */
#ifndef RTQ_TRACE_PLATFORM_H
#define RTQ_TRACE_PLATFORM_H

#include <cstddef>

namespace rtq::trace::platform {

/* Opens the trace for appending, creating it when absent, without waiting
 * for anyone (a FIFO with no reader is refused); "-" is standard error as
 * it is now, at load. False, with the system's reason in why (empty when
 * there is no standard error to say it on), when it cannot. */
bool open(const char *where, char *why, size_t whySize);

enum class Put { Written, Dropped, Failed };

/* Appends one whole line with one system call, so that lines of threads
 * and processes sharing the trace never mix: Written; Dropped, with nothing
 * written, when the trace cannot take it now (a reader that does not keep
 * up); Failed when it never will. Neither wait nor signal reaches the
 * program. */
Put append(const char *line, size_t length);

/* The time now in UTC as 2026-12-15T09:41:02.123456Z; its length. */
size_t now(char *out, size_t size);

unsigned long long processId();
unsigned long long threadId();

/* The system's reason for the last failure, for the one message. */
void lastError(char *why, size_t whySize);

}  // namespace rtq::trace::platform

#endif
