/*
 * rtqls check and rtqls convert, run as programs of their own on real
 * files: on a table of files, check must give the counts this test works
 * out from the bytes by itself; convert must write each line as the
 * handler writes it, and what it writes must check clean; a refused
 * conversion must leave nothing behind; a 1 GiB file is checked in fixed
 * memory.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtqls_process.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

/* The number after "key": in rtqls check's JSON (the first one after
 * `after`, when given); -1 when absent. */
long long jsonNumber(const std::string &json, const std::string &key, const std::string &after = "")
{
    size_t from = after.empty() ? 0 : json.find("\"" + after + "\"");
    size_t at = from == std::string::npos ? from : json.find("\"" + key + "\": ", from);
    if (at == std::string::npos)
        return -1;
    return std::atoll(json.c_str() + at + key.size() + 4);
}

bool jsonTrue(const std::string &json, const std::string &key)
{
    return json.find("\"" + key + "\": true") != std::string::npos;
}

class CheckTest : public RtqlsProcess {};

// ------------------------------------------------------------ the model

/* What the file holds, worked out line by line from its bytes. */
struct Expected {
    long long lines = 0, records = 0, longLines = 0, longest = 0, crLf = 0, lf = 0, noEnd = 0;
    long long loneCr = 0, ctrlZInside = 0, nul = 0, formFeed = 0, tab = 0, trailing = 0;
    bool ctrlZAtEnd = false;
    std::string converted;  // each line as WRITE leaves it
    bool fits = true;       // no line longer than the record
};

Expected model(std::string text, uint32_t n)
{
    Expected e;
    if (!text.empty() && text.back() == '\x1a') {
        e.ctrlZAtEnd = true;
        text.pop_back();
    }
    for (size_t start = 0; start < text.size();) {
        size_t lf = text.find('\n', start);
        bool ended = lf != std::string::npos;
        std::string line = text.substr(start, ended ? lf - start : std::string::npos);
        start = ended ? lf + 1 : text.size();
        ++e.lines;
        if (ended && !line.empty() && line.back() == '\r') {
            line.pop_back();
            ++e.crLf;
        } else if (ended) {
            ++e.lf;
        } else {
            e.noEnd = e.lines;
        }
        const long long length = (long long)line.size();
        // A record takes n + 1 bytes of a longer line; a line end after a
        // full record still makes an empty one.
        e.records += ended ? length / (n + 1) + 1 : (length + n) / (n + 1);
        e.longLines += length > n;
        e.longest = std::max(e.longest, length);
        auto has = [&](char c) { return line.find(c) != std::string::npos; };
        e.loneCr += has('\r');
        e.ctrlZInside += has('\x1a');
        e.nul += has('\0');
        e.formFeed += has('\f');
        e.tab += has('\t');
        size_t kept = line.find_last_not_of(std::string(" \t\v\f\r", 5));
        std::string trimmed = kept == std::string::npos ? "" : line.substr(0, kept + 1);
        e.trailing += trimmed.size() != line.size();
        e.fits = e.fits && line.size() <= n;  // WRITE weighs the length before it trims
        e.converted += trimmed + "\r\n";
    }
    return e;
}

struct FileCase {
    const char *name;
    std::string bytes;
    uint32_t n;
};

void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.name << ", record length " << c.n;
}

std::string repeat(char c, size_t count)
{
    return std::string(count, c);
}

