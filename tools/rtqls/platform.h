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

/* What a name turned out to be once opened. A FIFO and a socket wait for
 * a peer and hold no bytes at rest; a Windows pipe's client end opens only
 * when its server is there, so it is read as it comes, like a device. */
enum class Kind { Regular, Directory, Device, Fifo, Socket, Pipe, Other };

/* How an open may treat a FIFO: a script may come from a writer that is
 * still to come; everything else is judged at once and never waits. */
enum class Wait { Never, ForAWriter };

/* Opens path for reading, also while another opener writes it, and says
 * what it is; noHandle with error set when it cannot. A directory opens
 * too. With Wait::Never nothing blocks: a FIFO or a socket comes back
 * with its kind (open, or noHandle with ENXIO) for the caller to refuse. */
Handle openForReading(const std::string &path, Wait wait, Kind &kind, int &error);
void closeHandle(Handle h);

/* Up to size bytes: how many were read, 0 at the end, or -1 with error set.
 * An interruption is retried, never told. */
long long readSome(Handle h, char *buffer, size_t size, int &error);
/* The same from offset, leaving the position where readSome goes on. */
long long readAt(Handle h, char *buffer, size_t size, uint64_t offset, int &error);

/* What the handle is, and for a regular file its size now; false when
 * the system cannot tell. */
bool describe(Handle h, Kind &kind, uint64_t &size);

/* A name the handler can open that leads to the very file behind h (on
 * Linux, /proc/self/fd/N), so that nothing put under the user's name after
 * it was judged gets opened instead; the name itself where there is none. */
std::string nameOfOpened(Handle h, const std::string &name);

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
