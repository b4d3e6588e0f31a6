/*
 * File status reporting and the record lookups: the item's bytes in each
 * encoding with guard bytes around it, the one declarative call after the
 * item is written, a program without an item, and where fileDescriptionOf
 * looks.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frame/file_status.h"
#include "rtqrlib/rtq_host.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct ItemCase {
    const char *name;
    unsigned status;
    uint8_t encoding;
    Bytes item;
};

std::string hex(const Bytes &bytes)
{
    std::string text;
    char cell[4];
    for (unsigned char b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        text += cell;
    }
    return text;
}

struct UseCall {
    int useArgument;
    Bytes itemAtCall;
};

// A file whose FILE STATUS item sits inside a buffer of guard bytes, reached
// through a base cell plus an offset, with a declarative that notes what the
// item held when it ran.
class StatusItem : public ::testing::Test {
protected:
    static constexpr size_t itemOffset = 6;
    static constexpr unsigned char guard = 0xEE;

    StatusItem() : file(spec(), nullptr)
    {
        buffer.fill(guard);
        file.statusCell() = reinterpret_cast<char *>(buffer.data());
        file.description().statusOffset = itemOffset;
        file.setDeclarative([this](rtq::File &seen, int useArgument) {
            EXPECT_EQ(&seen, &file);
            Bytes item;
            if (seen.statusItem() != nullptr)
                item.assign(seen.statusItem(), seen.statusItem() + 4);
            calls.push_back({useArgument, item});
        });
    }

    static rtq::FileSpec spec()
    {
        rtq::FileSpec s;
        s.name = "status-item";
        return s;
    }

    void report(unsigned status)
    {
        FileControlBlock &fcb = file.fcb();
        fcb.statusCode = static_cast<uint16_t>(status);
        reportFileStatus(&fcb, &file.context(), fileDescriptionOf(&fcb, &file.context()));
    }

    // The buffer as it must be when exactly `item` was written at the offset.
    Bytes expectedBuffer(const Bytes &item) const
    {
        Bytes expected(buffer.size(), guard);
        std::copy(item.begin(), item.end(), expected.begin() + itemOffset);
        return expected;
    }

    Bytes bufferNow() const { return Bytes(buffer.begin(), buffer.end()); }

    std::array<unsigned char, 16> buffer{};
    rtq::File file;
    std::vector<UseCall> calls;
};

class StatusItemEncoding : public StatusItem, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(StatusItemEncoding, WritesExactlyTheItemThenRunsTheDeclarativeForTenAndAbove)
{
    const ItemCase &c = GetParam();
    file.description().statusEncoding = c.encoding;

    report(c.status);
    EXPECT_EQ(hex(bufferNow()), hex(expectedBuffer(c.item)));
    ASSERT_EQ(calls.size(), c.status >= 10 ? 1u : 0u);
    if (!calls.empty()) {
        EXPECT_EQ(calls[0].useArgument, 0);
        Bytes seen(calls[0].itemAtCall.begin(), calls[0].itemAtCall.begin() + c.item.size());
        EXPECT_EQ(hex(seen), hex(c.item)) << "the declarative ran before the item was written";
    }
    EXPECT_EQ(file.status(), int(c.status));

    // The item alone, without the declarative.
    buffer.fill(guard);
    writeStatusItem(&file.description(), c.status);
    EXPECT_EQ(hex(bufferNow()), hex(expectedBuffer(c.item)));
    EXPECT_EQ(calls.size(), c.status >= 10 ? 1u : 0u);
}

constexpr uint8_t ascii = 0x00, ebcdic = 0x80, national = 0x10;

INSTANTIATE_TEST_SUITE_P(
    Table, StatusItemEncoding,
    ::testing::Values(
        ItemCase{"Ascii00", 0, ascii, {0x30, 0x30}},
        ItemCase{"Ascii07", 7, ascii, {0x30, 0x37}},
        ItemCase{"Ascii10", 10, ascii, {0x31, 0x30}},
        ItemCase{"Ascii46", 46, ascii, {0x34, 0x36}},
        ItemCase{"Ebcdic00", 0, ebcdic, {0xF0, 0xF0}},
        ItemCase{"Ebcdic07", 7, ebcdic, {0xF0, 0xF7}},
        ItemCase{"Ebcdic10", 10, ebcdic, {0xF1, 0xF0}},
        ItemCase{"Ebcdic46", 46, ebcdic, {0xF4, 0xF6}},
        ItemCase{"National00", 0, national, {0x30, 0x00, 0x30, 0x00}},
        ItemCase{"National07", 7, national, {0x30, 0x00, 0x37, 0x00}},
        ItemCase{"National10", 10, national, {0x31, 0x00, 0x30, 0x00}},
        ItemCase{"National46", 46, national, {0x34, 0x00, 0x36, 0x00}},
        // EBCDIC is tested first: both bits give two EBCDIC digits.
        ItemCase{"BothBits07", 7, ebcdic | national, {0xF0, 0xF7}},
        ItemCase{"BothBits46", 46, ebcdic | national, {0xF4, 0xF6}},
        // Other bits of the encoding byte do not change the form.
        ItemCase{"OtherBits35", 35, 0x41, {0x33, 0x35}}),
    [](const auto &info) { return std::string(info.param.name); });

class NoStatusItem : public StatusItem, public ::testing::WithParamInterface<unsigned> {};

TEST_P(NoStatusItem, WritesNothingAndStillRunsTheDeclarative)
{
    unsigned status = GetParam();
    file.statusCell() = nullptr;
    file.description().statusOffset = 0;
    ASSERT_EQ(file.statusItem(), nullptr);

    report(status);
    EXPECT_EQ(hex(bufferNow()), hex(expectedBuffer({})));
    ASSERT_EQ(calls.size(), status >= 10 ? 1u : 0u);
    if (!calls.empty()) {
        EXPECT_EQ(calls[0].useArgument, 0);
        EXPECT_TRUE(calls[0].itemAtCall.empty());
    }
    // Without an item the program's status is statusCode itself.
    EXPECT_EQ(file.status(), int(status));
}

INSTANTIATE_TEST_SUITE_P(Statuses, NoStatusItem, ::testing::Values(0u, 7u, 10u, 30u, 46u));

// fileDescriptionOf with hand-made records: the index wins whenever its bit
// is set, whatever fileDesc holds.
struct LookupCase {
    const char *name;
    uint32_t stateFlags;
    uint32_t fileIndex;
    int expected;   // -1: the decoy in fileDesc, else the table entry
};

class DescriptionLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(DescriptionLookup, FollowsFileIndexWheneverItsBitIsSet)
{
    const LookupCase &c = GetParam();
    FileDescription decoy{}, first{}, second{}, third{};
    FileDescription *table[] = {&first, &second, &third};
    ProgramInfo info{};
    info.fileTable = table;
    ProgramContext ctx{};
    ctx.programInfo = &info;
    FileControlBlock fcb{};
    fcb.fileDesc = &decoy;
    fcb.stateFlags = c.stateFlags;
    fcb.fileIndex = c.fileIndex;

    const FileDescription *want = c.expected < 0 ? &decoy : table[c.expected];
    EXPECT_EQ(fileDescriptionOf(&fcb, &ctx), want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DescriptionLookup,
    ::testing::Values(LookupCase{"IndexOneIsTheFirstEntry", 0x01000000u, 1, 0},
                      LookupCase{"IndexThree", 0x01000000u, 3, 2},
                      LookupCase{"IndexWithHandlerBits", 0xD1000000u, 2, 1},
                      LookupCase{"NoIndexBit", 0x00000000u, 2, -1},
                      LookupCase{"HandlerBitsOnly", 0xD0000000u, 2, -1},
                      LookupCase{"NeighbouringBits", 0x02FFFFFFu, 1, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// A file declared to be found through the table reports in the encoding of
// that description, while fileDesc stays empty.
TEST(DescriptionByIndex, ReportingUsesTheTableEntry)
{
    rtq::FileSpec spec;
    spec.name = "by-index";
    spec.descriptionByIndex = true;
    spec.fileIndex = 3;
    spec.statusEncoding = rtq::StatusEncoding::Ebcdic;
    rtq::File file(spec, nullptr);
    ASSERT_EQ(file.fcb().fileDesc, nullptr);
    ASSERT_EQ(fileDescriptionOf(&file.fcb(), &file.context()), &file.description());
    ASSERT_EQ(file.programInfo().fileTable[2], &file.description());

    file.fcb().statusCode = 46;
    reportFileStatus(&file.fcb(), &file.context(), fileDescriptionOf(&file.fcb(), &file.context()));
    ASSERT_NE(file.statusItem(), nullptr);
    EXPECT_EQ(file.statusItem()[0], 0xF4);
    EXPECT_EQ(file.statusItem()[1], 0xF6);
    EXPECT_EQ(file.status(), 46);
}

}  // namespace
