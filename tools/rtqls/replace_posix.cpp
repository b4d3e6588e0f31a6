/*
 * The POSIX side of replacing a file: mkstemp beside the target, fsync
 * before rename(2), and fsync of the directory after it, so that the new
 * name is not lost to a crash that keeps the old file's bytes.
 */
#include "replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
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

bool syncPath(const std::string &path, int flags, int &error)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // a directory some systems cannot sync
    if (!ok)
        error = errno;
    ::close(fd);
    return ok;
}

}  // namespace

std::string createBeside(const std::string &target)
{
    std::string name = directoryOf(target) + "/." + baseOf(target) + ".rtqls-XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("cannot make a file beside '" + target + "': " + std::strerror(errno));
    ::close(fd);
    return pattern.data();
}

bool commit(const std::string &temporary, const std::string &target, int &error)
{
    if (!syncPath(temporary, O_RDONLY, error))
        return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        return false;
    }
    int ignored = 0;
    (void)syncPath(directoryOf(target), O_RDONLY | O_DIRECTORY, ignored);
    return true;
}

}  // namespace rtqls::replace
