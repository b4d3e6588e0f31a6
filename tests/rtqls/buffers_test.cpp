/*
 * The edges of rtqls's own buffers: the report's output buffer, seen piece
 * by piece through a C stream that journals each write it is given, and
 * standard input's 64 KiB pieces, through `rtqls write` and `rtqls read`
 * started as processes with their standard streams on regular files (so
 * every read of standard input gets a whole piece).
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"
#include "tools/rtqls/io.h"
#include "tools/rtqls/lines.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

constexpr size_t kOut = rtqls::Output::bufferSize;
constexpr size_t kPiece = rtqls::LineReader::pieceSize;

// ------------------------------------------------------------ output buffer

/* A C stream with no buffer of its own whose every write is journalled. */
struct Journal {
    std::vector<size_t> writes;
    std::string bytes;
};

ssize_t journalWrite(void *cookie, const char *data, size_t size)
{
    auto *j = static_cast<Journal *>(cookie);
    j->writes.push_back(size);
    j->bytes.append(data, size);
    return static_cast<ssize_t>(size);
}

struct OutputCase {
    const char *name;
    std::vector<size_t> lines;  // lengths, each put as a line
    std::vector<size_t> writes; // the pieces the stream must be given
};
void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

class OutputPieces : public ::testing::TestWithParam<OutputCase> {};

// The stream gets whole buffers and, at the finish, the rest: a count off
// by one either way shows as a piece of another size or bytes out of order.
TEST_P(OutputPieces, AreWholeBuffersThenTheRest)
{
    const OutputCase &c = GetParam();
    Journal journal;
    std::FILE *stream = fopencookie(&journal, "w", {nullptr, journalWrite, nullptr, nullptr});
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::setvbuf(stream, nullptr, _IONBF, 0), 0);
    std::string expected;
    // A line as one putLine, and as put of the bytes then of the LF.
    for (bool whole : {true, false}) {
        journal = Journal{};
        expected.clear();
        {
            rtqls::Output out(stream);
            for (size_t i = 0; i < c.lines.size(); ++i) {
                const std::string line(c.lines[i], static_cast<char>('a' + i % 26));
                ASSERT_TRUE(whole ? out.putLine(line) : out.put(line) && out.put("\n"));
                expected += line + '\n';
            }
            EXPECT_TRUE(out.finish());
        }
        EXPECT_EQ(journal.writes, c.writes) << (whole ? "putLine" : "put");
        EXPECT_TRUE(journal.bytes == expected) << "the bytes differ";
    }
    std::fclose(stream);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputPieces,
    ::testing::Values(
        OutputCase{"OneByteShortOfFull", {kOut - 2}, {kOut - 1}},
        OutputCase{"ExactlyFull", {kOut - 1}, {kOut}},
        OutputCase{"OneByteOver", {kOut}, {kOut, 1}},
        OutputCase{"ARecordAsLargeAsTheBuffer", {kOut, 3}, {kOut, 5}},
        OutputCase{"LinesThatFillItExactly", std::vector<size_t>(17, 4095), {kOut, 4096}},
        OutputCase{"LinesThatCrossIt", std::vector<size_t>(700, 99), {kOut, 700 * 100 - kOut}},
        OutputCase{"ARecordOneByteShortOfTwoBuffers", {2 * kOut - 1}, {kOut, kOut}},
        OutputCase{"ARecordOfTwoBuffersAndMore", {2 * kOut + 10, 0}, {kOut, kOut, 12}}),
    [](const auto &info) { return std::string(info.param.name); });

// A failed write ends the output: nothing is written after it, and every
// later put says so.
TEST(Output, NothingAfterAFailure)
{
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    rtqls::Output out(full);
    const std::string line(kOut / 2, 'x');
    EXPECT_TRUE(out.putLine(line));
    EXPECT_FALSE(out.putLine(line)) << "the buffer filled and its write failed";
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_FALSE(out.putLine("y"));
    EXPECT_FALSE(out.put(""));
    EXPECT_FALSE(out.finish());
    std::fclose(full);
}

// ------------------------------------------------- rtqls on regular files

class Pieces : public TempDirTest {
protected:
    Pieces() : TempDirTest("rtqlspieces") {}

