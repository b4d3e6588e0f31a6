/*
 * The POSIX back end of the platform table: plain system calls, with
 * sharing given by open-file-description locks taken inside the open (they
 * belong to the open, so closing another descriptor of the same file never
 * drops them) and errno values sorted into the layer's few kinds of
 * failure. Also the lock of the registry of open streams, and the write-out
 * of every stream still open when the library is unloaded or the process
 * ends.
 *
 * Linux, not plain POSIX: open-file-description locks (F_OFD_SETLK), and a
 * close never retried, since Linux releases the descriptor even when the
 * close is interrupted.
 */
#define _FILE_OFFSET_BITS 64

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "stream/ls_impl.h"
#include "stream/standard_streams.h"

namespace {
int refusal(int e)
{
    switch (e) {
    case EINTR:
        return -LS_PE_INTR;
    case ENOMEM:
        return -LS_PE_NOMEM;
    case EISDIR:
        return -LS_PE_ISDIR;
    default:
        return -LS_PE_REFUSED;
    }
}

int transferFailure(int e)
{
    return e == EINTR ? -LS_PE_INTR : -LS_PE_IO;
}

// A missing file is "not found"; a missing directory on its way is a
// refusal of the path.
int missing(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (slash == nullptr)
        return -LS_PE_NOTFOUND;
    char dir[LS_PATHMAX];
    const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (length >= sizeof dir)
        return -LS_PE_REFUSED;
    memcpy(dir, path, length);
    dir[length] = '\0';
    struct stat st;
    return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) ? -LS_PE_NOTFOUND : -LS_PE_REFUSED;
}

// A regular file's sharing: readers share the file, a writer excludes every
// other opener that asks by these rules; nothing waits. Others that ask for
// no lock (a viewer, a copy program) can always read.
int share(int fd, int how)
{
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = how == LS_OPEN_READ ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however it grows
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return 0;
    if (errno == EAGAIN || errno == EACCES)
        return -LS_PE_INUSE;
    return refusal(errno);
}

intptr_t posixOpen(const char *path, int how)
{
    const int standard = lsStandardStreamNamed(path);
    if (standard >= 0)
        return (standard == 0) == (how == LS_OPEN_READ) ? lsStandardOpen(standard) : -LS_PE_REFUSED;
    // Text append reads a regular file's last byte back (to cut a final
    // Ctrl-Z), so a regular file is opened for writing and reading; devices
    // and pipes keep a write-only open, and so does a file we may only write.
    int flags = O_RDONLY;
    if (how != LS_OPEN_READ) {
        struct stat before;
        flags = (stat(path, &before) != 0 || S_ISREG(before.st_mode)) ? O_RDWR | O_CREAT : O_WRONLY | O_CREAT;
    }
    int fd = open(path, flags | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EACCES && (flags & O_RDWR))
        fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return errno == ENOENT ? missing(path) : refusal(errno);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        return refusal(e);
    }
    if (S_ISDIR(st.st_mode)) {
        // Reading a directory as a file is refused, as Windows refuses it.
        close(fd);
        return -LS_PE_ISDIR;
    }
    // Shared before the handle leaves here: the caller cuts or empties the
    // file only under the sharing its open needs.
    if (S_ISREG(st.st_mode)) {
        const int shared = share(fd, how);
        if (shared < 0) {
            close(fd);
            return shared;
        }
    }
    return fd;
}

intptr_t posixRead(intptr_t h, void *buffer, size_t size)
{
    if (lsStandardOf(h) >= 0)
        return lsStandardRead(h, buffer, size);
    const ssize_t r = read(static_cast<int>(h), buffer, size);
    if (r < 0 && errno == EBADF)
        return -LS_PE_WRITEONLY;
    return r < 0 ? transferFailure(errno) : r;
}

intptr_t posixWrite(intptr_t h, const void *data, size_t size)
{
    if (lsStandardOf(h) >= 0)
        return lsStandardWrite(h, data, size);
    const ssize_t r = write(static_cast<int>(h), data, size);
    return r < 0 ? transferFailure(errno) : r;
}