const std::vector<FileCase> kFiles = {
    {"Empty", "", 5},
    {"CrLf", "AB\r\nCD\r\n", 5},
    {"LoneLf", "AB\nCD\n", 5},
    {"MixedWithLoneCr", "A\rB\r\nC\nD\rE\r\n", 5},
    {"LongLines", "ABCDEFGHIJKL\r\nXY\r\nABCDEFGHIJK\n", 5},
    {"ExactlyNAndNPlusOne", "ABCDE\r\nABCDEF\r\nABCDEFG\r\n", 5},
    {"LastLineWithoutEnd", "AB\r\nCDEFGHI", 5},
    {"LastLineOfExactlyNWithoutEnd", "AB\r\nCDEFG", 5},
    {"LastLineEndingInCr", "AB\r\nCD\r", 5},
    {"CtrlZAtTheEnd", "AB\r\n\x1a", 5},
    {"CtrlZAfterALineWithoutEnd", "AB\r\nCD\x1a", 5},
    {"CtrlZInside", "A\x1a" "B\r\n\x1a\r\n", 5},
    {"TwoCtrlZAtTheEnd", "AB\r\n\x1a\x1a", 5},
    {"OnlyCtrlZ", "\x1a", 5},
    {"Nul", std::string("A\0B\r\n\0\r\n\0\0\0\0\0\0\0\r\n", 17), 5},
    {"FormFeedTabTrailingSpace", "A\fB\r\nC\tD \r\n\f\r\nE\t\r\n", 5},
    {"EmptyLines", "\r\n\n\r\nX\r\n", 1},
    // A CR LF split between two reads of the bytes, and a lone CR at the
    // same place, in long lines read in many records.
    {"CrLfAcrossTheBuffer", repeat('x', 65535) + "\r\n" + repeat('y', 10) + "\r\n", 1000},
    {"LoneCrAcrossTheBuffer", repeat('x', 65535) + "\r" + repeat('y', 70000) + "\n", 999},
    {"FitsAtAnyLength", repeat('x', 65536) + "\r\n", 65536},
};

class CheckFile : public CheckTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CheckFile, CountsWhatAProgramReadsLineByLine)
{
    const FileCase &c = GetParam();
    writeFile(path("in.txt"), c.bytes);
    const Expected e = model(c.bytes, c.n);
    Outcome o = rtqls({"check", "--json", "--record-length", std::to_string(c.n), "in.txt"});
    const std::string &j = o.out;
    EXPECT_EQ(jsonNumber(j, "bytes"), (long long)c.bytes.size()) << j;
    EXPECT_EQ(jsonNumber(j, "lines"), e.lines) << j;
    EXPECT_EQ(jsonNumber(j, "records"), e.records) << j;
    EXPECT_EQ(jsonNumber(j, "count", "longLines"), e.longLines) << j;
    EXPECT_EQ(jsonNumber(j, "length", "longestLine"), e.longest) << j;
    EXPECT_EQ(jsonNumber(j, "count", "crLf"), e.crLf) << j;
    EXPECT_EQ(jsonNumber(j, "count", "lf"), e.lf) << j;
    EXPECT_EQ(jsonNumber(j, "none"), e.noEnd) << j;  // null (read as 0) when every line is ended
    EXPECT_EQ(jsonNumber(j, "count", "loneCr"), e.loneCr) << j;
    EXPECT_EQ(jsonNumber(j, "count", "ctrlZInside"), e.ctrlZInside) << j;
    EXPECT_EQ(jsonNumber(j, "count", "nul"), e.nul) << j;
    EXPECT_EQ(jsonNumber(j, "count", "formFeed"), e.formFeed) << j;
    EXPECT_EQ(jsonNumber(j, "count", "tab"), e.tab) << j;
    EXPECT_EQ(jsonNumber(j, "count", "trailingWhiteSpace"), e.trailing) << j;
    EXPECT_EQ(jsonTrue(j, "ctrlZAtEnd"), e.ctrlZAtEnd) << j;
    const bool clean = e.longLines == 0 && e.trailing == 0;
    EXPECT_EQ(jsonTrue(j, "clean"), clean) << j;
    EXPECT_EQ(o.exit, clean ? 0 : 1) << o.err;
    EXPECT_TRUE(jsonTrue(j, "clean") || o.err.empty()) << o.err;

    // The text report tells the same verdict.
    Outcome text = rtqls({"check", "--record-length", std::to_string(c.n), "in.txt"});
    EXPECT_EQ(text.exit, o.exit);
    EXPECT_NE(text.out.find(clean ? "result: reads back one record per line" : "result: does not read back"),
              std::string::npos)
        << text.out;
}

