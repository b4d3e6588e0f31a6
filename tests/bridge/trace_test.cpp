/*
 * The verb trace of a COBOL program run through the bridge: a program that
 * DISPLAYs the verb and status of each of its file statements, run with
 * RTQ_TRACE set, must leave one trace line per statement, in order, with
 * the status the program saw; and the trace must change neither what the
 * program displays nor a byte of the file it writes.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

namespace {

using testfiles::readFile;

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

class BridgeTraceTest : public TempDirTest {
protected:
    BridgeTraceTest() : TempDirTest("rtqtrace") {}

    /* The program's standard output, run in the test's directory with
     * RTQ_TRACE set to `trace` (unset when empty). */
    std::string run(const std::string &name, const std::string &trace)
    {
        const std::string outPath = path("stdout.txt");
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(out, 0);
        const std::string where = dir();
        pid_t pid = testprocess::start(std::string(RTQ_COBOL_DIR) + "/" + name + ".bridge", {}, -1, out, -1, [&] {
            if (chdir(where.c_str()) != 0)
                _exit(126);
            if (trace.empty())
                unsetenv("RTQ_TRACE");
            else
                setenv("RTQ_TRACE", trace.c_str(), 1);
        });
        close(out);
        EXPECT_EQ(testprocess::finish(pid), 0);
        return readFile(outPath);
    }
};

TEST_F(BridgeTraceTest, OneLinePerStatementInOrderWithTheStatusTheProgramSaw)
{
    const std::string untracedOut = run("traced", "");
    const std::string untracedFile = readFile(path("traced.txt"));
    unlink(path("traced.txt").c_str());

    const std::string out = run("traced", path("trace.log"));
    EXPECT_EQ(out, untracedOut);
    EXPECT_EQ(readFile(path("traced.txt")), untracedFile);

    const std::vector<std::string> shown = lines(out), traced = lines(readFile(path("trace.log")));
    ASSERT_EQ(traced.size(), shown.size()) << readFile(path("trace.log"));
    std::string pid;
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::vector<std::string> saw = fields(shown[i]), line = fields(traced[i]);
        ASSERT_EQ(saw.size(), 2u) << shown[i];
        ASSERT_EQ(line.size(), 10u) << traced[i];
        EXPECT_EQ(line[3], saw[0]) << "statement " << i + 1 << ": " << traced[i];
        EXPECT_EQ(line[7], saw[1]) << "statement " << i + 1 << ": " << traced[i];
        pid = i == 0 ? line[1] : pid;
        EXPECT_EQ(line[1], pid) << traced[i];
        EXPECT_EQ(line[9], i == 0 ? "absent.txt" : "traced.txt") << traced[i];
    }
    // What the program's statements asked for, as the trace tells it.
    EXPECT_EQ(fields(traced[0])[4], "INPUT");
    EXPECT_EQ(fields(traced[1])[4], "OUTPUT");
    EXPECT_EQ(fields(traced[4])[4], "PAGE");
    EXPECT_EQ(fields(traced.back())[7], "00");
    EXPECT_EQ(fields(traced[traced.size() - 2])[7], "10");  // the READ at the end
}

}  // namespace
