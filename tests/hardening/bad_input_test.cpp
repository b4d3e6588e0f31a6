/*
 * Hostile input files read to the end through the loaded handler: random
 * bytes, nothing but CRs, one huge line, an empty file, nothing but 0x1A.
 * Each READ is checked against what the line format says a reader gets,
 * byte for byte, and the record area is a heap block of exactly the
 * maximum record length + 2 bytes, so a byte stored past it is caught by
 * AddressSanitizer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "format_model.h"
#include "test_host.h"

using namespace testhost;
using formatmodel::ExpectedRead;

namespace {

struct Input {
    const char *name;
    std::string bytes;
};

std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto &c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::vector<Input> inputs()
{
    // Random bytes salted with line ends, so lines of every length occur.
    std::string salted = randomBytes(40000, 11);
    for (size_t i = 0; i < salted.size(); i += 1 + (static_cast<unsigned char>(salted[i]) % 97))
        salted[i] = '\n';
    return {
        {"RandomBytes", randomBytes(65536, 7)},
        {"RandomBytesWithLines", salted},
        {"OnlyCRs", std::string(10000, '\r')},
        {"OneHugeLine", std::string(100000, 'x') + "\r\n"},
        {"OneHugeLineNoEnd", std::string(99999, 'y')},
        {"Empty", ""},
        {"OnlyCtrlZ", std::string(5000, '\x1A')},
        {"CtrlZAndCRs", std::string(300, '\x1A') + std::string(300, '\r') + "\x1A"},
    };
}

class BadInput : public ::testing::TestWithParam<std::tuple<int, uint32_t>> {};

TEST_P(BadInput, EveryReadGivesTheFormatsRecordAndStaysInsideTheArea)
{
    const Input input = inputs()[std::get<0>(GetParam())];
    const uint32_t max = std::get<1>(GetParam());
    TempDir dir;
    const std::string path = dir.path("input.txt");
    writeFile(path, input.bytes);

    FileRecords file(path, max);
    ASSERT_EQ(file.recordArea.size(), rtqRecordAreaSize(max));
    // The area must be its own heap block of exactly that size for the
    // overrun check to bite: a fresh one, not the vector's.
    std::unique_ptr<char[]> area(new char[rtqRecordAreaSize(max)]);
    memset(area.get(), 0x7F, rtqRecordAreaSize(max));
    file.fcb.recordArea = area.get();
    file.init();
    file.open(RTQ_MODE_INPUT);
    ASSERT_EQ(file.fcb.statusCode, 0);

    const std::vector<ExpectedRead> expected =
        formatmodel::expectedReads(formatmodel::delivered(input.bytes, true), max);
    size_t declaratives = 0;
    journal().reset();
    for (size_t i = 0; i < expected.size(); ++i) {
        file.read();
        const ExpectedRead &e = expected[i];
        ASSERT_EQ(file.fcb.statusCode, e.status) << "READ " << i << " of " << expected.size();
        ASSERT_EQ(file.fcb.readLength, e.readLength) << "READ " << i;
        ASSERT_EQ(memcmp(area.get(), e.bytes.data(), e.bytes.size()), 0)
            << "READ " << i << ": " << hex(std::string(area.get(), e.bytes.size()).substr(0, 64)) << " ... expected "
            << hex(e.bytes.substr(0, 64));
        uint32_t b = static_cast<uint32_t>(e.bytes.size());
        while (b < e.spacesUpTo && area[b] == ' ')
            ++b;
        ASSERT_GE(b, e.spacesUpTo) << "READ " << i << ": no space at byte " << b;
        if (e.status != 0)
            ++declaratives;
    }
    // Past the end the answer stays 46, and nothing more is stored.
    for (int i = 0; i < 2; ++i) {
        file.read();
        EXPECT_EQ(file.fcb.statusCode, 46);
        ++declaratives;
    }
    EXPECT_EQ(journal().useProc.size(), declaratives);
    file.close();
    EXPECT_EQ(file.fcb.statusCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Combine(::testing::Range(0, static_cast<int>(inputs().size())),
                       ::testing::Values(0u, 1u, 5u, 80u, 4095u, 4096u, 70000u)),
    [](const auto &info) {
        return std::string(inputs()[std::get<0>(info.param)].name) + "_M" + std::to_string(std::get<1>(info.param));
    });

} // namespace
