/*
 * CLOSE through the loaded handler: the ordinary close and CLOSE REEL/UNIT
 * on real files, a close that finds no stream, a close whose writing out
 * fails at the file size limit, and what each leaves in the host's records.
 */
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_snapshot.h"
#include "test_host.h"
#include "test_process.h"

using namespace testhost;

namespace {

// Short aliases for the header's open modes, so each case in the tables below fits on one line.
constexpr uint16_t kInput = RTQ_MODE_INPUT, kOutput = RTQ_MODE_OUTPUT, kIO = RTQ_MODE_IO,
                   kExtend = RTQ_MODE_EXTEND;

using testprocess::openDescriptorCount;

// The ordinary close of a file the handler opened: the owed line end, the
// stream closed and forgotten, the host's close processing called once.
struct CloseCase {
    const char *label;
    const char *initial;  // nullptr: absent before the OPEN
    bool optional;
    uint16_t mode;
    std::vector<std::string> records;
    uint8_t lineStateBeforeClose;  // 0: as the WRITEs left it
    // The exact bytes the file must hold after the close, compared as hex so a stray CR or a
    // missing LF shows.
    const char *diskAfter;
    // The stateFlags the close must leave: an absent OPTIONAL file keeps RTQ_STATE_OPTIONAL_ABSENT
    // through the close, and every other case ends at 0.
    uint32_t flagsAfter;
};
void PrintTo(const CloseCase &c, std::ostream *os) { *os << c.label; }

// In output_record_of_spaces the record of three spaces loses its trailing spaces, so only its
// line end reaches the disk: AB CR LF, then CR LF. The last two cases force an owed line end on
// files that were not written to and expect the disk unchanged.
const CloseCase kCloseCases[] = {
    {"output_two_records", nullptr, false, kOutput, {"AB", "CD"}, 0, "AB\r\nCD\r\n", 0},
    {"output_no_record", "old", false, kOutput, {}, 0, "", 0},
    {"output_record_of_spaces", nullptr, false, kOutput, {"AB", "   "}, 0, "AB\r\n\r\n", 0},
    {"extend_one_record", "AB\r\n", false, kExtend, {"CD"}, 0, "AB\r\nCD\r\n", 0},
    {"extend_absent_optional", nullptr, true, kExtend, {"AB"}, 0, "AB\r\n", RTQ_STATE_OPTIONAL_ABSENT},
    {"input_owed_state_writes_nothing", "AB\r\n", false, kInput, {}, RTQ_LINE_END_OWED, "AB\r\n", 0},
    {"io_absent_optional_writes_nothing", nullptr, true, kIO, {}, RTQ_LINE_END_OWED, "",
     RTQ_STATE_OPTIONAL_ABSENT},
};

class CloseTable : public ::testing::TestWithParam<CloseCase> {
protected:
    // Each case starts with an empty journal, so calls left over from an earlier case cannot be
    // counted.
    void SetUp() override { journal().reset(); }
};

TEST_P(CloseTable, EndsTheLineClosesAndHandsOver)
{
    const CloseCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.path("f.dat");
    if (c.initial)
        writeFile(path, c.initial);
    // Counted before the OPEN, so the final check catches a stream the close left open.
    const int descriptorsBefore = openDescriptorCount();

    FileRecords r(path, 10);
    r.setOptional(c.optional);
    r.init();
    r.open(c.mode);
    ASSERT_NE(r.fcb.stream, nullptr);
    for (const std::string &rec : c.records)
        r.write(rec);
    // A nonzero value overrides what the WRITEs left, to show that an owed line end on INPUT or
    // absent I-O writes nothing.
    if (c.lineStateBeforeClose)
        r.fcb.lineState = c.lineStateBeforeClose;
    // The journal is cleared again so that only the close's calls to the host are counted.
    journal().reset();
    // The close must leave lineState and advanceCount as they were, even though it writes the owed
    // line end.
    const uint8_t lineState = r.fcb.lineState;
    const uint32_t advanceCount = r.fcb.advanceCount;

    // With no REEL/UNIT option, the ordinary close is chosen.
    r.fcb.requestOptions = 0;
    fillPattern(r, 7);
    const RecordSnapshot before(r);
    // Unlike CLOSE REEL/UNIT, the ordinary close must leave lastOperation alone.
    const uint8_t lastOperation = r.fcb.lastOperation;
    r.fcb.closeRoutine(&r.fcb, &r.ctx);

    EXPECT_EQ(r.fcb.statusCode, 0);
    EXPECT_EQ(r.fcb.currentOperation, RTQ_OP_CLOSE);
    EXPECT_EQ(r.fcb.lastOperation, lastOperation);
    EXPECT_EQ(r.fcb.stream, nullptr);
    EXPECT_EQ(r.fcb.lineState, lineState);
    EXPECT_EQ(r.fcb.advanceCount, advanceCount);
    EXPECT_EQ(r.fcb.stateFlags, c.flagsAfter);
    // Any field outside statusCode, currentOperation and stream that the close touched is named in
    // the returned list, so an empty list is the pass.
    EXPECT_EQ(before.changesOutside(
                  r, {RTQ_FCB_FIELD(statusCode), RTQ_FCB_FIELD(currentOperation), RTQ_FCB_FIELD(stream)}),
              std::vector<std::string>{});
    // The host's close processing runs exactly once, with this FCB and context, a third argument
    // of 0, and statusCode already 0 at that moment.
    ASSERT_EQ(journal().genericClose.size(), 1u);
    EXPECT_EQ(journal().genericClose[0].fcb, &r.fcb);
    EXPECT_EQ(journal().genericClose[0].ctx, &r.ctx);
    EXPECT_EQ(journal().genericClose[0].third, 0);
    EXPECT_EQ(journal().genericClose[0].statusCode, 0);
    EXPECT_TRUE(journal().useProc.empty());
    EXPECT_EQ(hex(readFile(path)), hex(c.diskAfter));
    // Only the descriptor count shows that the stream was closed rather than just forgotten.
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore) << "the file is still open";
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseTable, ::testing::ValuesIn(kCloseCases),
                         [](const auto &info) { return std::string(info.param.label); });

