/*
 * The POSIX side of the verb trace: the trace opened O_APPEND (each line
 * one write(2), so lines of many processes never mix), the clock, and the
 * process and thread numbers (the kernel's thread id, as ps and /proc
 * show it).
 */
#include "rtqrlib/trace_platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace rtq::trace::platform {
namespace {

int sink = -1;
// Per thread: two threads may fail at once.
thread_local int lastFailure = 0;
thread_local unsigned long long cachedThreadId = 0;

}  // namespace

bool open(const char *where, char *why, size_t whySize)
{
    if (std::strcmp(where, "-") == 0) {
        sink = STDERR_FILENO;
        return true;
    }
    do
        sink = ::open(where, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    while (sink < 0 && errno == EINTR);
    if (sink < 0) {
        std::snprintf(why, whySize, "%s", std::strerror(errno));
        return false;
    }
    return true;
}

bool append(const char *line, size_t length)
{
    ssize_t put;
    do
        put = ::write(sink, line, length);
    while (put < 0 && errno == EINTR);
    if (put < 0)
        lastFailure = errno;
    else if (size_t(put) != length)
        lastFailure = ENOSPC;
    return put >= 0 && size_t(put) == length;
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
