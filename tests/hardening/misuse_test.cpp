/*
 * A host that calls the routine slots when it should not: after CLOSE,
 * twice in a row, after a mode switch that lost the file, after an OPEN
 * that opened no stream. The slots still hold routines from earlier OPENs
 * of the same control block, so every call reaches the handler; each must
 * answer with a status and touch nothing released (AddressSanitizer).
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "test_process.h"
#include "test_host.h"

using namespace testhost;

namespace {

/* A control block whose three slots were all planted by earlier OPENs. */
struct Misused {
    TempDir dir;
    std::string sub = dir.path("d");
    std::string path = sub + "/misused.txt";
    FileRecords file{(mkdir(sub.c_str(), 0700), path), 20};

    Misused()
    {
        file.init();
        writeFile(path, "old\r\n");
        file.open(RTQ_MODE_INPUT);
        file.close();
        file.open(RTQ_MODE_OUTPUT);
        file.write("first");
    }
};

struct Case {
    const char *name;
    // Brings the control block into the state under test.
    std::function<void(Misused &)> reach;
    int readStatus;
    int writeStatus;
    int closeStatus;
};

void closeOnce(Misused &m) { m.file.close(); }

void closeTwice(Misused &m)
{
    m.file.close();
    m.file.close();
}

// The mode switch of a three-line advance writes out the record still
// buffered; at a file size limit of 0 bytes that fails and the stream is
// released.
void loseTheFileInAModeSwitch(Misused &m)
{
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit none = before;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    m.file.writeLines("second", 3);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(m.file.fcb.statusCode, 30);
    ASSERT_EQ(m.file.fcb.stream, nullptr);
}

void openMissingFile(Misused &m)
{
    m.file.close();
    ASSERT_EQ(unlink(m.path.c_str()), 0);
    m.file.open(RTQ_MODE_INPUT);
    ASSERT_EQ(m.file.fcb.statusCode, 35);
}

void openAbsentOptionalInput(Misused &m)
{
    m.file.close();
    ASSERT_EQ(unlink(m.path.c_str()), 0);
    m.file.setOptional(true);
    m.file.open(RTQ_MODE_INPUT);
    ASSERT_EQ(m.file.fcb.statusCode, 5);
}

void openRefusedAttributes(Misused &m)
{
    m.file.close();
    m.file.fd.fileAttributes = 0xC0;
    m.file.open(RTQ_MODE_OUTPUT);
    ASSERT_EQ(m.file.fcb.statusCode, 39);
}

void openDirectory(Misused &m)
{
    m.file.close();
    m.file.fcb.fileName = m.dir.dir().c_str();
    m.file.open(RTQ_MODE_OUTPUT);
    ASSERT_EQ(m.file.fcb.statusCode, 30);
}

class Misuse : public ::testing::TestWithParam<Case> {};

TEST_P(Misuse, EverySlotAnswersWithAStatus)
{
    const Case &c = GetParam();
    const int descriptors = testprocess::openDescriptorCount();
    {
        Misused m;
        ASSERT_NE(m.file.fcb.readRoutine, nullptr);
        ASSERT_NE(m.file.fcb.writeRoutine, nullptr);
        ASSERT_NE(m.file.fcb.closeRoutine, nullptr);
        c.reach(m);
        if (HasFatalFailure())
            return;

        // Twice each, so a verb that broke something shows on its second call.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            journal().reset();
            m.file.read();
            EXPECT_EQ(m.file.fcb.statusCode, c.readStatus);
            m.file.write("again");
            EXPECT_EQ(m.file.fcb.statusCode, c.writeStatus);
            EXPECT_EQ(journal().useProc.size(), 2u) << "READ and WRITE each report to the program";
            m.file.close();
            EXPECT_EQ(m.file.fcb.statusCode, c.closeStatus);
            EXPECT_EQ(journal().genericClose.size(), 1u) << "CLOSE always hands the file to the host";
        }
    }
    EXPECT_EQ(testprocess::openDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(
    States, Misuse,
    ::testing::Values(Case{"AfterClose", closeOnce, 30, 30, 30},
                      Case{"AfterTwoCloses", closeTwice, 30, 30, 30},
                      Case{"AfterFailedModeSwitch", loseTheFileInAModeSwitch, 30, 30, 30},
                      Case{"AfterOpenOfMissingFile", openMissingFile, 30, 30, 30},
                      // No stream of this opening: CLOSE closes nothing and keeps 0.
                      Case{"AfterOpenOfAbsentOptionalInput", openAbsentOptionalInput, 30, 30, 0},
                      Case{"AfterOpenRefusedByAttributes", openRefusedAttributes, 30, 30, 30},
                      Case{"AfterOpenOfDirectory", openDirectory, 30, 30, 30}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
