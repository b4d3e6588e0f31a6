/*
 * The trailing white-space rule of a record written as a line: HT, LF, VT,
 * FF, CR and the record's space byte (0x20, or 0x40 for EBCDIC data, where
 * 0x20 still counts) are dropped from its end. Its one definition, used by
 * the handler's WRITE and by the bridge that measures what a WRITE will
 * send. Header-only, so that WRITE inlines it.
 */
#ifndef RTQ_WHITE_SPACE_H
#define RTQ_WHITE_SPACE_H

#include <cstddef>
#include <cstdint>

#include "stream/bytes16.h"

namespace rtq {
std::size_t keptLength(const unsigned char *record, std::size_t length, unsigned char space) noexcept;
}

namespace rtq {

namespace whitespace {
// HT, LF, VT, FF, CR and the space 0x20, as bits of one word.
constexpr uint64_t kBelow0x21 = (1ull << 0x09) | (1ull << 0x0A) | (1ull << 0x0B) | (1ull << 0x0C) | (1ull << 0x0D) |
                                (1ull << 0x20);

inline bool isTrailing(unsigned char byte, unsigned char space) noexcept
{
    if (byte > 0x20)
        return byte == space;
    return ((kBelow0x21 >> byte) & 1) != 0;
}
}  // namespace whitespace

/*
 * Records are mostly padded with long runs of the space byte, so whole runs
 * of sixteen of it are dropped first; the first run of sixteen that is not
 * all spaces tells where its last other byte lies, and the byte test
 * finishes from there (that byte may still be white space of another kind).
 */
inline __attribute__((always_inline)) std::size_t keptLength(const unsigned char *record, std::size_t length,
                                                             unsigned char space) noexcept
{
    using namespace bytes16;
    while (length >= kLanes) {
        const uint32_t other = otherLanes(equalLanes(record + length - kLanes, space));
        if (other != 0) {
            length -= lanesAfterLast(other);
            break;
        }
        length -= kLanes;
    }
    while (length > 0 && whitespace::isTrailing(record[length - 1], space))
        --length;
    return length;
}

}  // namespace rtq

#endif
