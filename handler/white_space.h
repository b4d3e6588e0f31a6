/*
 * The white space a WRITE drops from the end of a record: horizontal tab,
 * line feed, vertical tab, form feed, carriage return and the program's
 * space byte. One definition, for every caller that must know the length a
 * record keeps before the handler has written it.
 */
#ifndef RTQ_HANDLER_WHITE_SPACE_H
#define RTQ_HANDLER_WHITE_SPACE_H

#include <cstddef>

namespace rtq {

/* The length of record once its trailing white space is dropped. */
inline std::size_t keptLength(const unsigned char *record, std::size_t length, unsigned char space) noexcept
{
    while (length > 0) {
        const unsigned char c = record[length - 1];
        if (c != space && (c < '\t' || c > '\r'))
            break;
        --length;
    }
    return length;
}

}  // namespace rtq

#endif
