/*
 * The POSIX side of rtqls: opening without waiting and judging what was
 * opened, reading through read(2) and pread(2), and the temporary work
 * directory. A temporary directory must not outlive the run
 * however it ends: a signal that ends the run removes it first, from the
 * signal handler, with system calls alone (no allocation, no lock), and
 * then ends the process by the same signal, as if nothing had been caught.
 */
#include "platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace rtqls::platform {

void rawStandardStreams()
{
    // POSIX streams never translate line ends.
}

Sink sinkOf(std::FILE *stream)
{
    const int fd = fileno(stream);
    if (fd < 0)
        return Sink::Memory;
    return isatty(fd) == 1 ? Sink::Terminal : Sink::Descriptor;
}

Handle standardInput()
{
    return 0;
}

namespace {

Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Directory;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Kind::Device;
    if (S_ISFIFO(mode))
        return Kind::Fifo;
    return S_ISSOCK(mode) ? Kind::Socket : Kind::Other;
}

/* What refused a reading open with ENXIO: on Linux a path-only descriptor
 * tells it without opening the thing itself. */
Kind kindOfUnopenable(const std::string &path)
{
#ifdef O_PATH
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    struct stat st;
    Kind kind = fd >= 0 && fstat(fd, &st) == 0 ? kindOf(st.st_mode) : Kind::Other;
    if (fd >= 0)
        ::close(fd);
    return kind;
#else
    (void)path;
    return Kind::Other;
#endif
}

}  // namespace

Handle openForReading(const std::string &path, Wait wait, Kind &kind, int &error)
{
    // Without O_NONBLOCK the open of a FIFO would wait for a writer before
    // anything could look at what the name is.
    const int waiting = wait == Wait::Never ? O_NONBLOCK : 0;
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | waiting);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        kind = error == ENXIO ? kindOfUnopenable(path) : Kind::Other;
        return noHandle;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return noHandle;
    }
    kind = kindOf(st.st_mode);
    // What is read from here on is read as it comes, waiting for it.
    if (waiting != 0 && kind != Kind::Fifo && kind != Kind::Socket)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void closeHandle(Handle h)
{
    ::close(int(h));
}

long long readSome(Handle h, char *buffer, size_t size, int &error)
{
    ssize_t got;
    do
        got = ::read(int(h), buffer, size);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        error = errno;
    return got;
}

long long readAt(Handle h, char *buffer, size_t size, uint64_t offset, int &error)
{
    ssize_t got;
    do
        got = ::pread(int(h), buffer, size, off_t(offset));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        error = errno;
    return got;
}

bool describe(Handle h, Kind &kind, uint64_t &size)
{
    struct stat st;
    if (fstat(int(h), &st) != 0)
        return false;
    kind = kindOf(st.st_mode);
    size = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    return true;
}

std::string nameOfOpened(Handle h, const std::string &name)
{
    const std::string own = "/proc/self/fd/" + std::to_string(h);
    struct stat byName, opened;
    if (stat(own.c_str(), &byName) == 0 && fstat(int(h), &opened) == 0 && byName.st_dev == opened.st_dev &&
        byName.st_ino == opened.st_ino)
        return own;
    return name;
}

namespace {

const int endingSignals[] = {SIGINT, SIGTERM, SIGPIPE};

// The temporary directory while a signal may remove it; empty otherwise.
char removeOnSignal[PATH_MAX + 1];

/* Removes name under the directory parent, everything below it included.
 * Only async-signal-safe calls: it runs from a signal handler. */
void removeTree(int parent, const char *name, int depth)
{
    if (unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM))
        return;
    if (depth > 64)
        return;
    int dir = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    // Removing entries while listing them may hide others: list again until
    // a pass finds nothing left to remove.
    for (bool removedAny = true; removedAny;) {
        removedAny = false;
        if (lseek(dir, 0, SEEK_SET) != 0)
            break;
        alignas(8) char entries[2048];
        long got;
        while ((got = syscall(SYS_getdents64, dir, entries, sizeof entries)) > 0) {
            // struct linux_dirent64: u64 inode, s64 offset, u16 length,
            // u8 type, then the NUL-terminated name.
            for (long at = 0; at < got;) {
                unsigned short length;
                std::memcpy(&length, entries + at + 16, sizeof length);
                const char *entry = entries + at + 19;
                if (std::strcmp(entry, ".") != 0 && std::strcmp(entry, "..") != 0) {
                    removeTree(dir, entry, depth + 1);
                    removedAny = true;
                }
                at += length;
            }
        }
        if (got < 0)
            break;
    }
    close(dir);
    unlinkat(parent, name, AT_REMOVEDIR);
}

extern "C" void endBySignal(int signal)
{
    if (removeOnSignal[0] != '\0')
        removeTree(AT_FDCWD, removeOnSignal, 0);
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

/* Catch the signals that end a run, except those the caller chose to ignore
 * (a job started in the background keeps ignoring SIGINT). */
void catchEndingSignals()
{
    for (int signal : endingSignals) {
        struct sigaction old;
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = endBySignal;
        sigemptyset(&action.sa_mask);
        for (int other : endingSignals)
            sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

/* Blocks them; returns the mask as it was. */
sigset_t blockEndingSignals()
{
    sigset_t set, old;
    sigemptyset(&set);
    for (int signal : endingSignals)
        sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &old);
    return old;
}

}  // namespace

std::string makeTemporaryDirectory(bool removeIfEnded)
{
    const char *tmp = std::getenv("TMPDIR");
    std::error_code ec;
    // Absolute: the signal handler removes it after the run entered it.
    std::string pattern =
        std::filesystem::absolute(tmp != nullptr && *tmp ? tmp : "/tmp", ec).string() + "/rtqls-XXXXXX";
    if (ec || pattern.size() > PATH_MAX)
        throw std::runtime_error("cannot make a temporary directory under '" + std::string(tmp ? tmp : "/tmp") +
                                 "'");
    // A signal between making the directory and catching the signals
    // would leave it behind.
    sigset_t mask = blockEndingSignals();
    if (mkdtemp(pattern.data()) == nullptr) {
        int error = errno;
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        throw std::runtime_error("cannot make a temporary directory: " + std::string(std::strerror(error)));
    }
    if (removeIfEnded) {
        std::memcpy(removeOnSignal, pattern.c_str(), pattern.size() + 1);
        catchEndingSignals();
    }
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    return pattern;
}

void removeTemporaryDirectory(const std::string &path)
{
    // From here the run is over: a signal now ends the process without
    // racing this removal.
    blockEndingSignals();
    if (chdir("/") == 0)
        removeTree(AT_FDCWD, path.c_str(), 0);
    removeOnSignal[0] = '\0';
}

bool handlerReachable(std::string &)
{
    return true;
}

}  // namespace rtqls::platform
