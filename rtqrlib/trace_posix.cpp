/*
 * The POSIX side of the verb trace: the trace opened O_APPEND (each line
 * one write(2), so lines of many processes never mix) and O_NONBLOCK (a
 * FIFO's reader that is absent or stalls never stops the program), its
 * writes kept from raising SIGPIPE, the clock, and the process and thread
 * numbers (the kernel's thread id, as ps and /proc show it).
 */
#include "rtqrlib/trace_platform.h"

#include "rtqrlib/standard_error.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace rtq::trace::platform {
namespace {

int sink = -1;
// A write to the sink may raise SIGPIPE: a pipe, a FIFO or a socket.
bool sinkMayBreak = false;
// Per thread: two threads may fail at once.
thread_local int lastFailure = 0;
thread_local unsigned long long cachedThreadId = 0;

/* Standard error, if the program has it at load: a copy of the descriptor,
 * so that a "-" trace keeps to it even when the program closes descriptor 2
 * and its next open takes the number. */
int standardError()
{
    if (fcntl(STDERR_FILENO, F_GETFD) < 0)
        return -1;
    return fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
}

}  // namespace

bool open(const char *where, char *why, size_t whySize)
{
    if (std::strcmp(where, "-") == 0) {
        // No standard error: nowhere to trace, and nowhere to say so.
        sink = standardError();
        sinkMayBreak = sink >= 0 && mayBreak(sink);
        return sink >= 0;
    }
    do
        sink = ::open(where, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    while (sink < 0 && errno == EINTR);
    if (sink < 0) {
        if (errno == ENXIO)
            std::snprintf(why, whySize, "a FIFO with no reader");
        else
            std::snprintf(why, whySize, "%s", std::strerror(errno));
        return false;
    }
    sinkMayBreak = mayBreak(sink);
    return true;
}

Put append(const char *line, size_t length)
{
    const ssize_t put = writeUnbroken(sink, line, length, sinkMayBreak);
    if (put >= 0 && size_t(put) == length)
        return Put::Written;
    // A line fits a pipe's atomic write: refused whole, never split.
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return Put::Dropped;
    lastFailure = put < 0 ? errno : ENOSPC;
    return Put::Failed;
}

size_t now(char *out, size_t size)
{
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm utc {};
    gmtime_r(&ts.tv_sec, &utc);
    int n = std::snprintf(out, size, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                          utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, long(ts.tv_nsec / 1000));
    return n > 0 && size_t(n) < size ? size_t(n) : 0;
}

unsigned long long processId()
{
    return static_cast<unsigned long long>(getpid());
}

unsigned long long threadId()
{
    // A thread keeps its id for life, and the one thread a fork leaves in
    // the child keeps its thread-local storage but gets a new id: the cache
    // is emptied there.
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, [] { pthread_atfork(nullptr, nullptr, [] { cachedThreadId = 0; }); });
    if (cachedThreadId == 0)
        cachedThreadId = static_cast<unsigned long long>(syscall(SYS_gettid));
    return cachedThreadId;
}

void lastError(char *why, size_t whySize)
{
    std::snprintf(why, whySize, "%s", std::strerror(lastFailure));
}

}  // namespace rtq::trace::platform
