/*
 * A large text file through the stream layer and back: written in pieces of
 * every size (with flushes and mode switches between them) and compared
 * byte for byte with an independent encoder, then read with buffers of every
 * size and single bytes and compared with an independent decoder.
 */
#include <random>
#include <ostream>
#include <string>

#include "format_model.h"
#include "temp_dir_test.h"
#include "test_files.h"
#include "stream/ls_impl.h"
#include "stream/ls_stream.h"

namespace {

using testfiles::readFile;

struct Workload {
    const char *name;
    size_t bytes;        // handed to the stream in total
    unsigned controlPct; // per mille of bytes that are CR, LF, Ctrl-Z or NUL
    unsigned longPct;    // percent of lines of 4000 to 9000 bytes
    bool switches;       // mode switches to "ab" and back to "a" on the way
    unsigned seed;
};

#ifndef RTQ_TEST_EMULATOR
#define RTQ_TEST_EMULATOR ""
#endif

// Under an emulator (the 32-bit build) the largest workload would take
// minutes; the same mix at 8 MB still crosses thousands of buffers.
size_t workloadBytes(const Workload &w)
{
    const size_t emulatedCap = 8u << 20;
    return RTQ_TEST_EMULATOR[0] != '\0' && w.bytes > emulatedCap ? emulatedCap : w.bytes;
}

std::string makeContent(const Workload &w, std::mt19937_64 &rng)
{
    const size_t total = workloadBytes(w);
    static const char controls[] = {'\r', '\n', '\x1a', '\0', '\r', '\x1a'};
    std::string s;
    s.reserve(total);
    std::uniform_int_distribution<unsigned> pct(0, 99), mille(0, 999), printable(0x20, 0x7e);
    while (s.size() < total) {
        const size_t length = pct(rng) < w.longPct ? 4000 + rng() % 5000 : rng() % 160;
        for (size_t i = 0; i < length; ++i)
            s += mille(rng) < w.controlPct ? controls[rng() % sizeof controls] : static_cast<char>(printable(rng));
        switch (rng() % 8) {
        case 0: s += "\r\n"; break;       // a CR LF handed in
        case 1: s += "\n\n\n"; break;     // blank lines
        case 2: s += "\x1a"; break;       // a Ctrl-Z ending a line's data
        default: s += '\n'; break;
        }
    }
    s.resize(total);
    return s;
}

void PrintTo(const Workload &c, std::ostream *os) { *os << c.name; }

class Workloads : public TempDirTest, public ::testing::WithParamInterface<Workload> {};

TEST_P(Workloads, WrittenAndReadBackAgainstReferences)
{
    const Workload w = GetParam();
    std::mt19937_64 rng(w.seed);
    const std::string content = makeContent(w, rng);
    const std::string file = path("big.txt");

    // Writing: the expected disk image follows the mode in force for each
    // piece, and a switch to "a" cuts a final Ctrl-Z of what is on disk.
    std::string expected;
    LsStream *s = lsOpen(file.c_str(), "w");
    ASSERT_NE(s, nullptr);
    bool binary = false;
    size_t at = 0;
    while (at < content.size()) {
        const unsigned pick = rng() % 100;
        size_t piece = pick < 60 ? 1 + rng() % 120 : pick < 90 ? 1 + rng() % 5000 : 1 + rng() % 20000;
        if (piece > content.size() - at)
            piece = content.size() - at;
        const size_t itemSize = rng() % 4 == 0 ? 1 + rng() % 7 : 1;
        const size_t items = piece / itemSize == 0 ? 1 : piece / itemSize;
        const size_t handed = items * itemSize <= content.size() - at ? items * itemSize : content.size() - at;
        const size_t count = handed / itemSize;
        const size_t taken = lsWrite(content.data() + at, itemSize, count, s);
        ASSERT_EQ(taken, count) << "at " << at;
        const std::string part = content.substr(at, count * itemSize);
        expected += binary ? part : formatmodel::encodeText(part);
        at += count * itemSize;
        if (count == 0) {  // a last piece shorter than an item
            ASSERT_EQ(lsWrite(content.data() + at, 1, content.size() - at, s), content.size() - at);
            const std::string rest = content.substr(at);
            expected += binary ? rest : formatmodel::encodeText(rest);
            at = content.size();
        }
        if (rng() % 50 == 0) {
            ASSERT_EQ(lsFlush(s), 0);
        }
        if (w.switches && rng() % 40 == 0) {
            binary = !binary;
            ASSERT_EQ(lsReopen(binary ? "ab" : "a", s), s);
            if (!binary && !expected.empty() && expected.back() == '\x1a')
                expected.pop_back();
        }
    }
    ASSERT_FALSE(lsError(s));
    ASSERT_EQ(lsClose(s), 0);
    const std::string onDisk = readFile(file);
    ASSERT_EQ(onDisk.size(), expected.size());
    if (onDisk != expected) {
        size_t i = 0;
        while (onDisk[i] == expected[i])
            ++i;
        FAIL() << "first difference at byte " << i;
    }

    // Reading: every fgets piece and every single byte is the reference's.
    const std::string delivered = formatmodel::delivered(onDisk, true);
    s = lsOpen(file.c_str(), "r");
    ASSERT_NE(s, nullptr);
    std::string buffer(20001, '\0');
    size_t pos = 0;
    for (;;) {
        if (rng() % 10 == 0) {
            const int c = lsGetc(s);
            if (pos == delivered.size()) {
                ASSERT_EQ(c, -1);
                break;
            }
            ASSERT_EQ(c, static_cast<unsigned char>(delivered[pos])) << "byte " << pos;
            ++pos;
            continue;
        }
        const size_t size = rng() % 3 == 0 ? 2 + rng() % 20000 : 2 + rng() % 300;
        size_t stored = 0;
        char *got = lsGets(buffer.data(), size, s, &stored);
        if (pos == delivered.size()) {
            ASSERT_EQ(got, nullptr);
            break;
        }
        ASSERT_NE(got, nullptr) << "at delivered byte " << pos;
        size_t want = delivered.size() - pos < size - 1 ? delivered.size() - pos : size - 1;
        const size_t lf = delivered.find('\n', pos);
        if (lf != std::string::npos && lf - pos + 1 < want)
            want = lf - pos + 1;
        ASSERT_EQ(stored, want) << "at delivered byte " << pos;
        ASSERT_EQ(std::string(buffer.data(), stored), delivered.substr(pos, want)) << "at delivered byte " << pos;
        ASSERT_EQ(buffer[stored], '\0');
        pos += stored;
    }
    EXPECT_TRUE(lsEof(s));
    EXPECT_FALSE(lsError(s));
    // The end stays the end when asked again.
    EXPECT_EQ(lsGets(buffer.data(), 100, s, nullptr), nullptr);
    EXPECT_EQ(lsGetc(s), -1);
    EXPECT_EQ(lsClose(s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Large, Workloads,
    ::testing::Values(
        Workload{"MixedLines50MB", 50u << 20, 4, 3, false, 1},
        Workload{"DenseControlsWithSwitches", 6u << 20, 120, 2, true, 2},
        Workload{"LongLinesAndSwitches", 6u << 20, 10, 40, true, 3},
        Workload{"NearlyAllControlBytes", 2u << 20, 900, 5, true, 4}),
    [](const ::testing::TestParamInfo<Workload> &info) { return std::string(info.param.name); });
}
