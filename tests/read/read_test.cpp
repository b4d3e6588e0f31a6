/*
 * READ through the loaded handler: lines of real files and a FIFO fed by
 * another process come back as fixed records, byte for byte, with their lengths, statuses, AT END and
 * declarative calls; read errors and a stream open only for writing give 30.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_snapshot.h"
#include "test_host.h"

using namespace testhost;

namespace {

constexpr uint32_t kM = 5;
constexpr char kUntouched = '\x7F';
constexpr uint32_t kLengthBefore = 0xDEAD;
const std::string kAny = "<any>";

// Builds a string from a byte count, so cases can hold NUL bytes that a plain literal would cut
// short.
std::string S(const char *bytes, size_t n) { return std::string(bytes, n); }

// One READ: what it must leave. head is bytes 0..M-1, tail bytes M and M+1
// (kAny where the outcome leaves them open).
struct Expect {
    int status;
    uint32_t readLength;  // kLengthBefore: unchanged
    std::string head;
    std::string tail = kAny;
};

struct ReadCase {
    const char *label;
    std::string file;
    std::vector<Expect> reads;
    bool ebcdicData = false;
};
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.label; }

std::string spaces(size_t n) { return std::string(n, ' '); }
// The head AT END leaves: READ puts a NUL in byte 0 and does not write bytes 1 to 4, which keep
// the 0x7F fill from checkReads.
const std::string kNulThenUntouched = S("\0\x7F\x7F\x7F\x7F", 5);
const Expect kAtEnd{10, 0, kNulThenUntouched};
// A READ after AT END gives 46, does not write readLength, and the record area is not checked.
const Expect kPastEnd{46, kLengthBefore, kAny};

// Each case is one file, read READ by READ. In m_plus_one ("ABCDEF\n", M 5), the first READ gives
// length 6 with "ABCDE" in the record and "F" plus a NUL just past it. The LF left over then makes
// an empty record of five spaces with length 0. fifteen_letters splits the same way, as 6, 6 and
// 3. CR LF and a final Ctrl-Z end lines or the file, while a CR or Ctrl-Z elsewhere is data.
const ReadCase kReadCases[] = {
    {"empty_file", "", {{10, 0, kNulThenUntouched, "\x7F\x7F"}, kPastEnd, kPastEnd}},
    {"short_line", "ABC\n", {{0, 3, "ABC  "}, kAtEnd, kPastEnd}},
    {"only_lf", "\n", {{0, 0, spaces(5)}, kAtEnd}},
    {"exactly_m", "ABCDE\nXY\n", {{0, 5, "ABCDE", S("\n\0", 2)}, {0, 2, "XY   "}, kAtEnd}},
    {"m_plus_one", "ABCDEF\n", {{0, 6, "ABCDE", S("F\0", 2)}, {0, 0, spaces(5)}, kAtEnd}},
    {"fifteen_letters", "abcdefghijklmno\n",
     {{0, 6, "abcde", S("f\0", 2)}, {0, 6, "ghijk", S("l\0", 2)}, {0, 3, "mno  "}, kAtEnd}},
    {"last_line_without_lf", "AB", {{0, 2, "AB   "}, kAtEnd, kPastEnd}},
    {"last_line_of_m_without_lf", "ABCDE", {{0, 5, "ABCDE"}, kAtEnd, kPastEnd}},
    {"m_without_lf_then_nothing_lost", "XY\nABCDE", {{0, 2, "XY   "}, {0, 5, "ABCDE"}, kAtEnd}},
    {"ebcdic_space", "AB\n", {{0, 2, "AB@@@"}, kAtEnd}, true},
    {"ebcdic_keeps_data_spaces", "A B\n", {{0, 3, "A B@@"}, kAtEnd}, true},
    {"cr_lf_on_disk", "AB\r\nCD\r\n", {{0, 2, "AB   "}, {0, 2, "CD   "}, kAtEnd}},
    {"cr_inside_line_is_data", "A\rB\r\n", {{0, 3, "A\rB  "}, kAtEnd}},
    {"page_advance_joins_lines", "A\r\fB\r\n", {{0, 4, "A\r\fB "}, kAtEnd}},
    {"nul_inside_line", S("A\0XY\nZ\n", 7), {{0, 4, S("A\0XY ", 5)}, {0, 1, "Z    "}, kAtEnd}},
    {"nul_first", S("\0\nAB\n", 5), {{0, 1, S("\0    ", 5)}, {0, 2, "AB   "}, kAtEnd, kPastEnd}},
    {"nul_only_line_then_end", S("\0\n", 2), {{0, 1, S("\0    ", 5)}, kAtEnd}},
    {"nul_at_m_plus_one", S("ABCDE\0\n", 7), {{0, 6, "ABCDE", S("\0\0", 2)}, {0, 0, spaces(5)}, kAtEnd}},
    {"nul_first_over_long", S("\0ABCDE\n", 7), {{0, 6, S("\0ABCD", 5), S("E\0", 2)}, {0, 0, spaces(5)}, kAtEnd}},
    {"nul_at_end_of_file", S("AB\0", 3), {{0, 3, S("AB\0  ", 5)}, kAtEnd}},
    {"final_ctrl_z", "AB\r\n\x1A", {{0, 2, "AB   "}, kAtEnd, kPastEnd}},
    {"ctrl_z_inside_is_data", "A\x1A" "B\r\n", {{0, 3, "A\x1A" "B  "}, kAtEnd}},
    {"mixed_line_ends", "AB\r\nCD\nE\rF\r\n\x1A", {{0, 2, "AB   "}, {0, 2, "CD   "}, {0, 3, "E\rF  "}, kAtEnd}},
    {"final_lone_cr", "AB\r", {{0, 3, "AB\r  "}, kAtEnd}},
};

// Runs the READs of one case in order and checks after each one: the status, the operation,
// readLength, the record bytes, the status item, the AT END flag and the declarative journal.
void checkReads(FileRecords &r, const std::vector<Expect> &reads)
{
    size_t declaratives = 0;
    bool atEnd = false;
    for (size_t i = 0; i < reads.size(); ++i) {
        const Expect &e = reads[i];
        SCOPED_TRACE(testing::Message() << "READ #" << i + 1);
        // Both are reset before every READ, so a value left by the previous READ cannot pass for
        // one this READ wrote.
        r.fcb.readLength = kLengthBefore;
        std::fill(r.recordArea.begin(), r.recordArea.end(), kUntouched);
        r.read();
        EXPECT_EQ(r.fcb.statusCode, e.status);
        EXPECT_EQ(r.fcb.currentOperation, RTQ_OP_READ);
        EXPECT_EQ(r.fcb.readLength, e.readLength);
        const std::string area(r.recordArea.begin(), r.recordArea.end());
        if (e.head != kAny) {
            EXPECT_EQ(hex(area.substr(0, kM)), hex(e.head));
        }
        if (e.tail != kAny) {
            EXPECT_EQ(hex(area.substr(kM, 2)), hex(e.tail));
        }
        // The status item is two ASCII digits, or with EBCDIC status encoding 0xF0 plus each
        // digit: 46 gives "46", or F4 F6.
        const char digits[3] = {char('0' + e.status / 10), char('0' + e.status % 10), 0};
        EXPECT_EQ(hex(r.statusItem()), hex(r.fd.statusEncoding & RTQ_STATUS_EBCDIC
                                               ? std::string{char(0xF0 + e.status / 10), char(0xF0 + e.status % 10)}
                                               : std::string(digits)));
        // AT END is expected to stay set once any READ gave 10, so kPastEnd after kAtEnd still
        // expects the flag.
        atEnd = atEnd || e.status == 10;
        EXPECT_EQ((r.fcb.stateFlags & RTQ_STATE_AT_END) != 0, atEnd);
        // Each status of 10 or more adds one declarative call. The ASSERT stops the case at the
        // first miscount, because back() would otherwise check another READ's call.
        declaratives += e.status >= 10;
        ASSERT_EQ(journal().useProc.size(), declaratives);
        if (e.status >= 10) {
            EXPECT_EQ(journal().useProc.back().second, 0);
            EXPECT_EQ(journal().useProc.back().statusCode, e.status);
        }
    }
}

class ReadTable : public ::testing::TestWithParam<ReadCase> {
protected:
    // Clears the journal so each case counts its own declarative calls from zero.
    void SetUp() override { journal().reset(); }
};

TEST_P(ReadTable, DeliversLinesAsRecords)
{
    const ReadCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.path("in.dat");
    writeFile(path, c.file);
    FileRecords r(path, kM);
    r.setEbcdicData(c.ebcdicData);
    r.init();
    r.open(RTQ_MODE_INPUT);
    ASSERT_NE(r.fcb.stream, nullptr);
    r.fcb.stateFlags |= 0x00000004u;  // a host bit READ must leave alone
    checkReads(r, c.reads);
    EXPECT_EQ(r.fcb.stateFlags & 0x00000004u, 0x00000004u);
    r.close();
}

// Names each instance after its label, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Cases, ReadTable, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.label); });

// READ writes its fields, the record area and the item, and nothing else.
TEST(ReadPattern, WritesOnlyItsFields)
{
    TempDir dir;
    const std::string path = dir.path("in.dat");
    // With M 5 this file gives, in order: "ABC" (status 0), "ABCDEF" (length 6), "GH", AT END, and
    // 46.
    writeFile(path, "ABC\nABCDEFGH\n");
    FileRecords r(path, kM);
    r.setEncoding(Encoding::Ebcdic);
    r.init();
    r.open(RTQ_MODE_INPUT);
    for (int i = 0; i < 5; ++i) {  // a short line, an over-long one, its rest, AT END, past it
        SCOPED_TRACE(i);
        // A different pattern on each pass, so a field READ copies or leaves stale cannot match by
        // chance.
        fillPattern(r, static_cast<unsigned>(i));
        const RecordSnapshot before(r);
        const uint8_t lastOperation = r.fcb.lastOperation;
        r.read();
        EXPECT_EQ(r.fcb.lastOperation, lastOperation);
        // READ may change only these four control-block fields, besides the record area and the
        // status item; every other changed field is named in the result, which must be empty.
        EXPECT_EQ(before.changesOutside(r,
                                        {RTQ_FCB_FIELD(statusCode), RTQ_FCB_FIELD(currentOperation),
                                         RTQ_FCB_FIELD(readLength), RTQ_FCB_FIELD(stateFlags)},
                                        true, true),
                  std::vector<std::string>{});
    }
    // The fifth READ is past AT END.
    EXPECT_EQ(r.fcb.statusCode, 46);
    r.close();
}

// A FIFO fed by another process: the first Ctrl-Z ends the input for good,
// whatever the writer sends after it.
TEST(ReadFifo, CtrlZEndsTheInputForGood)
{
    journal().reset();
    TempDir dir;
    const std::string path = dir.path("fifo");
    // The FIFO is created fresh in the test directory.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // A pipe on which the parent tells the feeder when to send its next chunk.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // Empties stdio buffers before fork, so the child starts with no copy of the parent's pending
    // output.
    fflush(nullptr);
    pid_t feeder = fork();
    if (feeder == 0) {
        close(go[1]);
        // With SIGPIPE ignored, a write that finds no reader fails with an error that makes the
        // feeder exit 1, instead of killing it.
        signal(SIGPIPE, SIG_IGN);
        // Opening a FIFO for writing blocks until a reader opens it, here r.open in the parent.
        int fd = open(path.c_str(), O_WRONLY);
        // The first chunk stops in the middle of the line "CD", so the second READ must join bytes
        // from two writes.
        const std::string first = "AB\r\nC";
        // "EF" and "GH" come after the Ctrl-Z and must never be delivered.
        const std::string second = "D\x1A" "EF\r\nGH\r\n";
        bool ok = write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size());
        char c;
        ok = ok && read(go[0], &c, 1) == 1;  // the reader has taken the first line
        ok = ok && write(fd, second.data(), second.size()) == static_cast<ssize_t>(second.size());
        ok = ok && read(go[0], &c, 1) == 1;  // the reader has met the end
        ok = ok && write(fd, "IJ\r\n", 4) == 4;  // sent after the end: never read
        close(fd);
        _exit(ok ? 0 : 1);
    }
    close(go[0]);
    FileRecords r(path, kM);
    r.init();
    r.open(RTQ_MODE_INPUT);
    ASSERT_NE(r.fcb.stream, nullptr);
    // A FIFO must not be taken for an interactive stream.
    EXPECT_EQ(r.fcb.stateFlags & RTQ_STATE_INTERACTIVE, 0u);
    r.read();
    EXPECT_EQ(r.fcb.statusCode, 0);
    EXPECT_EQ(hex(r.record()), hex("AB"));
    // Lets the feeder send the second chunk only after "AB" has been read.
    ASSERT_EQ(write(go[1], "x", 1), 1);
    r.read();
    EXPECT_EQ(r.fcb.statusCode, 0);
    EXPECT_EQ(hex(r.record()), hex("CD"));
    r.read();
    // The Ctrl-Z ends the input even though more lines follow it in the FIFO.
    EXPECT_EQ(r.fcb.statusCode, 10);
    // Lets the feeder write "IJ" and close, then reaps it. Its exit status is 0 only if every
    // write and handshake succeeded.
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    int status = 0;
    waitpid(feeder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Everything sent after the Ctrl-Z stays unread: both later READs give 46.
    r.read();
    EXPECT_EQ(r.fcb.statusCode, 46);
    r.read();
    EXPECT_EQ(r.fcb.statusCode, 46);
    // One declarative for the 10 and one for each 46.
    EXPECT_EQ(journal().useProc.size(), 3u);
    r.close();
}

// A failing read from the file: 30 on that READ and on every later one, AT
// END or not, with readLength left alone.
intptr_t failingRead(intptr_t, void *, size_t) { return -LS_PE_IO; }

struct ReadErrorCase {
    const char *label;
    std::string file;
    int goodReads;  // READs that succeed (or reach the end) before the fault
    // The status the last good READ must leave; it is not checked when goodReads is 0.
    int statusBeforeFault;
};
void PrintTo(const ReadErrorCase &c, std::ostream *os) { *os << c.label; }

// 1000 lines of "ABCD\n", 5000 bytes in all.
std::string manyLines()
{
    std::string s;
    for (int i = 0; i < 1000; ++i)
        s += "ABCD\n";
    return s;
}

// In after_at_end, "AB\n" gives "AB" and then AT END (10). In mid_line_at_a_refill, 819 lines of 5
// bytes take 4095 bytes, so READ 820 starts one byte before offset 4096 and must fetch more bytes
// partway through its line.
const ReadErrorCase kReadErrors[] = {
    {"first_read", "AB\nCD\n", 0, 0},
    {"after_at_end", "AB\n", 2, 10},
    {"mid_line_at_a_refill", manyLines(), 819, 0},
};

class ReadError : public ::testing::TestWithParam<ReadErrorCase> {
protected:
    void SetUp() override { journal().reset(); }
    // Puts the platform calls back even when an ASSERT ended the case early, so the failing read
    // cannot reach later tests.
    void TearDown() override { HandlerLibrary::withHooks().restorePlatform(); }
};

TEST_P(ReadError, GivesThirtyOnThatReadAndEveryLaterOne)
{
    const ReadErrorCase &c = GetParam();
    HandlerLibrary &h = HandlerLibrary::withHooks();
    ASSERT_NE(h.platform, nullptr);
    TempDir dir;
    const std::string path = dir.path("in.dat");
    writeFile(path, c.file);
    FileRecords r(path, kM);
    r.init(h);
    r.open(RTQ_MODE_INPUT);
    ASSERT_NE(r.fcb.stream, nullptr);
    for (int i = 0; i < c.goodReads; ++i) {
        r.read();
        ASSERT_LT(r.fcb.statusCode, 30);
    }
    // With no good READ the status has never been set, and the comparison is 0 with 0.
    EXPECT_EQ(c.goodReads == 0 ? 0 : r.fcb.statusCode, c.statusBeforeFault);
    const uint32_t stateFlags = r.fcb.stateFlags;
    const size_t declaratives = journal().useProc.size();
    // From here on, every read through the platform hook fails.
    h.platform->read = failingRead;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i == 1)
            h.restorePlatform();  // the fault is gone; the stream's error stays
        // readLength is preset, so a READ that wrote it would show.
        r.fcb.readLength = kLengthBefore;
        r.read();
        EXPECT_EQ(r.fcb.statusCode, 30);
        EXPECT_EQ(r.fcb.readLength, kLengthBefore);
        // A 30 neither sets nor clears AT END, or any other state flag.
        EXPECT_EQ(r.fcb.stateFlags, stateFlags);
        EXPECT_EQ(hex(r.statusItem()), hex("30"));
        // Each of the three READs adds one declarative call.
        EXPECT_EQ(journal().useProc.size(), declaratives + i + 1);
    }
    r.close();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadError, ::testing::ValuesIn(kReadErrors),
                         [](const auto &info) { return std::string(info.param.label); });

// An absent OPTIONAL file opened I-O has a stream open for writing only.
TEST(ReadWriteOnlyStream, GivesThirty)
{
    journal().reset();
    TempDir dir;
    FileRecords r(dir.path("absent.dat"), kM);
    r.setOptional(true);
    r.init();
    // The absent OPTIONAL file opens with status 05 and a stream, and each READ on it must give
    // 30.
    r.open(RTQ_MODE_IO);
    ASSERT_EQ(r.fcb.statusCode, 5);
    ASSERT_NE(r.fcb.stream, nullptr);
    for (int i = 1; i <= 2; ++i) {
        r.fcb.readLength = kLengthBefore;
        r.read();
        EXPECT_EQ(r.fcb.statusCode, 30);
        EXPECT_EQ(r.fcb.readLength, kLengthBefore);
        // The 30 must not set AT END, so a second READ gives 30 again, not 46.
        EXPECT_EQ(r.fcb.stateFlags & RTQ_STATE_AT_END, 0u);
        EXPECT_EQ(journal().useProc.size(), static_cast<size_t>(i));
    }
    r.close();
    // Neither READ nor CLOSE put any bytes in the file.
    EXPECT_EQ(hex(readFile(dir.path("absent.dat"))), "");
}

} // namespace
