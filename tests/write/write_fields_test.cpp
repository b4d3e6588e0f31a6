/*
 * WRITE and the host's records: the bytes a WRITE may change, and record
 * length limits compared as unsigned values when their top bit is set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "record_snapshot.h"
#include "test_host.h"

using namespace testhost;

namespace {

constexpr uint8_t kPhrase = RTQ_ADVANCE_PHRASE;
constexpr uint8_t kPage = RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE;

/* One WRITE, set up by the host before the records get the pattern. */
struct PatternCase {
    const char *name;
    std::string record;
    uint8_t advanceFlags;
    uint32_t advanceCount;
    uint32_t minLength;
    uint16_t status;
};

void PrintTo(const PatternCase &c, std::ostream *os) { *os << c.name; }

class WritePattern : public ::testing::TestWithParam<PatternCase> {};

// A WRITE changes its five fields and the FILE STATUS item; the record area,
// the description, the program's records and every other byte stay.
TEST_P(WritePattern, WritesOnlyItsFields)
{
    const PatternCase &c = GetParam();
    journal().reset();
    TempDir dir;
    // Maximum record length 10 and the case's minimum, so an 11-byte record is over and a 1-byte
    // record under a minimum of 2; both end in status 44.
    FileRecords r(dir.path("out.txt"), 10, c.minLength);
    // In National encoding the status item is four bytes, each digit followed by a NUL, as checked
    // below.
    r.setEncoding(Encoding::National);
    r.init();
    r.open(RTQ_MODE_OUTPUT);
    // An earlier record, so the tested WRITE starts from the state a prior WRITE leaves.
    r.write("AB");
    ASSERT_EQ(r.fcb.statusCode, 0);

    r.fcb.writeLength = static_cast<uint32_t>(c.record.size());
    r.fcb.advanceFlags = c.advanceFlags;
    r.fcb.advanceCount = c.advanceCount;
    fillPattern(r, 7);
    // Copied after the pattern: the record's bytes sit at the front of the area and the pattern
    // stays in the rest.
    memcpy(r.recordArea.data(), c.record.data(), c.record.size());
    // Taken after all setup, so only what the WRITE itself changes is compared.
    const RecordSnapshot before(r);
    // The stream and state flags must come out identical, even when the WRITE is refused with 44.
    void *const stream = r.fcb.stream;
    const uint32_t stateFlags = r.fcb.stateFlags;

    r.fcb.writeRoutine(&r.fcb, &r.ctx);

    EXPECT_EQ(r.fcb.statusCode, c.status);
    EXPECT_EQ(r.fcb.currentOperation, RTQ_OP_WRITE);
    EXPECT_EQ(r.fcb.lastOperation, RTQ_OP_WRITE);
    // The advance count goes back to 1 whatever the case set, 0 and 9 included.
    EXPECT_EQ(r.fcb.advanceCount, 1u);
    EXPECT_EQ(r.fcb.lineState, RTQ_LINE_END_OWED);
    EXPECT_EQ(r.fcb.stream, stream);
    EXPECT_EQ(r.fcb.stateFlags, stateFlags);
    EXPECT_EQ(r.statusItem(), (std::string{char('0' + c.status / 10), '\0', char('0' + c.status % 10), '\0'}));
    // An empty list means no byte outside the five named fields changed.
    EXPECT_EQ(before.changesOutside(r,
                                    {RTQ_FCB_FIELD(statusCode), RTQ_FCB_FIELD(currentOperation),
                                     RTQ_FCB_FIELD(lastOperation), RTQ_FCB_FIELD(advanceCount),
                                     RTQ_FCB_FIELD(lineState)},
                                    false, true),
              std::vector<std::string>{});
    r.close();
}

const PatternCase kPatternCases[] = {
    {"NoPhrase", "CD  ", 0, 9, 0, 0},
    {"Page", "CD", kPage, 9, 0, 0},
    {"ZeroLines", "CD", kPhrase, 0, 0, 0},
    {"OneLine", "CD", kPhrase, 1, 0, 0},
    {"ThreeLines", "CD", kPhrase, 3, 0, 0},
    {"BlankRecord", "     ", kPhrase, 2, 0, 0},
    {"AboveMaximum", "ABCDEFGHIJK", kPhrase, 3, 0, 44},
    {"BelowMinimum", "C", 0, 1, 2, 44},
};

INSTANTIATE_TEST_SUITE_P(Cases, WritePattern, ::testing::ValuesIn(kPatternCases),
                         [](const auto &info) { return std::string(info.param.name); });

/* Limits the host may declare beyond 2 GiB: the comparison is unsigned. */
struct LimitCase {
    const char *name;
    uint32_t minLength, maxLength;
    std::string record;
    uint16_t status;
    std::string disk;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class WriteLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(WriteLimits, ComparedUnsigned)
{
    const LimitCase &c = GetParam();
    journal().reset();
    TempDir dir;
    const std::string path = dir.path("out.txt");
    FileRecords r(path, 10);
    r.init();
    r.open(RTQ_MODE_OUTPUT);
    // Set after OPEN, right before the WRITE that checks them.
    r.fd.minRecordLength = c.minLength;
    r.fd.maxRecordLength = c.maxLength;
    r.write(c.record);
    EXPECT_EQ(r.fcb.statusCode, c.status);
    // Each status of 10 or more calls the use procedure once; a success calls it never.
    EXPECT_EQ(journal().useProc.size(), c.status >= 10 ? 1u : 0u);
    r.close();
    // A refused record leaves the file empty, and CLOSE then adds no line end either.
    EXPECT_EQ(hex(readFile(path)), hex(c.disk));
}

// "AB" is 2 bytes: unsigned, 2 ≤ 0x80000000 passes the maximum and 2 < 0x80000000 fails the
// minimum; read as signed, 0x80000000 would be negative and both outcomes would flip.
const LimitCase kLimitCases[] = {
    {"MaximumWithTopBit", 0, 0x80000000u, "AB", 0, "AB\r\n"},
    {"MaximumAllOnes", 0, 0xFFFFFFFFu, "AB", 0, "AB\r\n"},
    {"MinimumWithTopBit", 0x80000000u, 0xFFFFFFFFu, "AB", 44, ""},
    {"MinimumAllOnes", 0xFFFFFFFFu, 0xFFFFFFFFu, "AB", 44, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteLimits, ::testing::ValuesIn(kLimitCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
