/*
 * Input that is not a disk file: pipes and FIFOs fed by another process,
 * and a pseudo-terminal. The first Ctrl-Z ends such input for good, and a
 * CR LF pair split between two reads still becomes one LF.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "stream_fixture.h"

namespace {

struct FeedCase {
    const char *name;
    std::vector<std::string> chunks;  // written one by one, with pauses
    std::vector<std::string> lines;
};

// Test names say enough; a byte dump of the case would not.
void PrintTo(const FeedCase &c, std::ostream *os) { *os << c.name; }

std::vector<FeedCase> feedCases()
{
    return {
        {"CrLfSplitBetweenReads", {"AB\r", "\nCD\r\n"}, {"AB\n", "CD\n"}},
        {"LoneCrThenLf", {"\r", "\nX"}, {"\n", "X"}},
        {"LoneCrThenOther", {"\r", "Y\r\n"}, {"\rY\n"}},
        {"FirstCtrlZEndsForGood", {"AB\r\nC\x1a" "D\r\n", "EF\r\n"}, {"AB\n", "C"}},
        {"CtrlZInALaterChunk", {"AB\r\n", "\x1a", "CD\r\n"}, {"AB\n"}},
        {"HeldCrBeforeCtrlZ", {"A\r", "\x1a" "B"}, {"A\r"}},
        {"LoneCrBeforeCtrlZ", {"\r", "\x1a"}, {"\r"}},
        {"NoFinalCtrlZRule", {"A\x1a", "\x1a"}, {"A"}},
        {"LastByteCtrlZ", {"AB\r\n\x1a"}, {"AB\n"}},
        {"EndWithoutCtrlZ", {"AB\r\nCD"}, {"AB\n", "CD"}},
        {"EndOnLoneCr", {"AB\r"}, {"AB\r"}},
    };
}

enum class Source { Pipe, Fifo };

class FedInput : public StreamTest,
                 public ::testing::WithParamInterface<std::tuple<Source, FeedCase>> {};

// A child writes the chunks with pauses between them, so that they tend to
// arrive in separate reads; the lines are the same however they arrive.
[[noreturn]] void writeChunks(int fd, const std::vector<std::string> &chunks)
{
    signal(SIGPIPE, SIG_IGN);
    for (const auto &c : chunks) {
        if (fd < 0 || write(fd, c.data(), c.size()) != static_cast<ssize_t>(c.size()))
            _exit(1);
        usleep(20000);
    }
    _exit(0);
}

TEST_P(FedInput, LinesAndTheEnd)
{
    const auto &[source, c] = GetParam();
    std::string name;
    pid_t writer = -1;
    int keep = -1;
    if (source == Source::Pipe) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        writer = fork();
        if (writer == 0)
            writeChunks(p[1], c.chunks);
        close(p[1]);
        keep = p[0];
        name = "/dev/fd/" + std::to_string(p[0]);
    } else {
        name = path("fifo");
        ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
        writer = fork();
        if (writer == 0)
            writeChunks(open(name.c_str(), O_WRONLY), c.chunks);
    }
    LsStream *s = lsOpen(name.c_str(), "r");
    ASSERT_NE(s, nullptr) << lsErrno();
    if (keep >= 0)
        close(keep);
    EXPECT_EQ(lsKind(s), LS_KIND_OTHER);
    EXPECT_FALSE(lsIsInteractive(s));
    EXPECT_EQ(readPieces(s, 100), c.lines);
    EXPECT_FALSE(lsError(s));
    int status = 0;
    waitpid(writer, &status, 0);
    // With the writer gone, whatever followed a Ctrl-Z still never comes.
    EXPECT_EQ(readPieces(s, 100), std::vector<std::string>{});
    EXPECT_EQ(lsGetc(s), -1);
    EXPECT_TRUE(lsEof(s));
    EXPECT_EQ(lsClose(s), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FedInput,
    ::testing::Combine(::testing::Values(Source::Pipe, Source::Fifo), ::testing::ValuesIn(feedCases())),
    [](const auto &info) {
        return std::string(std::get<0>(info.param) == Source::Pipe ? "Pipe_" : "Fifo_") +
               std::get<1>(info.param).name;
    });

using TerminalInput = StreamTest;

TEST_F(TerminalInput, CtrlZEndsTerminalInputForGood)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string name = ptsname(master);
    const int slave = open(name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    struct termios t;
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);

    LsStream *s = lsOpen(name.c_str(), "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lsKind(s), LS_KIND_CHAR);
    EXPECT_TRUE(lsIsInteractive(s));
    ASSERT_EQ(write(master, "AB\r\nC\x1a" "D\r\n", 9), 9);
    EXPECT_EQ(readPieces(s, 100), (std::vector<std::string>{"AB\n", "C"}));
    // More typing after the Ctrl-Z is never read (a read would block here).
    ASSERT_EQ(write(master, "EF\r\n", 4), 4);
    EXPECT_EQ(readPieces(s, 100), std::vector<std::string>{});
    EXPECT_EQ(lsClose(s), 0);
    close(slave);
    close(master);
}

}  // namespace
