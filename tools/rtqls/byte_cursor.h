/*
 * The bytes of a regular file, in order, with a look of two bytes ahead, in
 * one fixed buffer whatever the file's size; and the two places where the
 * bytes on disk and the text a reader gets differ: a line end (LF, or CR LF)
 * and the end of the text (a 0x1A that is the file's last byte is not
 * text).
 */
#ifndef RTQLS_BYTE_CURSOR_H
#define RTQLS_BYTE_CURSOR_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io.h"

namespace rtqls {

enum class LineEnd { None, Lf, CrLf };

class ByteCursor {
public:
    /* size: the file's size when it was opened. */
    ByteCursor(Input &in, uint64_t size) : in_(in), size_(size) {}
    ByteCursor(const ByteCursor &) = delete;
    ByteCursor &operator=(const ByteCursor &) = delete;

    /* The byte `ahead` bytes on, or -1 at the end of the file (or after a
     * failed read: see failed()). */
    int peek(size_t ahead = 0)
    {
        if (pos_ + ahead >= end_ && !fill(ahead + 1))
            return -1;
        return static_cast<unsigned char>(buffer_[pos_ + ahead]);
    }
    int get()
    {
        int b = peek();
        pos_ += b >= 0;
        return b;
    }
    /* Up to `most` bytes from the next one on, as many as lie together in
     * the buffer (at least one unless at the end); skip() passes them. */
    std::string_view window(size_t most)
    {
        if (pos_ >= end_ && !fill(1))
            return {};
        size_t n = end_ - pos_ < most ? end_ - pos_ : most;
        return std::string_view(buffer_ + pos_, n);
    }
    void skip(size_t n) { pos_ += n; }
    /* The offset of the next byte. */
    uint64_t offset() const { return base_ + pos_; }
    bool failed() const { return failed_; }

    /* True when the byte just passed is a 0x1A that is the file's last
     * byte, which is not text. */
    bool passedFinalCtrlZ() const { return pos_ > 0 && offset() == size_ && buffer_[pos_ - 1] == 0x1A; }
    /* True at the end of the file and on a 0x1A that is its last byte. */
    bool atTextEnd()
    {
        int b = peek();
        return b < 0 || (b == 0x1A && offset() + 1 == size_);
    }
    /* Takes the line end that is next (LF, or CR then LF), if one is. */
    LineEnd takeLineEnd();

private:
    bool fill(size_t need);

    Input &in_;
    uint64_t size_;
    uint64_t base_ = 0;  // the offset of buffer_[0]
    size_t pos_ = 0, end_ = 0;
    bool ended_ = false, failed_ = false;
    char buffer_[65536];
};

}  // namespace rtqls

#endif
