/*
 * The host records as the built program sees them: each contract field at
 * its offset with its width, read through its own type from a byte image of
 * the record, on the pointer width the build was configured for; and a second
 * process of this program started the way tests start helpers (through the
 * emulator when there is one).
 */
#include "host/rtq_records.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

template <typename T> uint64_t asUnsigned(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<uintptr_t>(value);
    else
        return static_cast<uint64_t>(value);
}

struct FieldRow {
    const char *name;
    size_t offset;        // where the compiler put it
    size_t width;         // how wide the compiler made it
    size_t narrowOffset;  // the contract, 4-byte pointers
    size_t wideOffset;    // the contract, 8-byte pointers
    size_t contractWidth; // 0: pointer-sized
    size_t recordSize;
    uint64_t (*read)(const unsigned char *image); // the field through its type
};

#define ROW(type, field, narrow, wide, width)                                          \
    FieldRow                                                                           \
    {                                                                                  \
        #type "." #field, offsetof(type, field), sizeof(((type *)nullptr)->field),     \
            narrow, wide, width, sizeof(type), [](const unsigned char *image) {        \
                type record;                                                           \
                std::memcpy(&record, image, sizeof record);                            \
                return asUnsigned(record.field);                                       \
            }                                                                          \
    }

const std::vector<FieldRow> &fieldRows()
{
    static const std::vector<FieldRow> rows = {
        ROW(FileControlBlock, fileIndex, 0x04, 0x04, 4),
        ROW(FileControlBlock, requestMode, 0x18, 0x18, 2),
        ROW(FileControlBlock, openMode, 0x1A, 0x1A, 2),
        ROW(FileControlBlock, requestOptions, 0x1C, 0x1C, 2),
        ROW(FileControlBlock, stateFlags, 0x20, 0x20, 4),
        ROW(FileControlBlock, fileDesc, 0x24, 0x28, 0),
        ROW(FileControlBlock, statusCode, 0x28, 0x30, 2),
        ROW(FileControlBlock, lastOperation, 0x2A, 0x32, 1),
        ROW(FileControlBlock, currentOperation, 0x2B, 0x33, 1),
        ROW(FileControlBlock, stream, 0x30, 0x38, 0),
        ROW(FileControlBlock, fileName, 0x38, 0x48, 0),
        ROW(FileControlBlock, recordArea, 0x44, 0x60, 0),
        ROW(FileControlBlock, writeLength, 0x50, 0x78, 4),
        ROW(FileControlBlock, readLength, 0x54, 0x7C, 4),
        ROW(FileControlBlock, advanceCount, 0x88, 0xB0, 4),
        ROW(FileControlBlock, advanceFlags, 0x8C, 0xB4, 1),
        ROW(FileControlBlock, lineState, 0x8D, 0xB5, 1),
        ROW(FileControlBlock, readRoutine, 0x90, 0xB8, 0),
        ROW(FileControlBlock, writeRoutine, 0x94, 0xC0, 0),
        ROW(FileControlBlock, closeRoutine, 0xA4, 0xE0, 0),
        ROW(FileControlBlock, openRoutine, 0xA8, 0xE8, 0),
        ROW(FileDescription, fileAttributes, 0x0C, 0x0C, 1),
        ROW(FileDescription, declFlags, 0x0F, 0x0F, 1),
        ROW(FileDescription, maxRecordLength, 0x10, 0x10, 4),
        ROW(FileDescription, minRecordLength, 0x14, 0x14, 4),
        ROW(FileDescription, flushLength, 0x18, 0x18, 4),
        ROW(FileDescription, flushFlags, 0x50, 0x50, 1),
        ROW(FileDescription, statusEncoding, 0x52, 0x52, 1),
        ROW(FileDescription, statusOffset, 0x58, 0x58, 4),
        ROW(FileDescription, statusBase, 0x80, 0x80, 0),
        ROW(ProgramContext, programInfo, 0x1C, 0x20, 0),
        ROW(ProgramInfo, optionFlags, 0x16, 0x16, 1),
        ROW(ProgramInfo, fileTable, 0x20, 0x20, 0),
    };
    return rows;
}

