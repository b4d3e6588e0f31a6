/*
 * WRITE on a disk file: which bytes each record and each ADVANCING phrase
 * leave on disk once the file is closed, what every WRITE leaves in the
 * control block and the FILE STATUS item, when the error declarative runs,
 * and how the file reads back line by line.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fault_injector.h"
#include "test_host.h"

using namespace testhost;
using faults::Entry;
using faults::Injector;

namespace {

// The phrase bit alone asks for ADVANCING n LINES and, with the page bit too, for ADVANCING PAGE;
// the page bit without the phrase bit is written as no phrase at all, as
// PageBitWithoutPhraseIsNoPhrase shows.
constexpr uint8_t kPhrase = RTQ_ADVANCE_PHRASE;
constexpr uint8_t kPage = RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE;

/* One WRITE as the host sets it up. */
struct Op {
    std::string record;
    uint8_t advanceFlags = 0;
    // The routine only reads this when the phrase bit is set, and every WRITE, failed or not,
    // leaves the control block's count at 1 again.
    uint32_t advanceCount = 1;
    // The status the WRITE must give: 0 for success, or 44 for a length outside the minimum and
    // maximum in the cases below.
    uint16_t status = 0;
    std::optional<uint32_t> writeLength = std::nullopt; // when not the record's size
};

Op plain(std::string r, uint16_t status = 0) { return {std::move(r), 0, 1, status}; }
Op lines(uint32_t n, std::string r, uint16_t status = 0) { return {std::move(r), kPhrase, n, status}; }
Op page(std::string r) { return {std::move(r), kPage, 1, 0}; }
Op raw(uint8_t flags, uint32_t count, std::string r) { return {std::move(r), flags, count, 0}; }
// Copies no bytes and sets only the length, for lengths like 0xFFFFFFFF that no test string could
// carry.
Op length(uint32_t n, uint16_t status) { return {"", 0, 1, status, n}; }

struct Case {
    const char *name;
    std::vector<Op> ops;
    std::string disk;                    // the file after CLOSE
    // Zero means no minimum. With 3, as in MinimumBoundary, records of 2 and 0 bytes fail with 44,
    // while a record of three spaces passes and then trims to an empty line.
    uint32_t minLength = 0;
    // When set, '@', the byte the case names call the EBCDIC space, is dropped as trailing white
    // space like a space; when clear it is kept as data.
    bool ebcdicData = false;
    // Only exactly RTQ_LINE_END_OWED makes the first WRITE pay a line end first; another value
    // such as 0x41 owes nothing.
    uint8_t lineStateAtOpen = 0;         // as the host left it
    std::optional<std::string> existing = std::nullopt; // given: OPEN EXTEND of this file
    // Longer records fail with 44 and write nothing, and the line end owed before them stays owed.
    uint32_t maxLength = 10;
};

std::string asciiStatus(unsigned s)
{
    // Two ASCII digits, so 44 gives "44" and 0 gives "00"; only right for s below 100.
    return {char('0' + s / 10), char('0' + s % 10)};
}

