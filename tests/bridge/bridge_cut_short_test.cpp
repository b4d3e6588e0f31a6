/*
 * A GnuCOBOL program writing through the bridge (cobol/cutshort.cob),
 * ended part-way by SIGTERM or SIGHUP, at many instants. libcob's handler
 * of both runs the process's exit, so the bridge's at-exit close and the
 * handler's unload write-out run while a WRITE may be half done: the file
 * must still hold whole records in order, at most one cut without a line
 * end, nothing twice; and every record whose WRITE returned is there.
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
    return head + std::string(52, 'x');
}

class BridgeCutShort : public TempDirTest, public ::testing::WithParamInterface<int> {};

TEST_P(BridgeCutShort, TheFileHoldsWholeRecordsInOrderAndAtMostOneCutWithoutALineEnd)
{
    const int signal = GetParam();
    for (unsigned lines : {1u, 2u, 3u, 4u, 5u, 6u, 8u, 10u, 13u, 16u}) {
        const std::string file = path("cut.txt");
        unlink(file.c_str());
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const std::string where = dir();
        const pid_t pid = testprocess::start(std::string(RTQ_COBOL_DIR) + "/cutshort.bridge", {}, -1, out[1], -1,
                                             [&where] {
                                                 if (chdir(where.c_str()) != 0)
                                                     _exit(126);
                                             });
        close(out[1]);
        ASSERT_GT(pid, 0);
        const unsigned long returned = cutprefix::readProgress(out[0], lines);
        kill(pid, signal);
        const int status = testprocess::finish(pid);
        close(out[0]);
        ASSERT_NE(returned, 0u) << "the program said nothing";
        EXPECT_NE(status, 0) << "the program was not ended";

        const cutprefix::Verdict v = cutprefix::check(testfiles::readFile(file), recordAt);
        EXPECT_EQ(v.fault, "") << "signal after " << returned << " records";
        EXPECT_GE(v.whole, returned) << "records whose WRITE returned are lost";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, BridgeCutShort, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGTERM ? "Sigterm" : "Sighup");
                         });

}  // namespace