#undef ROW

void PrintTo(const FieldRow &row, std::ostream *os) { *os << row.name; }

const char *selfPath; // this program, for the second-process test

TEST(Layout, BuiltForTheConfiguredPointerWidth)
{
    EXPECT_EQ(sizeof(void *) * CHAR_BIT, static_cast<size_t>(RTQ_LAYOUT_TARGET_BITS));
    EXPECT_EQ(sizeof(HandlerRoutine), sizeof(void *));
    EXPECT_EQ(RTQ_WIDE_POINTERS != 0, sizeof(void *) == 8);
}

class FieldLayout : public ::testing::TestWithParam<FieldRow> {};

TEST_P(FieldLayout, SitsAtItsContractOffsetWithItsWidth)
{
    const FieldRow &row = GetParam();
    const size_t want = sizeof(void *) == 4 ? row.narrowOffset : row.wideOffset;
    const size_t width = row.contractWidth ? row.contractWidth : sizeof(void *);
    EXPECT_EQ(row.offset, want);
    EXPECT_EQ(row.width, width);
    EXPECT_LE(want + width, row.recordSize);
}

// A little-endian value placed in the bytes of a record image at the contract
// offset is the value the field yields through its own type; the bytes around
// it (all 0xFF) do not leak in.
TEST_P(FieldLayout, ReadsItsValueFromTheContractBytes)
{
    const FieldRow &row = GetParam();
    const size_t at = sizeof(void *) == 4 ? row.narrowOffset : row.wideOffset;
    const size_t width = row.contractWidth ? row.contractWidth : sizeof(void *);
    std::vector<unsigned char> image(row.recordSize, 0xFF);
    uint64_t want = 0;
    for (size_t i = 0; i < width; ++i) {
        const unsigned char b = static_cast<unsigned char>(0x11 * (i + 1));
        image[at + i] = b;
        want |= static_cast<uint64_t>(b) << (8 * i);
    }
    EXPECT_EQ(row.read(image.data()), want) << std::hex << "at 0x" << at;
}

INSTANTIATE_TEST_SUITE_P(HostRecords, FieldLayout, ::testing::ValuesIn(fieldRows()),
                         [](const ::testing::TestParamInfo<FieldRow> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

// The child reports its pointer width as its exit status: a child that ran
// natively while this one is emulated could not have started at all.
TEST(SecondProcess, StartsThroughTheTestEmulator)
{
    const std::string emulator = RTQ_TEST_EMULATOR;
    if (sizeof(void *) == 4) {
        EXPECT_FALSE(emulator.empty()) << "32-bit tests need an emulator for helper processes";
    }
    std::vector<const char *> argv;
    if (!emulator.empty())
        argv.push_back(emulator.c_str());
    argv.push_back(selfPath);
    argv.push_back("--report-pointer-bytes");
    argv.push_back(nullptr);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execv(argv[0], const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(sizeof(void *)));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--report-pointer-bytes") == 0)
        return static_cast<int>(sizeof(void *));
    static char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    selfPath = n > 0 ? path : argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A C host sees the records exactly as the C++ side does.
extern "C" size_t rtqLayoutFromC(int which);

TEST(LayoutFromC, SameOffsetsAsCxx)
{
    EXPECT_EQ(rtqLayoutFromC(0), offsetof(FileControlBlock, openRoutine));
    EXPECT_EQ(rtqLayoutFromC(1), offsetof(FileControlBlock, lineState));
    EXPECT_EQ(rtqLayoutFromC(2), offsetof(FileDescription, statusBase));
    EXPECT_EQ(rtqLayoutFromC(3), offsetof(ProgramContext, programInfo));
    EXPECT_EQ(rtqLayoutFromC(4), sizeof(FileControlBlock));
}
