/*
 * What rtqls needs of the operating system, in a few small functions: one
 * file of them for POSIX (platform_posix.cpp) and one for Windows
 * (platform_win32.cpp), the build picking one by name. Everything else of
 * the tool is the same source on both.
 *
 * Failures are told as the C library's error numbers (ENOENT, EACCES, ...),
 * so that the tool's messages read alike everywhere.
 */
#ifndef RTQLS_PLATFORM_H
#define RTQLS_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace rtqls::platform {

/* A file open for reading: a descriptor on POSIX, a HANDLE on Windows. */
using Handle = intptr_t;
/* No file; the value of both a failed open(2) and INVALID_HANDLE_VALUE. */
constexpr Handle noHandle = -1;

/* Standard input and output carry bytes as they are: no line-end
 * translation on the way in or out. Called once, first thing. */
void rawStandardStreams();

/* Where a C stream writes: a terminal, whose reader wants each line as it
 * comes; another file, pipe or device of the system; or no descriptor at
 * all (a stream in memory, whose own buffer holds what it is given). */
enum class Sink { Terminal, Descriptor, Memory };
Sink sinkOf(std::FILE *stream);

/* Standard input; never closed by the tool. */
Handle standardInput();

/* Opens path for reading, also while another opener writes it;
 * noHandle with error set when it cannot. A directory opens too. */
Handle openForReading(const std::string &path, int &error);
void closeHandle(Handle h);

/* Up to size bytes: how many were read, 0 at the end, or -1 with error set.
 * An interruption is retried, never told. */
long long readSome(Handle h, char *buffer, size_t size, int &error);
/* The same from offset, leaving the position where readSome goes on. */
long long readAt(Handle h, char *buffer, size_t size, uint64_t offset, int &error);

enum class Kind { Regular, Directory, Other };
/* What the handle is, and for a regular file its size now; false when
 * the system cannot tell. */
bool describe(Handle h, Kind &kind, uint64_t &size);

/* A new directory, by its absolute name, under the system's place for
 * temporary files ($TMPDIR or /tmp on POSIX; TMP or TEMP on Windows).
 * With removeIfEnded, a run ended from outside (SIGINT, SIGTERM, SIGPIPE on
 * POSIX) removes it before the process goes. Throws std::runtime_error. */
std::string makeTemporaryDirectory(bool removeIfEnded);

/* Removes a directory made above, everything in it included, leaving it
 * first if it is the current one; from here nothing removes it on ending. */
void removeTemporaryDirectory(const std::string &path);

/* False, with the loader's message in why, when the handler cannot be
 * loaded and what the loader throws would not reach the tool's own catch
 * (on Windows, where an exception cannot leave rtqrlib.dll). True where it
 * would: there the first File reports the failure itself. */
bool handlerReachable(std::string &why);

}  // namespace rtqls::platform

#endif