// CLOSE REEL/UNIT answers 07 in the item and changes nothing else: the file
// stays open with its line end still owed, and the next WRITE goes on.
struct ReelCase {
    const char *label;
    Encoding encoding;
    // With no status item, the item must stay as it was and only statusCode carries the 07.
    bool noItem;
    // The 07 as the item holds it in the case's encoding.
    std::string item;
};
void PrintTo(const ReelCase &c, std::ostream *os) { *os << c.label; }

// The national item needs an explicit length of 4 because its bytes contain NULs, which would end
// a plain string literal early.
const ReelCase kReelCases[] = {
    {"ascii", Encoding::Ascii, false, "\x30\x37"},
    {"ebcdic", Encoding::Ebcdic, false, "\xF0\xF7"},
    {"national", Encoding::National, false, std::string("\x30\x00\x37\x00", 4)},
    {"no_status_item", Encoding::Ascii, true, ""},
};

class CloseReelUnit : public ::testing::TestWithParam<ReelCase> {
protected:
    void SetUp() override { journal().reset(); }
};

TEST_P(CloseReelUnit, AnswersSevenAndTheFileGoesOn)
{
    const ReelCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.path("f.dat");
    FileRecords r(path, 10);
    r.setEncoding(c.encoding);
    if (c.noItem)
        r.setNoStatusItem();
    r.init();
    r.open(kOutput);
    r.fd.flushFlags = RTQ_FLUSH_ON_LENGTH;  // AB reaches the disk at once
    r.fd.flushLength = 2;
    r.write("AB");
    ASSERT_EQ(r.fcb.statusCode, 0);
    ASSERT_EQ(hex(readFile(path)), hex("AB"));
    // The same stream must survive REEL/UNIT, so it is kept for comparison.
    void *const stream = r.fcb.stream;
    journal().reset();

    r.fcb.requestOptions = RTQ_OPTION_REEL_OR_UNIT;
    fillPattern(r, 9);
    const RecordSnapshot before(r);
    const std::string itemBefore = r.statusItem();
    r.fcb.closeRoutine(&r.fcb, &r.ctx);

    EXPECT_EQ(r.fcb.statusCode, 7);
    EXPECT_EQ(r.fcb.currentOperation, RTQ_OP_CLOSE);
    EXPECT_EQ(r.fcb.lastOperation, RTQ_OP_CLOSE);
    EXPECT_EQ(r.fcb.stream, stream);
    EXPECT_EQ(r.fcb.lineState, RTQ_LINE_END_OWED);
    EXPECT_EQ(hex(r.statusItem()), hex(c.noItem ? itemBefore : c.item));
    // lastOperation is allowed to change here, unlike in the ordinary close.
    EXPECT_EQ(before.changesOutside(r,
                                    {RTQ_FCB_FIELD(statusCode), RTQ_FCB_FIELD(currentOperation),
                                     RTQ_FCB_FIELD(lastOperation)},
                                    false, !c.noItem),
              std::vector<std::string>{});
    EXPECT_TRUE(journal().useProc.empty());
    EXPECT_TRUE(journal().genericClose.empty());
    // The owed line end must not be written by REEL/UNIT; the file still holds only the flushed
    // AB.
    EXPECT_EQ(hex(readFile(path)), hex("AB")) << "REEL/UNIT wrote to the file";

    // The line end still owed after AB goes out before CD, and the real close adds the one owed
    // after CD: AB CR LF CD CR LF.
    r.write("CD");
    EXPECT_EQ(r.fcb.statusCode, 0);
    r.close();
    EXPECT_EQ(r.fcb.statusCode, 0);
    EXPECT_EQ(hex(readFile(path)), hex("AB\r\nCD\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseReelUnit, ::testing::ValuesIn(kReelCases),
                         [](const auto &info) { return std::string(info.param.label); });

// A close that finds no stream closes nothing and says so, except for the
// absent OPTIONAL INPUT file, which never had one.
TEST(CloseWithoutStream, ReportsThirtyAndStillHandsOver)
{
    static char hostStreamCell[16];  // what a stale stream field points at
    struct Case {
        const char *label;
        bool closeTwice;          // closed once before: the field is null
        bool absentOptionalInput; // reopened INPUT while the file is gone
        // The status the close must report, checked both in the FCB and at the host's close
        // processing.
        int status;
    };
    const Case cases[] = {
        {"second_close_of_output", true, false, 30},
        {"absent_optional_input_after_earlier_open", false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir.path("f.dat");
        FileRecords r(path, 10);
        r.setOptional(true);
        r.init();
        // A first OPEN, WRITE and CLOSE leaves the stream field null and AB CR LF on disk in both
        // cases.
        r.open(kOutput);
        r.write("AB");
        r.close();
        ASSERT_EQ(r.fcb.stream, nullptr);
        ASSERT_EQ(hex(readFile(path)), hex("AB\r\n"));
        if (c.absentOptionalInput) {
            ASSERT_EQ(unlink(path.c_str()), 0);
            // The flags and status are cleared so that the INPUT OPEN starts from an unopened
            // state.
            r.fcb.stateFlags = 0;
            r.fcb.statusCode = 0;
            r.open(kInput);
            // Status 5 is the OPEN of an absent OPTIONAL INPUT file, which gets no stream.
            ASSERT_EQ(r.fcb.statusCode, 5);
            // The field still holds something that is no stream of this
            // opening; the close must not go near it.
            r.fcb.stream = hostStreamCell;
        }
        journal().reset();
        // The host's close processing must still run once, whether the close reports 30 or 0.
        r.close();
        EXPECT_EQ(r.fcb.statusCode, c.status);
        ASSERT_EQ(journal().genericClose.size(), 1u);
        EXPECT_EQ(journal().genericClose[0].statusCode, c.status);
        EXPECT_TRUE(journal().useProc.empty());
        if (c.absentOptionalInput) {
            // The close must not create the absent file.
            EXPECT_FALSE(hasEntry(path));
        } else {
            EXPECT_EQ(hex(readFile(path)), hex("AB\r\n"));
        }
    }
}

// Writing out the buffer at CLOSE runs into the file size limit: the close
// fails with 30 and the host's close processing still runs.
struct LimitCase {
    const char *label;
    std::vector<std::string> records;
    // With a flush length of 2, AB is on disk before the close, so only the owed CR LF is left to
    // write out.
    bool flushEachRecord;
    // The RLIMIT_FSIZE value in bytes, set only after the WRITEs so that just the close's
    // write-out meets it.
    rlim_t limit;
};
void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.label; }

// In the first case 4 bytes are allowed while AB CR LF and more are buffered; in the second, AB
// already fills the 2-byte limit, so the owed line end cannot be written.
const LimitCase kLimitCases[] = {
    {"records_beyond_the_limit", {"ABCDEFGH", "IJKLMNOP"}, false, 4},
    {"only_the_owed_line_end", {"AB"}, true, 2},
};

// Everything the child observes, as plain values returned through inChild.
struct LimitOutcome {
    uint16_t status;
    size_t genericCloses;
    uint16_t statusAtGenericClose;
    int third;
    size_t useProcs;
    bool streamNull;
    bool itemUntouched;
};

class CloseFails : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CloseFails, AtTheFileSizeLimit)
{
    const LimitCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.path("f.dat");
    std::string trouble;
    // The file size limit holds for the whole process, so it is set in a child and does not reach
    // later tests.
    LimitOutcome out = testprocess::inChild<LimitOutcome>([&] {
        // With SIGXFSZ ignored, writing past the limit fails with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        journal().reset();
        FileRecords r(path, 10);
        r.init();
        r.open(kOutput);
        if (c.flushEachRecord) {
            r.fd.flushFlags = RTQ_FLUSH_ON_LENGTH;
            r.fd.flushLength = 2;
        }
        for (const std::string &rec : c.records)
            r.write(rec);
        struct rlimit lim = {c.limit, c.limit};
        setrlimit(RLIMIT_FSIZE, &lim);
        const std::string itemBefore(reinterpret_cast<const char *>(r.item), sizeof r.item);
        journal().reset();
        r.close();
        LimitOutcome o{};
        o.status = r.fcb.statusCode;
        o.genericCloses = journal().genericClose.size();
        o.statusAtGenericClose = o.genericCloses ? journal().genericClose[0].statusCode : 0;
        // A third argument of -1 marks that no call to the host's close processing was seen.
        o.third = o.genericCloses ? journal().genericClose[0].third : -1;
        o.useProcs = journal().useProc.size();
        o.streamNull = r.fcb.stream == nullptr;
        o.itemUntouched = itemBefore == std::string(reinterpret_cast<const char *>(r.item), sizeof r.item);
        return o;
    }, trouble);
    // trouble must stay empty before the outcome is trusted.
    ASSERT_EQ(trouble, "");
    EXPECT_EQ(out.status, 30);
    EXPECT_EQ(out.genericCloses, 1u);
    EXPECT_EQ(out.statusAtGenericClose, 30);
    EXPECT_EQ(out.third, 0);
    EXPECT_EQ(out.useProcs, 0u);
    EXPECT_TRUE(out.streamNull);
    EXPECT_TRUE(out.itemUntouched);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Whatever was written, the file never grew past the limit.
    EXPECT_LE(static_cast<rlim_t>(st.st_size), c.limit);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseFails, ::testing::ValuesIn(kLimitCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
