/*
 * A writer ended part-way (tests/write/cut_writer.cpp): by SIGTERM or SIGHUP
 * with their own action, or by exit() from its handler of them, at many
 * instants while it writes. Whatever the instant, the file keeps the prefix
 * rule (tests/support/cut_prefix.h); and when exit() ran the at-exit closes,
 * every record whose WRITE had returned is there, whole.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cut_prefix.h"
#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

namespace {

std::string recordAt(std::size_t i)
{
    char head[16];
    std::snprintf(head, sizeof head, "R%07zu-", i);
    return head + std::string(i % 53, static_cast<char>('a' + i % 26));
}

struct Ending {
    const char *name;
    int signal;
    bool byExit;
};

void PrintTo(const Ending &e, std::ostream *os)
{
    *os << e.name;
}

class CutShort : public TempDirTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(CutShort, TheFileHoldsWholeRecordsInOrderAndAtMostOneCutWithoutALineEnd)
{
    const Ending ending = GetParam();
    // Progress lines to wait for: the signal lands somewhere in the next
    // records, at a different point of the buffer each time.
    for (unsigned lines : {1u, 2u, 3u, 5u, 8u, 13u}) {
        const std::string file = path("cut" + std::to_string(lines) + ".txt");
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = testprocess::start(RTQ_CUT_WRITER, {file, ending.byExit ? "exit" : "plain"}, -1, out[1]);
        close(out[1]);
        ASSERT_GT(pid, 0);
        const unsigned long returned = cutprefix::readProgress(out[0], lines);
        kill(pid, ending.signal);
        const int status = testprocess::finish(pid);
        close(out[0]);
        ASSERT_NE(returned, 0u) << "the writer said nothing";
        EXPECT_EQ(status, ending.byExit ? 3 : 128 + ending.signal) << "after " << lines << " lines";

        const cutprefix::Verdict v = cutprefix::check(testfiles::readFile(file), recordAt);
        EXPECT_EQ(v.fault, "") << "signal after " << returned << " records";
        if (ending.byExit) {
            EXPECT_GE(v.whole, returned) << "records whose WRITE returned are lost";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, CutShort,
                         ::testing::Values(Ending{"SigtermItself", SIGTERM, false},
                                           Ending{"SighupItself", SIGHUP, false},
                                           Ending{"ExitFromSigtermHandler", SIGTERM, true},
                                           Ending{"ExitFromSighupHandler", SIGHUP, true}),
                         [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

}  // namespace
