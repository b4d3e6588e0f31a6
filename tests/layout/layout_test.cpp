/*
 * What the header's static assertions cannot see: that the program was
 * built for the pointer width the build was configured for, that a second
 * process of it starts the way tests start helpers (through the emulator
 * when there is one), and that a C compiler lays the records out as C++
 * does. Every field's offset and width is pinned by the header itself.
 * Linux: the program finds its own file through /proc/self/exe.
 */
#include "host/rtq_records.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *selfPath; // this program, for the second-process test

TEST(Layout, BuiltForTheConfiguredPointerWidth)
{
    EXPECT_EQ(sizeof(void *) * CHAR_BIT, static_cast<size_t>(RTQ_LAYOUT_TARGET_BITS));
    EXPECT_EQ(sizeof(HandlerRoutine), sizeof(void *));
    EXPECT_EQ(RTQ_WIDE_POINTERS != 0, sizeof(void *) == 8);
}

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
extern "C" size_t rtqLayoutFromC99(int which);

TEST(LayoutFromC, SameOffsetsAsCxx)
{
    EXPECT_EQ(rtqLayoutFromC(0), offsetof(FileControlBlock, openRoutine));
    EXPECT_EQ(rtqLayoutFromC(1), offsetof(FileControlBlock, lineState));
    EXPECT_EQ(rtqLayoutFromC(2), offsetof(FileDescription, statusBase));
    EXPECT_EQ(rtqLayoutFromC(3), offsetof(ProgramContext, programInfo));
    EXPECT_EQ(rtqLayoutFromC(4), sizeof(FileControlBlock));
}

TEST(LayoutFromC, SameOffsetsInC99)
{
    for (int which = 0; which <= 4; ++which)
        EXPECT_EQ(rtqLayoutFromC99(which), rtqLayoutFromC(which)) << "item " << which;
}
