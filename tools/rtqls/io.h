/*
 * The tool's one way of reading a file or standard input (in bounded pieces,
 * every failure kept with its error number), its one way of writing to
 * standard output (the first failure kept, nothing written after it), and
 * the handler's rule for the name of a file.
 */
#ifndef RTQLS_IO_H
#define RTQLS_IO_H

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform.h"

namespace rtqls {

/* The name as the handler opens it: trailing space, tab, LF, VT, FF and CR
 * are not part of it. */
std::string handlerName(std::string_view name);

/* True for a name the handler refuses to open whatever is on disk: empty
 * (once trimmed), or beginning with a comma. */
bool handlerRefuses(std::string_view name);
constexpr const char *refusedName = "the handler opens no name that is empty or begins with a comma";

/* An open file or standard input, read a piece at a time. */
class Input {
public:
    /* Standard input; not closed at the end. */
    static Input standardInput();
    /* Opens the path for reading; check ok() and kind(). Unless told to
     * wait for a writer, a FIFO or a socket is not waited on: it comes back
     * with its kind, for the caller to refuse. */
    explicit Input(const std::string &path, platform::Wait wait = platform::Wait::Never);
    Input(Input &&other) noexcept;
    ~Input();
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    Input &operator=(Input &&) = delete;

    bool ok() const { return handle_ != platform::noHandle; }
    /* The error number of the failed open or of the last failed read. */
    int error() const { return error_; }

    /* Up to size bytes: how many were read, 0 at the end, -1 on failure. */
    ssize_t read(char *buffer, size_t size);
    /* The same from offset, without moving; for regular files only. */
    ssize_t readAt(char *buffer, size_t size, uint64_t offset);
    /* Bytes read so far by read(). */
    uint64_t position() const { return position_; }

    /* What the path was once opened (also when a FIFO or a socket could
     * not be opened without waiting). */
    platform::Kind kind() const { return kind_; }
    bool isRegular() const { return ok() && kind_ == platform::Kind::Regular; }
    /* A name that opens this very file, for the handler. */
    std::string nameForHandler(const std::string &name) const { return platform::nameOfOpened(handle_, name); }
    /* The size of a regular file now. */
    uint64_t size() const;

    /* Reads what is left, at most limit bytes, onto the end of out; false on
     * a failed read, or with error() EFBIG when there was more than limit. */
    bool readAll(std::string &out, size_t limit);

private:
    Input(platform::Handle handle, bool owned) : handle_(handle), owned_(owned) {}
    platform::Handle handle_ = platform::noHandle;
    bool owned_ = true;
    int error_ = 0;
    uint64_t position_ = 0;
    platform::Kind kind_ = platform::Kind::Other;
};

/* Kinds no command reads as a file: each waits for a peer and holds no
 * bytes at rest. */
inline bool waitsForAPeer(platform::Kind kind)
{
    return kind == platform::Kind::Fifo || kind == platform::Kind::Socket;
}

/* "a FIFO", "a directory", ...: the kind in a message. */
const char *kindWords(platform::Kind kind);

/*
 * A stream the tool writes its report to. Once a write fails nothing more
 * is written, and the first failure is kept. Unless the stream is a
 * terminal, whose reader sees each line as it comes, bytes wait in a
 * buffer of the tool's own and reach the stream in pieces of its size, so
 * a record costs a copy and no call into the C library. The stream must
 * not have been written to before.
 */
class Output {
public:
    static constexpr size_t bufferSize = 65536;

    explicit Output(std::FILE *stream);
    /* Hands what is still buffered to the stream. */
    ~Output();
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    bool put(std::string_view bytes)
    {
        if (bytes.size() < room()) {
            std::memcpy(buffer_.get() + held_, bytes.data(), bytes.size());
            held_ += bytes.size();
            return true;
        }
        return putSlow(bytes);
    }
    /* The bytes, then an LF. */
    bool putLine(std::string_view bytes)
    {
        if (bytes.size() < room()) {
            std::memcpy(buffer_.get() + held_, bytes.data(), bytes.size());
            buffer_[held_ + bytes.size()] = '\n';
            held_ += bytes.size() + 1;
            return true;
        }
        return putSlow(bytes) && putSlow("\n");
    }
    /* Writes out what is buffered; false when anything failed. */
    bool finish();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    /* A reader that went away: the end a pipeline such as `| head` expects,
     * told to nobody. */
    bool readerGone() const;

private:
    // 0 for a terminal and after a failure: every put takes the slow way.
    size_t room() const { return capacity_ - held_; }
    bool putSlow(std::string_view bytes);
    bool pass(const char *data, size_t size);
    bool passHeld();

    std::FILE *stream_;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t held_ = 0;
    int error_ = 0;
};

/* How a command ends after a failure of its standard output: quietly for a
 * reader that went away, with a message otherwise; always exit status 1. */
int standardOutputFailed(const char *command, const Output &out);

}  // namespace rtqls

#endif
