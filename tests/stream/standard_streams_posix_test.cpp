/*
 * The process's own standard input and output opened by name: read
 * through stdin no further than the line a read asks for, so the rest
 * stays for the next reader of stdin; written through stdout, in order
 * with what the process prints itself, with nothing emptied.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "stream/ls_stream.h"
#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

namespace {

class StandardStreams : public TempDirTest {
protected:
    StandardStreams() : TempDirTest("rtqstd") {}
};

TEST_F(StandardStreams, AReadTakesOnlyItsLineAndTheRestStaysInStdin)
{
    // A line longer than one refill, CR LF lines, and what follows.
    const std::string longLine(10000, 'q');
    testfiles::writeFile(path("in.txt"), "a1\r\n" + longLine + "\r\nrest one\nrest two\n");
    const std::string in = path("in.txt");
    const std::string seen = testprocess::inChild([&] {
        const int fd = open(in.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0)
            return std::string("no input");
        LsStream *s = lsOpen("/dev/stdin", "r");
        if (s == nullptr)
            return std::string("not opened");
        std::string got;
        static char line[20000];
        for (int i = 0; i < 2 && lsGets(line, sizeof line, s, nullptr) != nullptr; ++i)
            got += std::to_string(std::string(line).size()) + " ";
        got += std::to_string(lsClose(s));
        char rest[32] = {};
        got += std::string(" ") + (std::fgets(rest, sizeof rest, stdin) != nullptr ? rest : "nothing");
        return got;
    });
    EXPECT_EQ(seen, "3 10001 0 rest one\n");
}

TEST_F(StandardStreams, WritesGoOutThroughStdoutInOrderAndEmptyNothing)
{
    testfiles::writeFile(path("out.txt"), "");
    const std::string out = path("out.txt");
    const std::string seen = testprocess::inChild([&] {
        const int fd = open(out.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            return std::string("no output");
        std::fputs("before\n", stdout);
        LsStream *s = lsOpen("/dev/stdout", "w");
        if (s == nullptr)
            return std::string("not opened");
        const bool wrote = lsWrite("rec\n", 1, 4, s) == 4 && lsFlush(s) == 0;
        std::fputs("between\n", stdout);
        const bool closed = lsWrite("last\n", 1, 5, s) == 5 && lsClose(s) == 0;
        std::fputs("after\n", stdout);
        std::fflush(stdout);
        return std::string(wrote ? "wrote " : "failed ") + (closed ? "closed" : "not closed");
    });
    EXPECT_EQ(seen, "wrote closed");
    EXPECT_EQ(testfiles::readFile(path("out.txt")), "before\nrec\r\nbetween\nlast\r\nafter\n");
}

TEST_F(StandardStreams, EachOpensOnlyTheWayItGoes)
{
    EXPECT_EQ(lsOpen("/dev/stdin", "w"), nullptr);
    EXPECT_EQ(lsOpen("/dev/stdout", "r"), nullptr);
}

}  // namespace
