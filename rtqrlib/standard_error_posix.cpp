/*
 * The POSIX side of the run-time's messages: descriptor 2 is known by its
 * file (device and inode) as it was at load, and a message goes to it only
 * while descriptor 2 is still that file. Also the one write of the run-time
 * that keeps SIGPIPE from the program, which the trace uses too.
 */
#include "rtqrlib/standard_error.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rtq {

bool mayBreak(int fd)
{
    struct stat st {};
    return fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

// A SIGPIPE that was already pending is left for the program.
long writeUnbroken(int fd, const void *data, size_t length, bool mayBreakIt)
{
    ssize_t put;
    if (!mayBreakIt) {
        do
            put = ::write(fd, data, length);
        while (put < 0 && errno == EINTR);
        return put;
    }
    sigset_t pipeOnly, before, pending;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    do
        put = ::write(fd, data, length);
    while (put < 0 && errno == EINTR);
    const int failure = errno;
    if (put < 0 && failure == EPIPE && !alreadyPending) {
        const struct timespec none {};
        while (sigtimedwait(&pipeOnly, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = failure;
    return put;
}

namespace {

struct Identity {
    bool open;
    dev_t device;
    ino_t inode;
};

Identity identityOfStandardError()
{
    struct stat st {};
    if (fstat(STDERR_FILENO, &st) != 0)
        return Identity{false, 0, 0};
    return Identity{true, st.st_dev, st.st_ino};
}

// Taken when the library is loaded (by whichever of this file's and the
// trace's initialisers runs first), before the program can open anything.
const Identity &atLoad()
{
    static const Identity identity = identityOfStandardError();
    return identity;
}
[[maybe_unused]] const Identity &takenAtLoad = atLoad();

}  // namespace

void noteStandardError()
{
    (void)atLoad();
}

void sayOnStandardError(const char *text, size_t length)
{
    const Identity now = identityOfStandardError();
    const Identity &then = atLoad();
    if (!then.open || !now.open || now.device != then.device || now.inode != then.inode)
        return;
    (void)writeUnbroken(STDERR_FILENO, text, length, mayBreak(STDERR_FILENO));
}

}  // namespace rtq