/* Runs one WRITE with every field check that holds for any WRITE. */
void writeChecked(FileRecords &f, const Op &op, size_t index, Injector &trace)
{
    // Labels each failure with the WRITE's 1-based number and its record in hex.
    SCOPED_TRACE("write #" + std::to_string(index) + " " + hex(op.record));
    memcpy(f.recordArea.data(), op.record.data(), op.record.size());
    // The length the routine sees is the record's size, unless the Op sets one through length().
    const uint32_t wl = op.writeLength.value_or(static_cast<uint32_t>(op.record.size()));
    f.fcb.writeLength = wl;
    f.fcb.advanceFlags = op.advanceFlags;
    f.fcb.advanceCount = op.advanceCount;
    // Snapshots for the checks below: the area and length must come back unchanged, a failed WRITE
    // must keep the old line state, and the declarative must see the operation before this one.
    const std::vector<char> areaBefore = f.recordArea;
    const uint8_t lineStateBefore = f.fcb.lineState;
    const uint8_t lastOpBefore = f.fcb.lastOperation;
    const size_t useProcBefore = journal().useProc.size();

    // Starts the trace here so the counts of platform calls below begin at this WRITE.
    trace.watch();
    f.fcb.writeRoutine(&f.fcb, &f.ctx);

    // Both the binary code and the two-digit FILE STATUS item carry the status, and the routine
    // records WRITE as both the current and the last operation.
    EXPECT_EQ(f.fcb.statusCode, op.status);
    EXPECT_EQ(f.statusItem(), asciiStatus(op.status));
    EXPECT_EQ(f.fcb.currentOperation, RTQ_OP_WRITE);
    EXPECT_EQ(f.fcb.lastOperation, RTQ_OP_WRITE);
    // The count is reset even after a failure; lines(3, ...) and raw(kPage, 5, ...) both leave 1.
    EXPECT_EQ(f.fcb.advanceCount, 1u);
    EXPECT_EQ(f.fcb.writeLength, wl) << "writeLength is the host's";
    EXPECT_EQ(f.recordArea, areaBefore) << "the record area is the host's";
    // A successful WRITE always leaves its own line end owed; a failed one leaves the state as it
    // found it.
    EXPECT_EQ(f.fcb.lineState, op.status == 0 ? uint8_t{RTQ_LINE_END_OWED} : lineStateBefore);

    const auto &calls = journal().useProc;
    // Status 10 and up is a failure and runs the declarative exactly once. By then the status item
    // is already set, but the last operation, the advance count and the line state are still as
    // they were before this WRITE.
    if (op.status >= 10) {
        ASSERT_EQ(calls.size(), useProcBefore + 1) << "one declarative run per failed WRITE";
        const UseProcCall &c = calls.back();
        EXPECT_EQ(c.fcb, &f.fcb);
        EXPECT_EQ(c.second, 0);
        EXPECT_EQ(c.ctx, &f.ctx);
        EXPECT_EQ(c.statusItem, asciiStatus(op.status)) << "item written before the declarative";
        EXPECT_EQ(c.lastOperation, lastOpBefore);
        EXPECT_EQ(c.advanceCount, op.advanceCount);
        EXPECT_EQ(c.lineState, lineStateBefore);
    } else {
        EXPECT_EQ(calls.size(), useProcBefore);
    }

    // Only the mode switches of a multi-line advance reach the file before
    // CLOSE, and they do it on the open handle: no WRITE opens or closes
    // anything, so the file's lock is never let go.
    size_t opensAndCloses = 0, writes = 0;
    for (const auto &c : trace.calls()) {
        opensAndCloses += c.entry == Entry::Open || c.entry == Entry::Close;
        writes += c.entry == Entry::Write;
    }
    EXPECT_EQ(opensAndCloses, 0u) << "a WRITE let go of the file";
    // Only a successful LINES advance of 2 or more, e.g. lines(3, "CD"), writes out before CLOSE;
    // a plain WRITE, PAGE, 0 or 1 lines and any failure write nothing.
    const bool multiLine = op.status == 0 && (op.advanceFlags & kPage) == kPhrase && op.advanceCount >= 2;
    if (!multiLine) {
        EXPECT_EQ(writes, 0u) << "nothing is written out without a reason";
    } else {
        EXPECT_GE(writes, 1u) << "the blank lines go out before the switch back";
    }
}

// Gives the case's name in gtest's messages instead of a byte dump of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class WriteLines : public ::testing::TestWithParam<Case> {};

TEST_P(WriteLines, BytesOnDiskAndFields)
{
    const Case &c = GetParam();
    // Clears the journal so the declarative and close counts start at zero for this case.
    journal().reset();
    TempDir dir;
    const std::string path = dir.path("out.txt");
    // The file given for EXTEND is written before OPEN, so its bytes stand before the first
    // record.
    if (c.existing)
        writeFile(path, *c.existing);

    HandlerLibrary &h = HandlerLibrary::withHooks();
    // Wraps the handler library's platform calls so writeChecked can count opens, closes and
    // writes.
    Injector trace(h.platform, h.platformDefault);
    FileRecords f(path, c.maxLength, c.minLength);
    f.setEbcdicData(c.ebcdicData);
    f.init(h);
    // Set between init and OPEN; the cases show the value survives OPEN and decides whether the
    // first WRITE pays a line end.
    f.fcb.lineState = c.lineStateAtOpen;
    f.open(c.existing ? RTQ_MODE_EXTEND : RTQ_MODE_OUTPUT);
    ASSERT_EQ(f.fcb.statusCode, 0);
    ASSERT_NE(f.fcb.writeRoutine, nullptr);

    for (size_t i = 0; i < c.ops.size(); ++i)
        writeChecked(f, c.ops[i], i + 1, trace);

    f.close();
    EXPECT_EQ(f.fcb.statusCode, 0);
    // CLOSE goes through the generic close exactly once, and there the last owed line end is paid.
    ASSERT_EQ(journal().genericClose.size(), 1u);
    // Compared in hex so differences in CR, LF, FF and Ctrl-Z show in the message.
    EXPECT_EQ(hex(readFile(path)), hex(c.disk));
}

