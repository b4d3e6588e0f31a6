/*
 * A FIFO fed by a slow writer in a second process: the reader sees partial
 * reads, CRs at the end of one read and LFs at the start of the next, and a
 * Ctrl-Z that ends the input for good while the writer goes on.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "temp_dir_test.h"
#include "stream/ls_impl.h"
#include "stream/ls_stream.h"

namespace {
struct FifoCase {
    const char *name;
    std::vector<std::string> chunks;  // written one by one, with pauses
    std::string delivered;            // everything the reader gets
};

void PrintTo(const FifoCase &c, std::ostream *os) { *os << c.name; }

class SlowFifo : public TempDirTest, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(SlowFifo, DeliversTheLineRulesAcrossPartialReads)
{
    const FifoCase c = GetParam();
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        signal(SIGPIPE, SIG_IGN);
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0)
            _exit(2);
        for (const std::string &chunk : c.chunks) {
            usleep(60000);  // the reader drains the pipe and waits in read
            if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                _exit(3);
        }
        close(fd);
        _exit(0);
    }
    LsStream *s = lsOpen(fifo.c_str(), "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lsKind(s), LS_KIND_OTHER);
    std::string got;
    char line[64];
    size_t stored = 0;
    while (lsGets(line, sizeof line, s, &stored) != nullptr) {
        got.append(line, stored);
        EXPECT_TRUE(stored == sizeof line - 1 || line[stored - 1] == '\n' || got == c.delivered)
            << "a piece ended early: " << got;
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got, c.delivered);
    // Everything the writer has sent by now is in the pipe; what follows a
    // Ctrl-Z is still never delivered, and without one the end is the end.
    EXPECT_EQ(lsGets(line, sizeof line, s, &stored), nullptr);
    EXPECT_EQ(lsGetc(s), -1);
    EXPECT_FALSE(lsError(s));
    EXPECT_EQ(lsClose(s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, SlowFifo,
    ::testing::Values(
        FifoCase{"CrLfSplitBetweenWrites", {"AB\r", "\nCD\r", "\n"}, "AB\nCD\n"},
        FifoCase{"LoneCrWriteThenLf", {"AB\n", "\r", "\n", "CD\n"}, "AB\n\nCD\n"},
        FifoCase{"LoneCrWriteThenData", {"\r", "X\r\n"}, "\rX\n"},
        FifoCase{"CrThenCrLf", {"A\r", "\r", "\n"}, "A\r\n"},
        FifoCase{"CrAtTheVeryEnd", {"AB\r\n", "CD\r"}, "AB\nCD\r"},
        FifoCase{"CtrlZEndsForGood", {"AB\r\n", "CD\x1a" "EF\r\n", "GH\r\n"}, "AB\nCD"},
        FifoCase{"CrBeforeCtrlZInNextWrite", {"AB\r", "\x1a", "\nCD\r\n"}, "AB\r"},
        FifoCase{"CtrlZAfterLoneCr", {"\r", "\x1a" "A\n"}, "\r"},
        FifoCase{"LongLineInSmallWrites",
                 {std::string(3000, 'a'), std::string(3000, 'b') + "\r", "\n" + std::string(5000, 'c') + "\r\n"},
                 std::string(3000, 'a') + std::string(3000, 'b') + "\n" + std::string(5000, 'c') + "\n"}),
    [](const ::testing::TestParamInfo<FifoCase> &info) { return std::string(info.param.name); });
}
