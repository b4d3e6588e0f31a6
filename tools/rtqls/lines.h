/*
 * Standard input a line at a time, for `rtqls write`: read in pieces of
 * 64 KiB, each line copied once, straight into the place its WRITE takes
 * it from (the record area). It holds at most one piece and one record
 * length and one byte of a line: a longer line is known to be too long as
 * soon as it is longer, whatever follows.
 */
#ifndef RTQLS_LINES_H
#define RTQLS_LINES_H

#include <cstdint>
#include <cstring>

#include "io.h"

namespace rtqls {

class LineReader {
public:
    enum Kind { Record, TooLong, End, Failed };
    static constexpr size_t pieceSize = 65536;

    explicit LineReader(uint32_t longest);

    /* Reads the first piece. False when standard input cannot be read. */
    bool start() { return fill(); }

    /*
     * The next line, without its LF, into `to` (room for longest + 1 bytes)
     * and its length into `length`; for TooLong its first longest + 1
     * bytes.
     */
    Kind next(char *to, uint32_t &length)
    {
        // A line whose LF is in the piece and which is not too long: the
        // way of nearly every line. Anything else, the one general way.
        const char *at = piece_.get() + begin_;
        const void *lf = std::memchr(at, '\n', end_ - begin_);
        if (lf != nullptr) {
            const size_t n = static_cast<size_t>(static_cast<const char *>(lf) - at);
            if (n <= longest_) {
                std::memcpy(to, at, n);
                begin_ += n + 1;
                length = static_cast<uint32_t>(n);
                return Record;
            }
        }
        return nextAcrossPieces(to, length);
    }

    /* For TooLong: the line's length when its end was in sight, or the bytes
     * seen of it. */
    uint64_t lineBytes() const { return lineBytes_; }
    bool lengthKnown() const { return lengthKnown_; }
    int error() const { return in_.error(); }

private:
    Kind nextAcrossPieces(char *to, uint32_t &length);
    bool fill();

    uint32_t longest_;
    Input in_ = Input::standardInput();
    std::unique_ptr<char[]> piece_;
    size_t begin_ = 0, end_ = 0;
    bool ended_ = false;
    uint64_t lineBytes_ = 0;
    bool lengthKnown_ = false;
};

}  // namespace rtqls

#endif
