/*
 * The POSIX side of replacing a file. The target is judged through a
 * descriptor that does not open the thing itself (O_PATH where there is
 * one, so a device is never opened and a FIFO never waited on), and its
 * links are followed to the file that is replaced; the new file is made
 * with mkstemp beside that file, given its mode and owner, synced, and put
 * in its place by rename(2) (by link(2) for a new file, which never takes
 * the place of something that appeared meanwhile); the directory is synced
 * after, so that the new name is not lost to a crash.
 */
#include "replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rtqls::replace {
namespace {

std::string directoryOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

platform::Kind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return platform::Kind::Directory;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return platform::Kind::Device;
    if (S_ISFIFO(mode))
        return platform::Kind::Fifo;
    return S_ISSOCK(mode) ? platform::Kind::Socket : platform::Kind::Other;
}

std::runtime_error systemError(const std::string &what, int error)
{
    return std::runtime_error(what + ": " + std::strerror(error));
}

/* The umask, which only setting it tells; the tool has one thread. */
mode_t currentUmask()
{
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

/* Owner and mode as the replaced file had them. The owner first: a change
 * of owner clears the set-ID bits. An owner or group the user may not give
 * is left as the user's own. */
bool keepModeAndOwner(int fd, bool exists, uid_t owner, gid_t group, mode_t mode, int &error)
{
    if (exists && fchown(fd, owner, group) != 0 && fchown(fd, uid_t(-1), group) != 0 && errno != EPERM) {
        error = errno;
        return false;
    }
    if (fchmod(fd, mode) != 0) {
        error = errno;
        return false;
    }
    return true;
}

/* A new file in a place that must still be empty: link(2) fails rather
 * than take the place of what appeared meanwhile. A file system without
 * hard links gets the rename, after one more look. */
bool putNew(const std::string &temporary, const std::string &path, int &error)
{
    if (::link(temporary.c_str(), path.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return true;
    }
    error = errno;
    struct stat st;
    if ((error != EPERM && error != ENOTSUP && error != EOPNOTSUPP) || lstat(path.c_str(), &st) == 0 ||
        errno != ENOENT)
        return false;
    if (::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    error = errno;
    return false;
}

}  // namespace

Replacement::Replacement(const std::string &target)
{
#ifdef O_PATH
    int fd = ::open(target.c_str(), O_PATH | O_CLOEXEC);
#else
    int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
    if (fd < 0) {
        const int error = errno;
        struct stat link;
        if (error == ENOENT && lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            throw Refused{platform::Kind::Other, true};
        if (error != ENOENT)
            throw systemError("cannot look at '" + target + "'", error);
        path_ = target;
        mode_ = 0666 & ~currentUmask();
        return;
    }
    struct stat st;
    const int got = fstat(fd, &st);
    const int error = errno;
    ::close(fd);
    if (got != 0)
        throw systemError("cannot look at '" + target + "'", error);
    if (!S_ISREG(st.st_mode))
        throw Refused{kindOf(st.st_mode)};
    char *real = realpath(target.c_str(), nullptr);
    if (real == nullptr)
        throw systemError("cannot follow '" + target + "'", errno);
    path_ = real;
    std::free(real);
    exists_ = true;
    device_ = uint64_t(st.st_dev);
    identity_ = uint64_t(st.st_ino);
    mode_ = uint32_t(st.st_mode & 07777);
    owner_ = uint32_t(st.st_uid);
    group_ = uint32_t(st.st_gid);
}

std::string Replacement::createBeside() const
{
    std::string name = directoryOf(path_) + "/." + baseOf(path_) + ".rtqls-XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw systemError("cannot make a file beside '" + path_ + "'", errno);
    ::close(fd);
    return pattern.data();
}

bool Replacement::commit(const std::string &temporary, int &error) const
{
    int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = keepModeAndOwner(fd, exists_, uid_t(owner_), gid_t(group_), mode_t(mode_), error);
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    ::close(fd);
    if (!ok)
        return false;
    // The place must still hold what was judged: another file put there
    // meanwhile is not the tool's to replace.
    struct stat now;
    const bool there = lstat(path_.c_str(), &now) == 0;
    if (exists_ && (!there || !S_ISREG(now.st_mode) || uint64_t(now.st_dev) != device_ ||
                    uint64_t(now.st_ino) != identity_)) {
        error = there ? EEXIST : ENOENT;
        return false;
    }
    if (exists_) {
        if (::rename(temporary.c_str(), path_.c_str()) != 0) {
            error = errno;
            return false;
        }
    } else if (!putNew(temporary, path_, error)) {
        return false;
    }
    int dir = ::open(directoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);  // some systems cannot sync a directory
        ::close(dir);
    }
    return true;
}

}  // namespace rtqls::replace
