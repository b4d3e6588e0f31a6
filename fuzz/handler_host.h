/*
 * What the handler-level fuzz targets share: a minimal host (the four
 * services, counted) and the records of one file.
 */
#ifndef FUZZ_HANDLER_HOST_H
#define FUZZ_HANDLER_HOST_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "host/rtq_records.h"
#include "tests/support/format_model.h"
#include "tests/support/host_records.h"

namespace fuzzhost {

struct Counts {
    size_t useProc = 0;
    size_t genericClose = 0;
    size_t debugMsg = 0;
};
Counts &counts();

/*
 * The host records of one file (the tests' own layout), with _IO_Init's
 * routine planted, each verb answering its statusCode.
 */
class HostFile : public testhost::HostRecords {
public:
    HostFile(const std::string &path, uint32_t maxRecordLength, bool ebcdicData);

    int open(uint16_t mode);
    int write(const std::string &record, uint8_t advanceFlags, uint32_t advanceCount);
    int read();
    int close(bool reelOrUnit);

    /* The record area. */
    char *area() { return recordArea.data(); }
};

/* The models of READ and WRITE are the tests' own. */
using formatmodel::ExpectedRead;
using formatmodel::nextRead;
using formatmodel::writtenBytes;

} // namespace fuzzhost

#endif