TEST_P(CheckFile, ConvertWritesEachLineAsTheHandlerDoesAndTheResultChecksClean)
{
    const FileCase &c = GetParam();
    writeFile(path("in.txt"), c.bytes);
    const Expected e = model(c.bytes, c.n);
    writeFile(path("out.txt"), "the old OUT");
    Outcome o = rtqls({"convert", "--record-length", std::to_string(c.n), "in.txt", "out.txt"});
    if (!e.fits) {
        // Refused (44): OUT as it was, and no temporary file left.
        EXPECT_EQ(o.exit, 1);
        EXPECT_NE(o.err.find("status 44"), std::string::npos) << o.err;
        EXPECT_EQ(readFile(path("out.txt")), "the old OUT");
        EXPECT_EQ(entries(), (std::vector<std::string>{"in.txt", "out.txt"}));
        return;
    }
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(readFile(path("out.txt")), e.converted);
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.txt", "out.txt"}));
    Outcome checked = rtqls({"check", "--record-length", std::to_string(c.n), "out.txt"});
    EXPECT_EQ(checked.exit, 0) << checked.out;

    // The other way: LF alone, and it checks clean as well.
    o = rtqls({"convert", "--to-lf", "--record-length", std::to_string(c.n), "in.txt", "lf.txt"});
    ASSERT_EQ(o.exit, 0) << o.err;
    std::string lfOnly = e.converted;
    for (size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;)
        lfOnly.erase(at, 1);
    EXPECT_EQ(readFile(path("lf.txt")), lfOnly);
    EXPECT_EQ(rtqls({"check", "--record-length", std::to_string(c.n), "lf.txt"}).exit, 0);
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.txt", "lf.txt", "out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Files, CheckFile, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase> &info) { return info.param.name; });

TEST_F(CheckTest, ConvertWithoutARecordLengthKeepsEveryLineWhole)
{
    const std::string bytes = "short\r\n" + repeat('z', 300) + "  \nend";
    writeFile(path("in.txt"), bytes);
    Outcome o = rtqls({"convert", "in.txt", "out.txt"});
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(readFile(path("out.txt")), "short\r\n" + repeat('z', 300) + "\r\nend\r\n");
    EXPECT_EQ(rtqls({"check", "--record-length", "300", "out.txt"}).exit, 0);
}

TEST_F(CheckTest, AConversionThatCannotStartLeavesNothing)
{
    writeFile(path("in.txt"), "AB\r\n");
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    for (const Case &c : std::vector<Case>{
             {{"convert", "absent.txt", "out.txt"}, 1},
             {{"convert", ".", "out.txt"}, 1},                   // a directory is no line file
             {{"convert", "in.txt", "no-such-dir/out.txt"}, 1},  // nowhere to write
             {{"convert", "in.txt"}, 2},
             {{"convert", "in.txt", "out.txt", "more.txt"}, 2},
             {{"convert", "--record-length", "0", "in.txt", "out.txt"}, 2},
             {{"check", "--record-length", "x", "in.txt"}, 2},
             {{"check", "absent.txt"}, 1},
             {{"check", "."}, 1},
         }) {
        Outcome o = rtqls(c.args);
        EXPECT_EQ(o.exit, c.exit) << c.args[0] << " " << c.args.back() << ": " << o.err;
        EXPECT_FALSE(o.err.empty());
        EXPECT_EQ(entries(), std::vector<std::string>{"in.txt"}) << c.args.back();
    }
}

// ------------------------------------------------------------ large files

TEST_F(CheckTest, AGibibyteFileIsCheckedInFixedMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "checked in the plain builds; a sanitizer's own memory would hide the figure";
#endif
    if (!testprocess::emulatorWords().empty())
        GTEST_SKIP() << "checked in the native build: a gibibyte under the emulator takes minutes";
    // Sparse: one line of a gibibyte of NUL between two short ones.
    const uint64_t size = uint64_t(1) << 30;
    {
        int fd = open(path("big.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "AB\r\n", 4, 0), 4);
        ASSERT_EQ(pwrite(fd, "XY\r\nlast\r\n", 10, off_t(size - 10)), 10);
        close(fd);
    }
    const uint32_t n = 4096;
    const long long big = (long long)(size - 12);  // the NULs and XY
    Outcome o = rtqls({"check", "--json", "--record-length", std::to_string(n), "big.txt"});
    EXPECT_EQ(o.exit, 1) << o.err;
    EXPECT_EQ(jsonNumber(o.out, "lines"), 3) << o.out;
    EXPECT_EQ(jsonNumber(o.out, "records"), 1 + (big / (n + 1) + 1) + 1) << o.out;
    EXPECT_EQ(jsonNumber(o.out, "length", "longestLine"), big) << o.out;
    EXPECT_EQ(jsonNumber(o.out, "count", "nul"), 1) << o.out;
    // A few MiB of program and libraries; nothing in proportion to the file.
    EXPECT_LT(o.peakKb, 32 * 1024) << "peak resident size in KiB";
}

}  // namespace
