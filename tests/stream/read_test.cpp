/*
 * What a reader gets back from a disk file: the text rules byte for byte,
 * the 4096-byte refill boundaries, fgets' meaning for every buffer size,
 * and the indicators.
 */
#include <fcntl.h>
#include <unistd.h>

#include "stream_fixture.h"

namespace {

// Pairs a disk file's raw bytes with the lines a reader must get, then reads each case three ways.
// The first is readPieces with a buffer larger than any line. The second is readPieces at sizes
// around 2 and 4096, compared with splitPieces of the joined lines. The third is lsGetc one byte
// at a time. The rules shown are these: CR LF becomes LF, a lone CR stays, and only a Ctrl-Z that
// is the file's last byte is dropped. NUL bytes are data. Further tests cover mixing lsGets with
// lsGetc, buffers of one and zero bytes, reading on after the file grows, and calls in the wrong
// direction.
struct ReadCase {
    const char *name;
    std::string file;
    std::vector<std::string> lines;
};

// Test names say enough; a byte dump of the case would not.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

std::string a(size_t n) { return std::string(n, 'a'); }

std::vector<ReadCase> readCases()
{
    // Two traced cases. In "A\r\r\n" the first CR is lone and stays, while CR LF becomes LF,
    // giving "A\r\n". In "AB\r\x1a" the final Ctrl-Z is dropped, leaving a CR with no LF, giving
    // "AB\r". ManyRefills holds 3*4096+7 CRs and an LF: only the last CR pairs with the LF, so
    // 3*4096+6 CRs remain.
    return {
        {"RecordsWithCrLf", "AB\r\nCD\r\n", {"AB\n", "CD\n"}},
        {"BlankLinesOfAnAdvance", "AB\r\n\n\nCD\r\n", {"AB\n", "\n", "\n", "CD\n"}},
        {"PageAdvanceJoinsRecords", "AB\r\x0c" "CD\r\n", {"AB\r\x0c" "CD\n"}},
        {"NoFinalLineEnd", "AB\r\nCD", {"AB\n", "CD"}},
        {"FinalCtrlZDropped", "AB\r\n\x1a", {"AB\n"}},
        {"InnerCtrlZIsData", "A\x1a" "B\r\n", {"A\x1a" "B\n"}},
        {"OnlyTheLastCtrlZDropped", "A\x1a\x1a", {"A\x1a"}},
        {"CtrlZAloneIsEmpty", "\x1a", {}},
        {"EmptyFile", "", {}},
        {"BareLf", "AB\n", {"AB\n"}},
        {"LoneCrInside", "A\rB\r\n", {"A\rB\n"}},
        {"LoneCrLast", "AB\r", {"AB\r"}},
        {"CrBeforeFinalCtrlZ", "AB\r\x1a", {"AB\r"}},
        {"CrCrLf", "A\r\r\n", {"A\r\n"}},
        {"TwoCrsBeforeFinalCtrlZ", "A\r\r\x1a", {"A\r\r"}},
        {"LfCr", "A\n\rB", {"A\n", "\rB"}},
        {"CtrlZBeforeCrLfAtEnd", "A\x1a\r\n", {"A\x1a\n"}},
        {"NulBytesAreData", bytes("A\0B\r\n\0", 6), {bytes("A\0B\n", 4), bytes("\0", 1)}},
        // The refill boundary: byte 4095 ends the first refill.
        {"CrAt4095LfAt4096", a(4095) + "\r\nb", {a(4095) + "\n", "b"}},
        {"CrAt4095OtherAfter", a(4095) + "\rb\r\n", {a(4095) + "\rb\n"}},
        {"CrAt4095IsLastByte", a(4095) + "\r", {a(4095) + "\r"}},
        {"CrAt4095CtrlZLast", a(4095) + "\r\x1a", {a(4095) + "\r"}},
        {"HeldCrThenFullRefill", a(4095) + "\r" + std::string(4094, 'b') + "\r\n",
         {a(4095) + "\r" + std::string(4094, 'b') + "\n"}},
        {"CtrlZLastOfExactly4096", a(4095) + "\x1a", {a(4095)}},
        {"CtrlZAt4095NotLast", a(4095) + "\x1az", {a(4095) + "\x1az"}},
        {"CtrlZAt4096Last", a(4096) + "\x1a", {a(4096)}},
        {"CtrlZAt4096NotLast", a(4096) + "\x1a\r\n", {a(4096) + "\x1a\n"}},
        {"LinesOf4095", a(4095) + "\r\nx\r\n", {a(4095) + "\n", "x\n"}},
        {"LinesOf4096", a(4096) + "\r\nx\r\n", {a(4096) + "\n", "x\n"}},
        {"LinesOf4097", a(4097) + "\r\nx\r\n", {a(4097) + "\n", "x\n"}},
        {"ManyRefills", std::string(3 * 4096 + 7, '\r') + "\n",
         {std::string(3 * 4096 + 6, '\r') + "\n"}},
    };
}

class ReadRules : public StreamTest, public ::testing::WithParamInterface<ReadCase> {};

std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const auto &l : lines)
        out += l;
    return out;
}

