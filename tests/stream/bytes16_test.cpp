/*
 * The sixteen-byte steps and the white-space rule built on them. Each step
 * with an SSE2 body is held to its scalar twin on blocks where the sought
 * byte stands in every lane pattern that matters (none, one at each lane,
 * all, random mixes), so a fault in either body shows on x86-64; the
 * scalar twins serve the 32-bit builds in production, where the same
 * tables run through them. The lane arithmetic is checked on every mask.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "handler/white_space.h"
#include "stream/bytes16.h"

namespace {

using namespace rtq::bytes16;

constexpr unsigned char kSought = 0x0A;

// Blocks of 16 bytes (with 16 bytes of slack after, for the copies): each
// single lane sought, no lane, every lane, and mixes from a fixed generator.
std::vector<std::string> blocks()
{
    std::vector<std::string> all;
    all.push_back(std::string(16, 'x'));
    all.push_back(std::string(16, static_cast<char>(kSought)));
    for (unsigned lane = 0; lane < 16; ++lane) {
        std::string b(16, ' ');
        b[lane] = static_cast<char>(kSought);
        all.push_back(b);
        std::string c(16, static_cast<char>(kSought));
        c[lane] = static_cast<char>(0x8A);  // high bit set, one bit off
        all.push_back(c);
    }
    uint32_t seed = 7;
    for (unsigned n = 0; n < 200; ++n) {
        std::string b;
        for (unsigned i = 0; i < 16; ++i) {
            seed = seed * 1103515245u + 12345u;
            const unsigned pick = (seed >> 16) % 4;
            b += static_cast<char>(pick == 0 ? kSought : pick == 1 ? 0xFF : pick == 2 ? 0x00 : 0x0B);
        }
        all.push_back(b);
    }
    return all;
}

const unsigned char *bytes(const std::string &s)
{
    return reinterpret_cast<const unsigned char *>(s.data());
}

// Bit i for lane i, from the block itself.
uint32_t lanesOf(const std::string &block, unsigned char byte)
{
    uint32_t mask = 0;
    for (unsigned i = 0; i < 16; ++i)
        if (static_cast<unsigned char>(block[i]) == byte)
            mask |= 1u << i;
    return mask;
}

TEST(Bytes16, TheScalarTwinsFindAndCopyTheLanesOfEveryBlock)
{
    for (const std::string &block : blocks()) {
        const uint32_t want = lanesOf(block, kSought);
        EXPECT_EQ(scalar::equalLanes(bytes(block), kSought), want) << testing::PrintToString(block);
        unsigned char out[16] = {};
        EXPECT_EQ(scalar::copyEqualLanes(out, bytes(block), kSought), want);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 16), block);
        unsigned char kept[16] = {};
        EXPECT_EQ(scalar::copyWhenAbsent(kept, bytes(block), kSought), want == 0);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(kept), 16), want == 0 ? block : std::string(16, '\0'));
    }
}

#if RTQ_BYTES16_SSE2
TEST(Bytes16, TheSse2BodiesAnswerAsTheirScalarTwins)
{
    for (const std::string &block : blocks()) {
        for (unsigned char byte : {kSought, static_cast<unsigned char>(0xFF), static_cast<unsigned char>(0x00)}) {
            EXPECT_EQ(sse2::equalLanes(bytes(block), byte), scalar::equalLanes(bytes(block), byte));
            unsigned char a[16] = {}, b[16] = {};
            EXPECT_EQ(sse2::copyEqualLanes(a, bytes(block), byte), scalar::copyEqualLanes(b, bytes(block), byte));
            EXPECT_EQ(std::string(reinterpret_cast<char *>(a), 16), std::string(reinterpret_cast<char *>(b), 16));
            unsigned char c[16] = {}, d[16] = {};
            EXPECT_EQ(sse2::copyWhenAbsent(c, bytes(block), byte), scalar::copyWhenAbsent(d, bytes(block), byte));
            EXPECT_EQ(std::string(reinterpret_cast<char *>(c), 16), std::string(reinterpret_cast<char *>(d), 16));
        }
    }
}
#endif

TEST(Bytes16, TheLaneArithmeticHoldsForEveryMask)
{
    for (uint32_t mask = 1; mask <= kAllLanes; ++mask) {
        unsigned low = 0;
        while (!(mask & (1u << low)))
            ++low;
        unsigned high = 15;
        while (!(mask & (1u << high)))
            --high;
        ASSERT_EQ(firstLane(mask), low) << mask;
        ASSERT_EQ(highestLane(mask), high) << mask;
        ASSERT_EQ(lanesAfterLast(mask), 15 - high) << mask;
        ASSERT_EQ(otherLanes(mask) | mask, kAllLanes) << mask;
        ASSERT_EQ(otherLanes(mask) & mask, 0u) << mask;
    }
}

struct Kept {
    const char *name;
    std::string record;
    unsigned char space;
    std::size_t kept;
};

TEST(WhiteSpace, TheKeptLengthDropsExactlyTheTrailingWhiteSpace)
{
    const std::string sixteen(16, ' ');
    const std::vector<Kept> cases = {
        {"empty", "", 0x20, 0},
        {"spaces only", "     ", 0x20, 0},
        {"each white byte", std::string("AB\t\n\v\f\r ", 8), 0x20, 2},
        {"CR LF", "AB\r\n", 0x20, 2},
        {"NUL is data", std::string("AB\0", 3), 0x20, 3},
        {"0x40 is data in ASCII", "AB@", 0x20, 3},
        {"0x40 is the EBCDIC space", "AB@@", 0x40, 2},
        {"0x20 still drops in EBCDIC", "AB@ @ ", 0x40, 2},
        {"0xA0 is data", "AB\xA0", 0x20, 3},
        {"0x1F and 0x21 are data", "A\x1F", 0x20, 2},
        {"white run of exactly sixteen", "X" + sixteen, 0x20, 1},
        {"data at lane 15 of the last sixteen", sixteen + "Y" + std::string(15, ' '), 0x20, 17},
        {"data at lane 0 of the last sixteen", sixteen + std::string(15, ' ') + "Z", 0x20, 32},
        {"another white byte where the spaces stop", "W\t" + sixteen + sixteen, 0x20, 1},
        {"a form feed among sixteen spaces", "V" + std::string(7, ' ') + "\f" + std::string(8, ' '), 0x20, 1},
    };
    for (const Kept &c : cases)
        EXPECT_EQ(rtq::keptLength(bytes(c.record), c.record.size(), c.space), c.kept) << c.name;
}

// Every length up to a few runs of sixteen, the last data byte at every
// place, and a tail of mixed white space: the sixteen-byte steps must stop
// exactly there.
TEST(WhiteSpace, TheKeptLengthIsRightAtEveryBoundaryOfTheSixteenByteSteps)
{
    const std::string white = " \t \n \v \f \r  ";
    for (std::size_t length = 0; length <= 70; ++length) {
        for (std::size_t last = 0; last <= length; ++last) {
            std::string r(length, ' ');
            for (std::size_t i = 0; i < last; ++i)
                r[i] = static_cast<char>('a' + i % 26);
            for (std::size_t i = last; i < length; ++i)
                r[i] = white[(i * 7) % white.size()];
            ASSERT_EQ(rtq::keptLength(bytes(r), r.size(), 0x20), last) << "length " << length;
        }
    }
}

}  // namespace
