/*
 * The reader of standard input's lines: the way of a line that is split
 * between pieces, ends at the end of the input, or is too long.
 */
#include "lines.h"

namespace rtqls {

LineReader::LineReader(uint32_t longest) : longest_(longest), piece_(std::make_unique<char[]>(pieceSize)) {}

bool LineReader::fill()
{
    ssize_t got = in_.read(piece_.get(), pieceSize);
    if (got < 0)
        return false;
    begin_ = 0;
    end_ = size_t(got);
    ended_ = got == 0;
    return true;
}

LineReader::Kind LineReader::nextAcrossPieces(char *to, uint32_t &length)
{
    size_t have = 0;
    lineBytes_ = 0;
    for (;;) {
        if (begin_ == end_) {
            if (!ended_ && !fill())
                return Failed;
            if (ended_) {
                length = static_cast<uint32_t>(have);
                return lineBytes_ > 0 ? Record : End;
            }
        }
        const char *at = piece_.get() + begin_;
        const size_t rest = end_ - begin_;
        const void *lf = std::memchr(at, '\n', rest);
        const size_t take = lf == nullptr ? rest : static_cast<size_t>(static_cast<const char *>(lf) - at);
        const size_t kept = take < size_t(longest_) + 1 - have ? take : size_t(longest_) + 1 - have;
        std::memcpy(to + have, at, kept);
        have += kept;
        lineBytes_ += take;
        begin_ += take;
        length = static_cast<uint32_t>(have);
        if (have > longest_) {
            // The rest of the line is never read.
            lengthKnown_ = lf != nullptr;
            return TooLong;
        }
        if (lf != nullptr) {
            ++begin_;
            return Record;
        }
    }
}

}  // namespace rtqls