TEST_P(ReadRules, LinesByteForByte)
{
    const ReadCase &c = GetParam();
    writeFile(path("f"), c.file);
    LsStream *s = lsOpen(path("f").c_str(), "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lsKind(s), LS_KIND_DISK);
    EXPECT_FALSE(lsIsInteractive(s));
    // 20000 is above the longest delivered line, 12295 bytes in ManyRefills, so every line comes
    // back as one piece.
    EXPECT_EQ(readPieces(s, 20000), c.lines);
    EXPECT_TRUE(lsEof(s));
    EXPECT_FALSE(lsError(s));
    // End of file again, not an error.
    char buffer[8];
    // After the end is reached, further reads still return null and -1 without setting the error
    // indicator.
    EXPECT_EQ(lsGets(buffer, sizeof buffer, s, nullptr), nullptr);
    EXPECT_EQ(lsGetc(s), -1);
    EXPECT_FALSE(lsError(s));
    EXPECT_EQ(lsClose(s), 0);
    EXPECT_EQ(readFile(path("f")), c.file) << "reading changed the file";
}

TEST_P(ReadRules, EveryBufferSizeSplitsLikeFgets)
{
    const ReadCase &c = GetParam();
    writeFile(path("f"), c.file);
    const std::string delivered = joined(c.lines);
    // With fgets' meaning, a buffer of n bytes holds at most n-1 bytes plus the NUL. So size 3
    // splits "AB\n" into "AB" and "\n"; sizes 4095 to 4098 straddle the refill.
    for (size_t size : {2u, 3u, 5u, 4095u, 4096u, 4097u, 4098u}) {
        LsStream *s = lsOpen(path("f").c_str(), "r");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(readPieces(s, size), splitPieces(delivered, size)) << "buffer size " << size;
        EXPECT_EQ(lsClose(s), 0);
    }
}

TEST_P(ReadRules, ByteAtATime)
{
    const ReadCase &c = GetParam();
    writeFile(path("f"), c.file);
    LsStream *s = lsOpen(path("f").c_str(), "r");
    ASSERT_NE(s, nullptr);
    std::string got;
    // Only -1 ends the loop, so NUL bytes (value 0) are kept as data.
    for (int ch; (ch = lsGetc(s)) != -1;)
        got += static_cast<char>(ch);
    EXPECT_EQ(got, joined(c.lines));
    EXPECT_TRUE(lsEof(s));
    EXPECT_EQ(lsClose(s), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadRules, ::testing::ValuesIn(readCases()),
                         [](const auto &info) { return std::string(info.param.name); });

using ReadStream = StreamTest;

TEST_F(ReadStream, GetsAndGetcInterleave)
{
    writeFile(path("f"), "AB\r\nCD\r\nEF");
    LsStream *s = lsOpen(path("f").c_str(), "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lsGetc(s), 'A');
    char buffer[16];
    size_t stored = 0;
    // lsGetc and lsGets share one read position: after 'A' is taken, lsGets continues with "B\n".
    ASSERT_NE(lsGets(buffer, sizeof buffer, s, &stored), nullptr);
    EXPECT_EQ(std::string(buffer, stored), "B\n");
    EXPECT_EQ(lsGetc(s), 'C');
    EXPECT_EQ(lsGetc(s), 'D');
    // lsGetc also turns the file's CR LF into a single LF.
    EXPECT_EQ(lsGetc(s), '\n');
    ASSERT_NE(lsGets(buffer, sizeof buffer, s, &stored), nullptr);
    EXPECT_EQ(std::string(buffer, stored), "EF");
    EXPECT_EQ(lsClose(s), 0);
}

TEST_F(ReadStream, BufferOfOneStoresOnlyTheNul)
{
    writeFile(path("f"), "AB\r\n");
    LsStream *s = lsOpen(path("f").c_str(), "r");
    ASSERT_NE(s, nullptr);
    char buffer[2] = {'x', 'x'};
    size_t stored = 99;
    // A buffer of one stores only the terminating NUL, returns the buffer, reports 0 stored and
    // consumes nothing. The readPieces call below still gets the whole "AB\n".
    EXPECT_EQ(lsGets(buffer, 1, s, &stored), buffer);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(stored, 0u);
    // A size of zero returns null and likewise leaves the line unread.
    EXPECT_EQ(lsGets(buffer, 0, s, &stored), nullptr);
    EXPECT_EQ(readPieces(s, 100), std::vector<std::string>{"AB\n"});
    EXPECT_EQ(lsClose(s), 0);
}

TEST_F(ReadStream, EndOfFileDoesNotStopLaterReads)
{
    // The final Ctrl-Z is not consumed: once bytes follow it, it is data.
    writeFile(path("f"), "AB\x1a");
    LsStream *s = lsOpen(path("f").c_str(), "r");
    ASSERT_NE(s, nullptr);
    // While Ctrl-Z is the last byte, it is dropped and the reader reaches the end.
    EXPECT_EQ(readPieces(s, 100), std::vector<std::string>{"AB"});
    EXPECT_TRUE(lsEof(s));

    const int fd = open(path("f").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    // After the append, the old Ctrl-Z is followed by bytes, so it is read back as data in "\x1a"
    // "CD\n". The new final Ctrl-Z is dropped after "E".
    ASSERT_EQ(write(fd, "CD\r\nE\x1a", 6), 6);
    close(fd);
    EXPECT_EQ(readPieces(s, 100), (std::vector<std::string>{"\x1a" "CD\n", "E"}));
    EXPECT_EQ(lsClose(s), 0);
}

TEST_F(ReadStream, WrongDirectionFailsAndSetsTheIndicator)
{
    LsStream *w = lsOpen(path("f").c_str(), "w");
    ASSERT_NE(w, nullptr);
    // The number is cleared first, so LS_ENOTREAD can only come from the refused read.
    lsSetErrno(0);
    char buffer[8];
    size_t stored = 7;
    EXPECT_EQ(lsGets(buffer, sizeof buffer, w, &stored), nullptr);
    // The stored count is set to 0 on failure, even though it came in as 7.
    EXPECT_EQ(stored, 0u);
    EXPECT_TRUE(lsError(w));
    EXPECT_EQ(lsErrno(), LS_ENOTREAD);
    lsSetErrno(0);
    EXPECT_EQ(lsGetc(w), -1);
    EXPECT_EQ(lsErrno(), LS_ENOTREAD);
    EXPECT_EQ(lsClose(w), 0) << "the last transfer asked was a read";

    writeFile(path("g"), "AB");
    LsStream *r = lsOpen(path("g").c_str(), "r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(lsWrite("X", 1, 1, r), 0u);
    EXPECT_TRUE(lsError(r));
    // Once set, the error indicator refuses reads even though "AB" is still unread.
    EXPECT_EQ(lsGets(buffer, sizeof buffer, r, &stored), nullptr) << "the indicator stops reads";
    EXPECT_EQ(lsWrite("X", 1, 1, r), 0u);
    EXPECT_NE(lsClose(r), 0) << "the last transfer asked was a failed write";
    // The refused writes left nothing in the file.
    EXPECT_EQ(readFile(path("g")), "AB");
}

}  // namespace