    /* rtqls in the test's directory, standard input and output on files;
     * its exit status, with its standard error in err. */
    int rtqls(const std::vector<std::string> &args, const std::string &input, std::string &out, std::string &err)
    {
        writeFile(path(".in"), input);
        const int in = open(path(".in").c_str(), O_RDONLY);
        const int o = open(path(".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(path(".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string where = dir();
        const pid_t pid = testprocess::start(RTQLS_PROGRAM, args, in, o, e, [&] {
            if (chdir(where.c_str()) != 0)
                _exit(126);
        });
        for (int fd : {in, o, e})
            close(fd);
        const int status = testprocess::finish(pid);
        out = readFile(path(".out"));
        err = readFile(path(".err"));
        return status;
    }
};

/* Lines of these lengths, each of letters, each with its LF but perhaps the
 * last. */
std::string lines(const std::vector<size_t> &lengths, bool lastLf = true)
{
    std::string text;
    for (size_t i = 0; i < lengths.size(); ++i) {
        text += std::string(lengths[i], static_cast<char>('A' + i % 26));
        if (lastLf || i + 1 < lengths.size())
            text += '\n';
    }
    return text;
}

/* `count` lines of 99 bytes (100 with their LFs), then `rest`. */
std::vector<size_t> after(size_t count, std::vector<size_t> rest)
{
    std::vector<size_t> all(count, 99);
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

struct WriteCase {
    const char *name;
    std::vector<size_t> lengths;
    bool lastLf;
    size_t tooLong;  // 0, or the length of line 656, which is one byte too long
};
void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

class WriteAcrossPieces : public Pieces, public ::testing::WithParamInterface<WriteCase> {};

// Record length 100; each case puts a line's end at or near the 64 KiB
// boundary of standard input's pieces.
TEST_P(WriteAcrossPieces, KeepsEveryLineWhole)
{
    static_assert(kPiece == 65536, "the cases count from a 64 KiB piece");
    const WriteCase &c = GetParam();
    const std::string input = lines(c.lengths, c.lastLf);
    std::string out, err;
    const int status = rtqls({"write", "--record-length", "100", "f.dat"}, input, out, err);
    std::string expected;
    for (size_t i = 0; i < c.lengths.size() && !(c.tooLong != 0 && i == 655); ++i)
        expected += std::string(c.lengths[i], static_cast<char>('A' + i % 26)) + "\r\n";
    EXPECT_EQ(readFile(path("f.dat")) == expected, true) << "the file is not the lines";
    if (c.tooLong == 0) {
        EXPECT_EQ(status, 0) << err;
        return;
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("line 656: WRITE gave status 44"), std::string::npos) << err;
    EXPECT_NE(err.find("the line has " + std::to_string(c.tooLong) + " bytes"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteAcrossPieces,
    ::testing::Values(
        WriteCase{"LfIsThePiecesLastByte", after(655, {35, 7}), true, 0},
        WriteCase{"LfIsTheNextPiecesFirstByte", after(655, {36, 7}), true, 0},
        WriteCase{"LineOfTheRecordLengthAcrossTheBoundary", after(655, {100, 7}), true, 0},
        WriteCase{"LineOneByteTooLongAcrossTheBoundary", after(655, {101, 7}), true, 101},
        WriteCase{"LineOneByteTooLongEndingAtTheBoundary", after(654, {33, 101, 7}), true, 101},
        WriteCase{"InputEndsWithoutLfAtTheBoundary", after(655, {36}), false, 0},
        WriteCase{"EmptyLineRightAfterTheBoundary", after(655, {35, 0, 7}), true, 0}),
    [](const auto &info) { return std::string(info.param.name); });

class ReadAroundTheBuffer : public Pieces, public ::testing::WithParamInterface<size_t> {};

// Records around the output buffer's size, each followed by a short one,
// come out exactly as they went in.
TEST_P(ReadAroundTheBuffer, PrintsEveryRecordWhole)
{
    const size_t length = GetParam();
    const std::string input = lines({length, 5, length, 0});
    std::string out, err;
    const std::string len = std::to_string(length);
    ASSERT_EQ(rtqls({"write", "--record-length", len, "f.dat"}, input, out, err), 0) << err;
    EXPECT_EQ(rtqls({"read", "--record-length", len, "f.dat"}, "", out, err), 0) << err;
    EXPECT_TRUE(out == input) << "read gave " << out.size() << " bytes, not " << input.size();
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReadAroundTheBuffer,
    ::testing::Values(kOut - 2, kOut - 1, kOut, kOut + 1, 2 * kOut - 1));

} // namespace
