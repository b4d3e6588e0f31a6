/*
 * READ through the handler on random file contents with a random record
 * length: every READ must give the record the line format promises, the
 * space byte of the program, and never a byte past the record area.
 *
 * Input: two bytes of record length, a flags byte (bit 0: EBCDIC data),
 * then the file's contents.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/handler_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fuzzhost;
    if (size < 3)
        return 0;
    // Mostly short records, where the edge cases are; now and then long ones.
    const uint32_t max = (data[1] & 0x80) ? data[0] % 16 : ((data[1] & 0x3F) << 8 | data[0]);
    const bool ebcdic = data[2] & 1;
    const char space = ebcdic ? 0x40 : 0x20;
    const std::string raw(reinterpret_cast<const char *>(data + 3), size - 3);
    const std::string path = fuzzsupport::scratchDir() + "/read.txt";
    fuzzsupport::writeFile(path, raw);

    const Counts before = counts();
    {
        HostFile file(path, max, ebcdic);
        FUZZ_CHECK(file.open(RTQ_MODE_INPUT) == 0, "open %d", file.fcb.statusCode);
        const std::string in = formatmodel::delivered(raw, true);
        size_t pos = 0;
        size_t reports = 0;
        for (size_t i = 0;; ++i) {
            const ExpectedRead e = nextRead(in, pos, max);
            const int status = file.read();
            FUZZ_CHECK(status == e.status, "READ %zu: status %d, want %d", i, status, e.status);
            FUZZ_CHECK(file.fcb.readLength == e.readLength, "READ %zu: length %u, want %u", i,
                       file.fcb.readLength, e.readLength);
            FUZZ_CHECK(memcmp(file.area(), e.bytes.data(), e.bytes.size()) == 0, "READ %zu: bytes differ", i);
            for (uint32_t b = static_cast<uint32_t>(e.bytes.size()); b < e.spacesUpTo; ++b)
                FUZZ_CHECK(file.area()[b] == space, "READ %zu: byte %u is not a space", i, b);
            if (status != 0) {
                ++reports;
                break;
            }
        }
        FUZZ_CHECK(file.read() == 46, "past the end: %d", file.fcb.statusCode);
        ++reports;
        FUZZ_CHECK(counts().useProc - before.useProc == reports, "declaratives %zu, want %zu",
                   counts().useProc - before.useProc, reports);
        FUZZ_CHECK(file.close(false) == 0, "close %d", file.fcb.statusCode);
        FUZZ_CHECK(file.fcb.stream == nullptr, "the stream outlives CLOSE");
    }
    FUZZ_CHECK(counts().genericClose == before.genericClose + 1, "generic close");
    FUZZ_CHECK(counts().debugMsg == before.debugMsg, "abnormal end");
    return 0;
}
