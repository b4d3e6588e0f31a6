/*
 * Random sequences of the four verbs through the handler, issued the way a
 * host issues them (READ only on a file open for input, and so on): every
 * status must be one the verb can give, every CLOSE must leave on disk what
 * the line format says the WRITEs put there, and every READ must deliver the
 * next record of the file as it stands.
 *
 * Input: a byte of record length, then operations. Each operation is a
 * byte (low 3 bits the verb, the rest its details) and, for a WRITE, a
 * length byte and the record's bytes.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/handler_host.h"

namespace {

enum Op { OpenOutput, OpenExtend, OpenInput, WritePlain, WriteLines, WritePage, Read, Close };

struct Cursor {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fuzzhost;
    using fuzzsupport::getFile;
    if (size < 2)
        return 0;
    Cursor in{data, size};
    const uint32_t max = in.next() % 24;
    const std::string path = fuzzsupport::scratchDir() + "/session.txt";
    ::unlink(path.c_str());

    const Counts before = counts();
    size_t closes = 0;
    {
        HostFile file(path, max, false);
        uint16_t openMode = 0;     // 0: closed
        bool exists = false;
        bool owed = false;
        std::string disk;          // the file as the format says it is
        std::string reading;       // delivered bytes of an input file
        size_t readPos = 0;
        bool atEnd = false;

        for (int ops = 0; in.more() && ops < 200; ++ops) {
            const uint8_t op = in.next();
            switch (op & 7) {
            case OpenOutput:
            case OpenExtend:
            case OpenInput: {
                if (openMode != 0)
                    break;
                const uint16_t mode = (op & 7) == OpenOutput ? RTQ_MODE_OUTPUT
                                      : (op & 7) == OpenExtend ? RTQ_MODE_EXTEND
                                                               : RTQ_MODE_INPUT;
                const int status = file.open(mode);
                if (mode != RTQ_MODE_OUTPUT && !exists) {
                    FUZZ_CHECK(status == 35, "OPEN of a missing file: %d", status);
                    break;
                }
                FUZZ_CHECK(status == 0, "OPEN %x: %d", mode, status);
                openMode = mode;
                owed = false;
                if (mode == RTQ_MODE_OUTPUT)
                    disk.clear();
                else if (mode == RTQ_MODE_EXTEND && !disk.empty() && disk.back() == '\x1A')
                    disk.pop_back();
                exists = true;
                reading = formatmodel::delivered(disk, true);
                readPos = 0;
                atEnd = false;
                break;
            }
            case WritePlain:
            case WriteLines:
            case WritePage: {
                const size_t length = in.next() % 32;
                std::string record;
                for (size_t i = 0; i < length; ++i)
                    record += static_cast<char>(in.next());
                if (openMode != RTQ_MODE_OUTPUT && openMode != RTQ_MODE_EXTEND)
                    break;
                const uint8_t flags = (op & 7) == WritePlain ? 0
                                      : (op & 7) == WriteLines ? RTQ_ADVANCE_PHRASE
                                                               : RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE;
                const uint32_t lines = (op >> 3) % 5;
                const int status = file.write(record, flags, lines);
                if (length > max) {
                    FUZZ_CHECK(status == 44, "WRITE of %zu > %u: %d", length, max, status);
                    break;
                }
                FUZZ_CHECK(status == 0, "WRITE: %d", status);
                disk += writtenBytes(record, flags, lines, owed, false);
                owed = true;
                break;
            }
            case Read: {
                if (openMode != RTQ_MODE_INPUT)
                    break;
                const size_t at = readPos;
                const ExpectedRead e = nextRead(reading, readPos, max);
                const int want = e.status == 10 && atEnd ? 46 : e.status;
                const int status = file.read();
                FUZZ_CHECK(status == want, "READ at %zu: %d, want %d", at, status, want);
                if (want == 46)
                    break;
                FUZZ_CHECK(file.fcb.readLength == e.readLength, "READ at %zu: length %u, want %u", at,
                           file.fcb.readLength, e.readLength);
                FUZZ_CHECK(memcmp(file.area(), e.bytes.data(), e.bytes.size()) == 0, "READ at %zu: bytes", at);
                for (uint32_t b = static_cast<uint32_t>(e.bytes.size()); b < e.spacesUpTo; ++b)
                    FUZZ_CHECK(file.area()[b] == ' ', "READ at %zu: byte %u", at, b);
                atEnd = atEnd || e.status == 10;
                break;
            }
            case Close: {
                if (openMode == 0)
                    break;
                if (op & 8) {
                    FUZZ_CHECK(file.close(true) == 7, "CLOSE REEL: %d", file.fcb.statusCode);
                    break;
                }
                const int status = file.close(false);
                ++closes;
                FUZZ_CHECK(status == 0, "CLOSE: %d", status);
                FUZZ_CHECK(file.fcb.stream == nullptr, "the stream outlives CLOSE");
                if (openMode != RTQ_MODE_INPUT && owed)
                    disk += "\r\n";
                const std::string actual = getFile(path);
                FUZZ_CHECK(actual == disk, "after CLOSE the file has %zu bytes, the format says %zu",
                           actual.size(), disk.size());
                openMode = 0;
                break;
            }
            }
        }
        if (openMode != 0) {
            FUZZ_CHECK(file.close(false) == 0, "final CLOSE: %d", file.fcb.statusCode);
            ++closes;
        }
    }
    FUZZ_CHECK(counts().genericClose - before.genericClose == closes, "generic closes");
    FUZZ_CHECK(counts().debugMsg == before.debugMsg, "abnormal end");
    return 0;
}
