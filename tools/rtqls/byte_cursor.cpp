/*
 * The refill of the byte cursor, and its one reading of a line end.
 */
#include "byte_cursor.h"

#include <cstring>

namespace rtqls {

bool ByteCursor::fill(size_t need)
{
    // Slides the unread bytes to the front, moving base_ so offset() still counts from the file's
    // start. It then reads into the rest until need bytes wait or the input ends.
    while (end_ - pos_ < need && !ended_) {
        if (pos_ > 0) {
            std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
            base_ += pos_;
            end_ -= pos_;
            pos_ = 0;
        }
        ssize_t got = in_.read(buffer_ + end_, sizeof buffer_ - end_);
        if (got <= 0) {
            ended_ = true;
            failed_ = got < 0;
        } else {
            end_ += size_t(got);
        }
    }
    return end_ - pos_ >= need;
}

LineEnd ByteCursor::takeLineEnd()
{
    int b = peek();
    if (b == '\n') {
        pos_ += 1;
        return LineEnd::Lf;
    }
    // A CR not followed by LF is no line end and stays for the caller as data.
    if (b == '\r' && peek(1) == '\n') {
        pos_ += 2;
        return LineEnd::CrLf;
    }
    return LineEnd::None;
}

}  // namespace rtqls
