/*
 * Reference models of the line format for the tests and fuzz targets: what
 * text mode puts on disk, what a reader is handed, what each READ of those
 * bytes gives, and what each WRITE adds to a file. They are the independent side the stream layer and the
 * handler are checked against, so they are written plainly, byte by byte,
 * and never call the code they check. Header only, with no test framework,
 * so the fuzz targets can use them too.
 */
#ifndef RTQ_FORMAT_MODEL_H
#define RTQ_FORMAT_MODEL_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "host/rtq_records.h"

namespace formatmodel {

// Text mode on the way to disk: each LF becomes CR LF, nothing else changes.
inline std::string encodeText(const std::string &handed)
{
    std::string out;
    out.reserve(handed.size() + handed.size() / 16);
    for (const char c : handed) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The bytes a reader is handed: on a disk file a final Ctrl-Z is not there;
// elsewhere nothing from the first Ctrl-Z on is; then every CR directly
// before an LF goes. Every other byte, NUL included, is delivered.
inline std::string delivered(const std::string &raw, bool disk)
{
    size_t n = raw.size();
    if (disk) {
        if (n > 0 && raw[n - 1] == '\x1a')
            --n;
    } else {
        for (size_t i = 0; i < n; ++i) {
            if (raw[i] == '\x1a') {
                n = i;
                break;
            }
        }
    }
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (raw[i] == '\r' && i + 1 < n && raw[i + 1] == '\n')
            continue;
        out += raw[i];
    }
    return out;
}

// One READ as the format promises it for record length `max`.
struct ExpectedRead {
    int status;
    uint32_t readLength;
    std::string bytes;      // the first bytes of the record area
    uint32_t spacesUpTo;    // then the space byte up to here (exclusive)
};

// The READ that takes its record from delivered bytes `in` at `pos`, and
// moves `pos` past it; at the end of `in`, the end-of-file answer.
inline ExpectedRead nextRead(const std::string &in, size_t &pos, uint32_t max)
{
    size_t take = 0;
    while (take < static_cast<size_t>(max) + 1 && pos + take < in.size()) {
        ++take;
        if (in[pos + take - 1] == '\n')
            break;
    }
    if (take == 0)
        return {10, 0, std::string(1, '\0'), 0};
    std::string line = in.substr(pos, take);
    pos += take;
    if (line.back() == '\n' || line.size() < max) {
        if (line.back() == '\n')
            line.pop_back();
        return {0, static_cast<uint32_t>(line.size()), line, max};
    }
    if (line.size() == max)
        return {0, max, line, 0};
    return {0, max + 1, line + std::string(1, '\0'), 0};
}

// Every READ of delivered bytes `in`, the final end-of-file answer included.
inline std::vector<ExpectedRead> expectedReads(const std::string &in, uint32_t max)
{
    std::vector<ExpectedRead> out;
    size_t pos = 0;
    do
        out.push_back(nextRead(in, pos, max));
    while (out.back().status == 0);
    return out;
}

// The bytes on disk that one WRITE adds: its line control by the ADVANCING
// fields and `owed` (the previous record's line end), then the record with
// its trailing white space dropped (0x40 too under ebcdicData), in text mode.
inline std::string writtenBytes(const std::string &record, uint8_t flags, uint32_t count, bool owed,
                                bool ebcdicData)
{
    std::string out;
    if (!(flags & RTQ_ADVANCE_PHRASE)) {
        if (owed)
            out += "\r\n";
    } else if (flags & RTQ_ADVANCE_PAGE) {
        out += owed ? "\r\f" : "\f";
    } else if (count == 0) {
        if (owed)
            out += "\r";
    } else if (count == 1) {
        out += "\r\n";
    } else {
        if (owed)
            out += "\r\n";
        out += std::string(count - 1, '\n');   // binary: bare LFs
    }
    size_t n = record.size();
    auto white = [&](unsigned char c) {
        return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20 || (ebcdicData && c == 0x40);
    };
    while (n > 0 && white(static_cast<unsigned char>(record[n - 1])))
        --n;
    return out + encodeText(record.substr(0, n));
}

} // namespace formatmodel

#endif
