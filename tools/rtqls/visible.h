/*
 * Making the bytes of a file or a record readable on a terminal: the line
 * and page controls and the other non-printable bytes spelled out, and a
 * file shown a line per LF, with or without its bytes in hex, as it is read.
 */
#ifndef RTQLS_VISIBLE_H
#define RTQLS_VISIBLE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "io.h"

namespace rtqls {

/* Printable ASCII stays, except '<' (which opens every escape); CR, LF, FF,
 * 0x1A and NUL become <CR>, <LF>, <FF>, <SUB>, <NUL>; every other byte <xHH>. */
std::string visible(std::string_view bytes);

/* A record between double quotes, a quote inside it doubled as in a COBOL
 * literal, everything else as visible() spells it. */
std::string quotedRecord(std::string_view bytes);

/* What showFile() got through. */
struct Shown {
    uint64_t bytes = 0;       // read from the input and shown
    bool readFailed = false;  // the input's error() says why
};

/*
 * Reads in to its end (or limit bytes) and shows it a line per LF: each line
 * keeps its <LF>, bytes after the last LF make a line of their own, each line
 * is prefixed by indent and, with hex, by its bytes in hexadecimal. Memory
 * stays bounded whatever the input: with hex, a line longer than 64 KiB is
 * shown in pieces of 64 KiB, each on a line of its own. Stops when out fails.
 */
Shown showFile(Input &in, Output &out, bool hex, std::string_view indent, uint64_t limit = UINT64_MAX);

}  // namespace rtqls

#endif
