/*
 * rtqls convert's work, apart from its command line: OUT written as the
 * handler writes IN's lines, one WRITE per line, under a temporary name
 * beside OUT and renamed to OUT once whole, so that a refused line or a
 * failure leaves no OUT (an existing OUT as it was) and no temporary file.
 */
#ifndef RTQLS_CONVERT_H
#define RTQLS_CONVERT_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rtqls {

/* Why a conversion did not happen; OUT and the directory are as they were. */
struct ConvertFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* The longest line of IN (at least 1), as the record length when none is
 * given. Throws ConvertFailure. */
uint32_t longestLine(const std::string &inName);

/* Throws ConvertFailure, or std::runtime_error when no temporary file can
 * be made beside OUT. */
void convertFile(const std::string &inName, const std::string &outName, uint32_t recordLength, bool toLf);

}  // namespace rtqls

#endif
