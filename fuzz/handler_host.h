/*
 * What the handler-level fuzz targets share: a minimal host (the four
 * services, counted), the records of one file with a record area that is a
 * heap block of exactly maxRecordLength + 2 bytes.
 */
#ifndef FUZZ_HANDLER_HOST_H
#define FUZZ_HANDLER_HOST_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "host/rtq_records.h"
#include "tests/support/format_model.h"

namespace fuzzhost {

struct Counts {
    size_t useProc = 0;
    size_t genericClose = 0;
    size_t debugMsg = 0;
};
Counts &counts();

/* The host records of one file, _IO_Init already called. */
class HostFile {
public:
    HostFile(const std::string &path, uint32_t maxRecordLength, bool ebcdicData);
    ~HostFile();
    HostFile(const HostFile &) = delete;
    HostFile &operator=(const HostFile &) = delete;

    int open(uint16_t mode);
    int write(const std::string &record, uint8_t advanceFlags, uint32_t advanceCount);
    int read();
    int close(bool reelOrUnit);

    FileControlBlock fcb{};
    FileDescription fd{};
    ProgramInfo info{};
    ProgramContext ctx{};
    FileDescription *table[1]{};
    char *area = nullptr;            // maxRecordLength + 2 bytes, its own heap block
    unsigned char item[8]{};
    char *itemBase = nullptr;
    std::string path;
};

/* The models of READ and WRITE are the tests' own. */
using formatmodel::ExpectedRead;
using formatmodel::nextRead;
using formatmodel::writtenBytes;

} // namespace fuzzhost

#endif
