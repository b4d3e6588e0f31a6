/*
 * Reading in pieces through read(2), so that a failure is seen as a failure
 * and never taken for the end of the input, and writing the report through
 * the C library's stream with its first failure kept.
 */
#include "io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands.h"

namespace rtqls {

std::string handlerName(std::string_view name)
{
    while (!name.empty()) {
        char last = name.back();
        if (last != ' ' && last != '\t' && last != '\n' && last != '\v' && last != '\f' && last != '\r')
            break;
        name.remove_suffix(1);
    }
    return std::string(name);
}

bool handlerRefuses(std::string_view name)
{
    std::string trimmed = handlerName(name);
    return trimmed.empty() || trimmed[0] == ',';
}

Input Input::standardInput()
{
    return Input(0, false);
}

Input::Input(const std::string &path)
{
    do
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        error_ = errno;
}

Input::Input(Input &&other) noexcept
    : fd_(other.fd_), owned_(other.owned_), error_(other.error_), position_(other.position_)
{
    other.fd_ = -1;
}

Input::~Input()
{
    if (fd_ >= 0 && owned_)
        ::close(fd_);
}

ssize_t Input::read(char *buffer, size_t size)
{
    ssize_t got;
    do
        got = ::read(fd_, buffer, size);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        error_ = errno;
        return -1;
    }
    position_ += uint64_t(got);
    return got;
}

ssize_t Input::readAt(char *buffer, size_t size, uint64_t offset)
{
    ssize_t got;
    do
        got = ::pread(fd_, buffer, size, off_t(offset));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        error_ = errno;
    return got;
}

bool Input::isDirectory() const
{
    struct stat st;
    return fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Input::isRegular() const
{
    struct stat st;
    return fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t Input::size() const
{
    struct stat st;
    return fstat(fd_, &st) == 0 ? uint64_t(st.st_size) : 0;
}

bool Input::readAll(std::string &out, size_t limit)
{
    char piece[65536];
    for (size_t taken = 0;;) {
        ssize_t got = read(piece, sizeof piece);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        taken += size_t(got);
        if (taken > limit) {
            error_ = EFBIG;
            return false;
        }
        out.append(piece, size_t(got));
    }
}

bool Output::put(std::string_view bytes)
{
    if (error_ != 0)
        return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size() || std::ferror(stream_)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool Output::finish()
{
    if (error_ != 0)
        return false;
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool Output::readerGone() const
{
    return error_ == EPIPE;
}

int standardOutputFailed(const char *command, const Output &out)
{
    if (!out.readerGone())
        std::fprintf(stderr, "rtqls %s: standard output: %s\n", command, std::strerror(out.error()));
    return exitFailed;
}

}  // namespace rtqls