int64_t posixSeek(intptr_t h, int64_t offset, int whence)
{
    // stdio holds the position of a standard stream.
    if (lsStandardOf(h) >= 0)
        return -LS_PE_REFUSED;
    const off_t r = lseek(static_cast<int>(h), static_cast<off_t>(offset),
                          whence == LS_SEEK_END ? SEEK_END : whence == LS_SEEK_CUR ? SEEK_CUR : SEEK_SET);
    return r < 0 ? transferFailure(errno) : static_cast<int64_t>(r);
}

int posixTruncate(intptr_t h, int64_t length)
{
    if (lsStandardOf(h) >= 0)
        return -LS_PE_REFUSED;
    return ftruncate(static_cast<int>(h), static_cast<off_t>(length)) != 0 ? transferFailure(errno) : 0;
}

int posixKind(intptr_t h)
{
    // Never a disk file: nothing is emptied, sought or cut in it.
    if (lsStandardOf(h) >= 0)
        return lsStandardKind(h);
    struct stat st;
    if (fstat(static_cast<int>(h), &st) != 0)
        return refusal(errno);
    if (S_ISREG(st.st_mode))
        return LS_KIND_DISK;
    if (S_ISCHR(st.st_mode))
        return LS_KIND_CHAR;
    return LS_KIND_OTHER;
}

// The plain access test: a link counts by what it leads to, so a dangling
// one is absent, as the open would find it. Only answers that settle the
// question say "absent"; anything else is a refusal to tell.
int posixExists(const char *path)
{
    if (lsStandardStreamNamed(path) >= 0)
        return 1;
    struct stat st;
    if (stat(path, &st) == 0)
        return 1;
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 0;
    default:
        return refusal(errno);
    }
}

int posixClose(intptr_t h)
{
    if (lsStandardOf(h) >= 0)
        return lsStandardClose(h);
    // Linux releases the descriptor even when close is interrupted.
    if (close(static_cast<int>(h)) != 0 && errno != EINTR)
        return -LS_PE_IO;
    return 0;
}
}

#define LS_POSIX_ENTRIES \
    { posixOpen, posixRead, posixWrite, posixSeek, posixTruncate, posixKind, posixExists, posixClose }

// Both constant-initialised, so no constructor of any other unit can see
// the table empty.
const LsPlatform lsPlatformDefault = LS_POSIX_ENTRIES;
LsPlatform lsPlatform = LS_POSIX_ENTRIES;

namespace {
// The thread that holds the registry's lock (its pthread_self), 0 when none:
// taken and named in one atomic step, so that an exit which cut in on the
// holder, on the holder's own thread, knows the lock is its own and never
// waits for it. Plain atomics rather than std::mutex: the layer then needs
// nothing of the C++ run-time library, so the handler carries none of it.
uintptr_t holder = 0;
// The thread running the at-exit close, 0 before the process ends.
uintptr_t ending = 0;

uintptr_t self()
{
    return static_cast<uintptr_t>(pthread_self());
}
}

int lsPlatformLockRegistry(void)
{
    const uintptr_t me = self();
    uintptr_t seen = 0;
    while (!__atomic_compare_exchange_n(&holder, &seen, me, true, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
        if (seen == me && __atomic_load_n(&ending, __ATOMIC_RELAXED) == me)
            return 0;
        // Held for a few stores of links at a time: give the holder the CPU.
        seen = 0;
        sched_yield();
    }
    return 1;
}

void lsPlatformUnlockRegistry(void)
{
    __atomic_store_n(&holder, 0, __ATOMIC_RELEASE);
}

// Runs at dlclose of the library that holds the layer, and at normal exit
// (which may be exit() from a signal handler that cut in anywhere).
__attribute__((destructor)) static void lsStop(void)
{
    __atomic_store_n(&ending, self(), __ATOMIC_RELAXED);
    lsCloseAll();
}
