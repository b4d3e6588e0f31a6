/*
 * The work directory of a script run. A temporary one must not outlive the
 * run however it ends: a signal that ends the run removes it first, from the
 * signal handler, with system calls alone (no allocation, no lock), and then
 * ends the process by the same signal, as if nothing had been caught.
 */
#include "workdir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace rtqls {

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

WorkDirectory::WorkDirectory(const std::optional<std::string> &dir, bool keep)
{
    if (dir) {
        path_ = *dir;
        std::error_code ec;
        std::filesystem::create_directories(path_, ec);
        if (ec)
            throw std::runtime_error("cannot create the directory '" + path_ + "': " + ec.message());
    } else {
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
        path_ = pattern;
        temporary_ = !keep;
        if (temporary_) {
            std::memcpy(removeOnSignal, path_.c_str(), path_.size() + 1);
            catchEndingSignals();
        } else {
            std::fprintf(stderr, "rtqls run: files are in %s\n", path_.c_str());
        }
        sigprocmask(SIG_SETMASK, &mask, nullptr);
    }
    if (chdir(path_.c_str()) != 0) {
        std::string why = std::strerror(errno);
        if (temporary_) {
            blockEndingSignals();
            removeTree(AT_FDCWD, path_.c_str(), 0);
            removeOnSignal[0] = '\0';
        }
        throw std::runtime_error("cannot enter the directory '" + path_ + "': " + why);
    }
}

WorkDirectory::~WorkDirectory()
{
    if (!temporary_)
        return;
    // From here the run is over: a signal now ends the process without
    // racing this removal.
    blockEndingSignals();
    if (chdir("/") == 0)
        removeTree(AT_FDCWD, path_.c_str(), 0);
    removeOnSignal[0] = '\0';
}

}  // namespace rtqls
