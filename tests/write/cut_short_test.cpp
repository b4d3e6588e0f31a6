/*
 * A writer ended part-way (tests/write/cut_writer.cpp): by SIGTERM or SIGHUP
 * with their own action, or by exit() from its handler of them, at many
 * instants while it writes. Whatever the instant, the file keeps the prefix
 * rule (tests/support/cut_prefix.h); and when exit() ran the at-exit closes,
 * every record whose WRITE had returned is there, whole. And a writer
 * that opens and closes over and over, ended by exit() from its handler
 * wherever the signal lands (inside OPEN or CLOSE too), always ends.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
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

// The child's exit status, or -1 when it has not ended within the time
// (then it is killed): a hang is counted, never waited out.
int finishWithin(pid_t pid, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ExitDuringOpenAndClose : public TempDirTest {};

TEST_F(ExitDuringOpenAndClose, EveryRunEndsWithItsExitStatus)
{
    const std::string file = path("cycle.txt");
    std::string hung;
    for (unsigned run = 0; run < 40; ++run) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // A signal that lands inside an OPEN's malloc holds the allocator's
        // lock on the exiting thread, which LeakSanitizer's check at exit
        // (in the sanitizer builds) would wait for.
        const pid_t pid = testprocess::start(RTQ_CUT_WRITER, {file, "cycle"}, -1, out[1], -1,
                                             [] { setenv("LSAN_OPTIONS", "detect_leaks=0", 1); });
        close(out[1]);
        ASSERT_GT(pid, 0);
        // A few cycles in, then signals until it ends: most land in OPEN
        // and CLOSE, where the cycle spends its time.
        const unsigned long cycles = cutprefix::readProgress(out[0], 1 + run % 7);
        for (int i = 0; i < 50 && kill(pid, SIGTERM) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const int status = finishWithin(pid, std::chrono::seconds(20));
        close(out[0]);
        ASSERT_NE(cycles, 0u) << "the writer said nothing";
        if (status == -1)
            hung += " " + std::to_string(run);
        else
            EXPECT_EQ(status, 3) << "run " << run;
    }
    EXPECT_EQ(hung, "") << "runs that hung";
}

}  // namespace
