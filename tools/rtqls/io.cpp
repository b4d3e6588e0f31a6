/*
 * Reading in pieces through the system's own read call, so that a failure
 * is seen as a failure and never taken for the end of the input, and
 * writing the report through the C library's stream with its first failure
 * kept.
 */
#include "io.h"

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
    Input in(platform::standardInput(), false);
    uint64_t size = 0;
    if (!platform::describe(in.handle_, in.kind_, size))
        in.kind_ = platform::Kind::Other;
    return in;
}

Input::Input(const std::string &path, platform::Wait wait)
{
    handle_ = platform::openForReading(path, wait, kind_, error_);
}

Input::Input(Input &&other) noexcept
    : handle_(other.handle_), owned_(other.owned_), error_(other.error_), position_(other.position_),
      kind_(other.kind_)
{
    other.handle_ = platform::noHandle;
}

Input::~Input()
{
    if (ok() && owned_)
        platform::closeHandle(handle_);
}

ssize_t Input::read(char *buffer, size_t size)
{
    long long got = platform::readSome(handle_, buffer, size, error_);
    if (got < 0)
        return -1;
    position_ += uint64_t(got);
    return ssize_t(got);
}

ssize_t Input::readAt(char *buffer, size_t size, uint64_t offset)
{
    return ssize_t(platform::readAt(handle_, buffer, size, offset, error_));
}

uint64_t Input::size() const
{
    platform::Kind kind;
    uint64_t size = 0;
    return platform::describe(handle_, kind, size) ? size : 0;
}

const char *kindWords(platform::Kind kind)
{
    switch (kind) {
    case platform::Kind::Regular: return "a regular file";
    case platform::Kind::Directory: return "a directory";
    case platform::Kind::Device: return "a device";
    case platform::Kind::Fifo: return "a FIFO";
    case platform::Kind::Socket: return "a socket";
    case platform::Kind::Pipe: return "a pipe";
    default: return "neither a file nor a device";
    }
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

Output::Output(std::FILE *stream) : stream_(stream)
{
    const platform::Sink sink = platform::sinkOf(stream);
    if (sink == platform::Sink::Terminal)
        return;
    buffer_ = std::make_unique<char[]>(bufferSize);
    capacity_ = bufferSize;
    // Whole buffers go straight to the system: a stream buffer of its own
    // would first take a piece of each, which costs a second write. A
    // stream in memory keeps its buffer, which is where its bytes live.
    if (sink == platform::Sink::Descriptor)
        std::setvbuf(stream, nullptr, _IONBF, 0);
}

Output::~Output()
{
    passHeld();
}

bool Output::pass(const char *data, size_t size)
{
    if (error_ != 0)
        return false;
    errno = 0;
    if (std::fwrite(data, 1, size, stream_) != size || std::ferror(stream_)) {
        error_ = errno != 0 ? errno : EIO;
        capacity_ = held_ = 0;
        return false;
    }
    return true;
}

bool Output::passHeld()
{
    const size_t held = held_;
    held_ = 0;
    return held == 0 || pass(buffer_.get(), held);
}

bool Output::putSlow(std::string_view bytes)
{
    if (capacity_ == 0)
        return pass(bytes.data(), bytes.size());
    // Filled to the brim before each piece goes, so the stream always gets
    // whole buffers but for the last.
    while (!bytes.empty()) {
        const size_t take = bytes.size() < room() ? bytes.size() : room();
        std::memcpy(buffer_.get() + held_, bytes.data(), take);
        held_ += take;
        bytes.remove_prefix(take);
        if (held_ == capacity_ && !passHeld())
            return false;
    }
    return error_ == 0;
}

bool Output::finish()
{
    if (!passHeld() || error_ != 0)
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