// The fields in order are name, WRITEs, file after CLOSE, minimum, EBCDIC data, line state, EXTEND
// file and maximum. Each record's line end is owed and is paid by the next WRITE or by CLOSE: a
// plain WRITE pays CR LF, ADVANCING 0 a lone CR, PAGE CR FF, and n LINES CR LF then n-1 LFs. With
// nothing owed, n LINES writes n-1 LFs (CR LF for 1) and PAGE an FF. So "AB" then 3 LINES "CD"
// gives AB CR LF LF LF CD CR LF.
const Case kCases[] = {
    {"FirstRecordHasNoLineControl", {plain("AB")}, "AB\r\n"},
    {"SecondRecordEndsTheFirstLine", {plain("AB"), plain("CD")}, "AB\r\nCD\r\n"},
    {"TrailingSpacesAndTabDropped", {plain("AB   \t")}, "AB\r\n"},
    {"EveryWhiteSpaceByteDropped", {plain("AB\t\n\v\f\r ")}, "AB\r\n"},
    {"TrailingCrLfDropped", {plain("AB\r\n"), plain("CD")}, "AB\r\nCD\r\n"},
    {"WhiteSpaceInsideKept", {plain(" A B\tC")}, " A B\tC\r\n"},
    {"LfInsideDataBecomesALineEnd", {plain("A\nB")}, "A\r\nB\r\n"},
    {"RecordOfSpacesIsAnEmptyLine", {plain("     "), plain("X")}, "\r\nX\r\n"},
    {"WriteLengthZeroIsAnEmptyLine", {plain(""), plain("X")}, "\r\nX\r\n"},
    {"EbcdicSpaceKeptWithoutEbcdicData", {plain("AB@")}, "AB@\r\n"},
    {"EightEbcdicSpacesKeptWithoutEbcdicData", {plain("AB@@@@@@@@")}, "AB@@@@@@@@\r\n"},
    {"EightEbcdicSpacesDroppedWithEbcdicData", {plain("AB@@@@@@@@")}, "AB\r\n", 0, true},
    {"EightSpacesDroppedWithEbcdicData", {plain("AB        ")}, "AB\r\n", 0, true},
    {"EbcdicSpaceAndSpaceDroppedWithEbcdicData", {plain("AB@ @"), plain("C@D")}, "AB\r\nC@D\r\n", 0, true},
    {"HighBytesAreNotWhiteSpace", {plain("AB\xA0"), plain("AB\x80"), plain("AB\xFF")},
     "AB\xA0\r\nAB\x80\r\nAB\xFF\r\n"},
    {"AboveMaximumOwedLineStaysOwed", {plain("AB"), plain("ABCDEFGHIJK", 44), plain("CD")}, "AB\r\nCD\r\n"},
    {"AboveMaximumFirstLeavesNothingOwed", {plain("ABCDEFGHIJK", 44), plain("CD")}, "CD\r\n"},
    {"AboveMaximumAsUnsigned", {length(0xFFFFFFFFu, 44), length(0x80000000u, 44), plain("AB")}, "AB\r\n"},
    {"AboveMaximumWithAdvanceWritesNothing", {plain("AB"), lines(3, "ABCDEFGHIJK", 44)}, "AB\r\n"},
    {"MaximumAccepted", {plain("ABCDEFGHIJ")}, "ABCDEFGHIJ\r\n"},
    {"MinimumBoundary", {plain("ABC"), plain("AB", 44), plain("", 44), plain("   ")}, "ABC\r\n\r\n", 3},
    {"AdvanceOneFirstLeavesAnEmptyLine", {lines(1, "AB")}, "\r\nAB\r\n"},
    {"AdvanceOneOwed", {plain("AB"), lines(1, "CD")}, "AB\r\nCD\r\n"},
    {"AdvanceThreeFirstBareLfs", {lines(3, "AB")}, "\n\nAB\r\n"},
    {"AdvanceThreeOwed", {plain("AB"), lines(3, "CD")}, "AB\r\n\n\nCD\r\n"},
    {"TextModeAgainAfterAdvance", {plain("AB"), lines(2, "CD"), plain("EF")}, "AB\r\n\nCD\r\nEF\r\n"},
    {"AdvancesInARow", {lines(2, "A"), lines(2, "B"), lines(3, "C"), plain("D\nE")},
     "\nA\r\n\nB\r\n\n\nC\r\nD\r\nE\r\n"},
    {"AdvanceThreeBlankRecord", {plain("AB"), lines(3, "   ")}, "AB\r\n\n\n\r\n"},
    {"AdvanceZeroOwedOverprints", {plain("AB"), lines(0, "CD"), lines(0, "EF")}, "AB\rCD\rEF\r\n"},
    {"AdvanceZeroFirst", {lines(0, "AB")}, "AB\r\n"},
    {"PageOwed", {plain("AB"), page("CD")}, "AB\r\fCD\r\n"},
    {"PageFirst", {page("AB")}, "\fAB\r\n"},
    {"PageIgnoresAdvanceCount", {plain("AB"), raw(kPage, 5, "CD"), raw(kPage, 0, "EF")}, "AB\r\fCD\r\fEF\r\n"},
    {"PageBitWithoutPhraseIsNoPhrase", {plain("AB"), raw(RTQ_ADVANCE_PAGE, 3, "CD")}, "AB\r\nCD\r\n"},
    {"OtherAdvanceBitsIgnored", {plain("AB"), raw(0xFF & ~kPage, 3, "CD"), raw(0xFF & ~RTQ_ADVANCE_PAGE, 0, "EF"),
                                 raw(0xFF, 0, "GH")},
     "AB\r\nCD\rEF\r\fGH\r\n"},
    {"PrinterExample", {plain("X"), lines(3, "Y"), page("Z")}, "X\r\n\n\nY\r\fZ\r\n"},
    {"LineStateNotExactlyOwedOwesNothing", {plain("AB")}, "AB\r\n", 0, false, 0x41},
    {"LineStateLeftOwedByTheHost", {plain("AB")}, "\r\nAB\r\n", 0, false, RTQ_LINE_END_OWED},
    {"ExtendAfterLineWithoutEnd", {plain("CD")}, "ABCD\r\n", 0, false, 0, "AB"},
    {"ExtendAfterEndedLine", {plain("CD")}, "AB\r\nCD\r\n", 0, false, 0, "AB\r\n"},
    {"ExtendAdvanceDropsFinalCtrlZ", {lines(2, "CD")}, "AB\r\n\nCD\r\n", 0, false, 0, "AB\r\n\x1A"},
    // Records longer than the steps the trailing white space is dropped in.
    {"LongRecordsTrimmedAtEveryPlace",
     {plain("A" + std::string(47, ' ')), plain(std::string(16, 'B') + std::string(32, ' ')),
      plain(std::string(15, 'C') + std::string(33, ' ')), plain(std::string(17, 'D') + std::string(31, ' ')),
      plain(std::string(48, 'E')), plain(std::string(48, ' ')), plain("F\t" + std::string(16, ' ') + "\r\n"),
      plain("G" + std::string(16, ' ') + "H" + std::string(16, ' '))},
     "A\r\n" + std::string(16, 'B') + "\r\n" + std::string(15, 'C') + "\r\n" + std::string(17, 'D') + "\r\n" +
         std::string(48, 'E') + "\r\n\r\nF\r\nG" + std::string(16, ' ') + "H\r\n",
     0, false, 0, std::nullopt, 48},
    {"LongRecordsEbcdicSpacesDroppedWithEbcdicData",
     {plain("AB" + std::string(16, '@') + std::string(14, ' ')), plain(std::string(31, '@') + "C"),
      plain("D" + std::string(31, '@'))},
     "AB\r\n" + std::string(31, '@') + "C\r\nD\r\n", 0, true, 0, std::nullopt, 32},
    {"LongRecordsEbcdicSpacesKeptWithoutEbcdicData", {plain("AB" + std::string(30, '@'))},
     "AB" + std::string(30, '@') + "\r\n", 0, false, 0, std::nullopt, 32},
    {"LongRecordWithAnLfAndMinimum", {plain(std::string(20, 'x') + "\ny" + std::string(10, ' ')), plain("   ")},
     std::string(20, 'x') + "\r\ny\r\n\r\n", 3, false, 0, std::nullopt, 32},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteLines, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

/*
 * A record too long for the buffer goes to the file a call at a time, with
 * its trailing white space dropped there as in the one-step WRITE (the
 * table above wants no write-out, so this one stands alone).
 */
TEST(WriteLongRecord, LongerThanTheBufferLosesItsTrailingSpaces)
{
    TempDir dir;
    const std::string path = dir.path("long.txt");
    // Records of up to 8000 bytes, so the 8000-byte second record is accepted and must go out in
    // several calls.
    FileRecords out(path, 8000);
    out.init();
    out.open(RTQ_MODE_OUTPUT);
    for (const std::string &record : {std::string("AB"), std::string(5000, 'x') + std::string(3000, ' '),
                                      std::string("CD")}) {
        out.write(record);
        ASSERT_EQ(out.fcb.statusCode, 0);
    }
    out.close();
    ASSERT_EQ(out.fcb.statusCode, 0);
    // The 3000 trailing spaces are gone, and the line end owed by the long record is paid by the
    // next WRITE as usual.
    EXPECT_EQ(readFile(path), "AB\r\n" + std::string(5000, 'x') + "\r\nCD\r\n");
}

/* Lines written by WRITE, as READ gives them back. */
struct ReadBack {
    const char *name;
    std::vector<Op> ops;
    std::vector<std::string> lines;
};

void PrintTo(const ReadBack &c, std::ostream *os) { *os << c.name; }

class WriteThenRead : public ::testing::TestWithParam<ReadBack> {};

TEST_P(WriteThenRead, ReadsBackLineByLine)
{
    const ReadBack &c = GetParam();
    journal().reset();
    TempDir dir;
    const std::string path = dir.path("rb.txt");
    {
        // The writer lives in its own scope, so it is gone before the file is opened again for
        // reading.
        FileRecords out(path, 10);
        out.init();
        out.open(RTQ_MODE_OUTPUT);
        for (const Op &op : c.ops) {
            // Only the exact flag values pick PAGE or LINES here; these cases use no other bits.
            if (op.advanceFlags == kPage)
                out.writePage(op.record);
            else if (op.advanceFlags == kPhrase)
                out.writeLines(op.record, op.advanceCount);
            else
                out.write(op.record);
            ASSERT_EQ(out.fcb.statusCode, 0);
        }
        out.close();
        ASSERT_EQ(out.fcb.statusCode, 0);
    }
    FileRecords in(path, 10);
    in.init();
    in.open(RTQ_MODE_INPUT);
    ASSERT_EQ(in.fcb.statusCode, 0);
    std::vector<std::string> got;
    // At most 20 READs, so a reader that never reports the end cannot loop forever.
    for (int guard = 0; guard < 20; ++guard) {
        in.read();
        // Any non-zero status ends the loop, and only 10, the end of the file, is expected there.
        if (in.fcb.statusCode != 0)
            break;
        got.push_back(in.record());
        // The rest of the record is padded with spaces.
        EXPECT_EQ(std::string(in.recordArea.data() + in.fcb.readLength, 10 - in.fcb.readLength),
                  std::string(10 - in.fcb.readLength, ' '));
    }
    EXPECT_EQ(in.fcb.statusCode, 10);
    in.close();
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(hex(got[i]), hex(c.lines[i])) << "line " << i + 1;
}

// On reading, only LF or CR LF ends a line. So the lone CR of ADVANCING 0 and the CR FF of PAGE
// join two records into one line: "AB" then PAGE "CD" reads back as AB CR FF CD.
const ReadBack kReadBacks[] = {
    {"TwoRecords", {plain("AB"), plain("CD")}, {"AB", "CD"}},
    {"EmptyRecordIsAnEmptyLine", {plain("AB"), plain("CD"), plain(""), plain("EF")}, {"AB", "CD", "", "EF"}},
    {"AdvanceThreeGivesEmptyLines", {plain("AB"), lines(3, "CD")}, {"AB", "", "", "CD"}},
    {"AdvancesOfThreeAndOne", {plain("AB"), lines(3, "CD"), lines(1, "EF"), plain("GH")},
     {"AB", "", "", "CD", "EF", "GH"}},
    {"FirstRecordAdvanced", {lines(2, "AB"), lines(1, "CD")}, {"", "AB", "CD"}},
    {"PageJoinsTwoRecords", {plain("AB"), page("CD")}, {"AB\r\fCD"}},
    {"PageJoinsThenTheNextLine", {plain("A"), page("B"), plain("C")}, {"A\r\fB", "C"}},
    {"PageFirst", {page("AB")}, {"\fAB"}},
    {"ZeroLinesJoins", {plain("AB"), lines(0, "C")}, {"AB\rC"}},
    {"RecordHoldingLfIsTwoLines", {plain("A\nB"), plain("CD")}, {"A", "B", "CD"}},
    {"PrinterExample", {plain("X"), lines(3, "Y"), page("Z")}, {"X", "", "", "Y\r\fZ"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteThenRead, ::testing::ValuesIn(kReadBacks),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
