/*
 * Making the bytes of a file or a record readable on a terminal: the line
 * and page controls and the other non-printable bytes spelled out, and a
 * file shown a line per LF, with or without its bytes in hex.
 */
#ifndef RTQLS_VISIBLE_H
#define RTQLS_VISIBLE_H

#include <cstdio>
#include <string>
#include <string_view>

namespace rtqls {

/* Printable ASCII stays, except '<' (which opens every escape); CR, LF, FF,
 * 0x1A and NUL become <CR>, <LF>, <FF>, <SUB>, <NUL>; every other byte <xHH>. */
std::string visible(std::string_view bytes);

/* A record between double quotes, a quote inside it doubled as in a COBOL
 * literal, everything else as visible() spells it. */
std::string quotedRecord(std::string_view bytes);

/* The bytes a line per LF (each line keeps its <LF>; bytes after the last LF
 * make a line of their own), each line prefixed by indent and, with hex, by
 * its bytes in hexadecimal. */
void showLines(std::FILE *out, std::string_view bytes, bool hex, std::string_view indent);

}  // namespace rtqls

#endif
