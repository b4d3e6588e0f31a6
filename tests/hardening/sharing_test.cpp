/*
 * Two real processes on one file: the second OPEN that conflicts with the
 * first gets 41 and changes nothing on disk; the file ends holding exactly
 * what the holder wrote. Both sides are the share_peer program (started
 * through the build's emulator when there is one), so neither is this
 * test's own process.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_host.h"
#include "test_process.h"

using namespace testhost;

namespace {

/* One share_peer process, talked to through two pipes. */
class Peer {
public:
    Peer(const std::string &mode, const std::string &path, const std::vector<std::string> &records)
    {
        std::vector<std::string> args{mode, path};
        args.insert(args.end(), records.begin(), records.end());
        const testprocess::Piped p = testprocess::startPiped(RTQ_SHARE_PEER, args);
        if (p.pid < 0)
            return;
        pid_ = p.pid;
        toPeer_ = p.toChild;
        fromPeer_ = fdopen(p.fromChild, "r");
    }

    ~Peer()
    {
        if (toPeer_ >= 0)
            close(toPeer_);
        if (fromPeer_)
            fclose(fromPeer_);
        testprocess::finish(pid_);
    }

    /* The status of the next line that starts with this word; -1 if none. */
    int expect(const char *word)
    {
        char line[128];
        while (fromPeer_ && std::fgets(line, sizeof line, fromPeer_)) {
            int status = -1;
            std::string w(64, '\0');
            if (std::sscanf(line, "%63s %d", w.data(), &status) == 2 && w.c_str() == std::string(word))
                return status;
        }
        return -1;
    }

    /* Lets the peer CLOSE and end; its close status. */
    int finish()
    {
        const char go[] = "go\n";
        if (write(toPeer_, go, sizeof go - 1) != static_cast<ssize_t>(sizeof go - 1))
            return -2;
        const int closed = expect("close");
        const int status = testprocess::finish(pid_);
        pid_ = -1;
        EXPECT_EQ(status, 0) << "peer ended with " << status;
        return closed;
    }

private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    FILE *fromPeer_ = nullptr;
};

const std::string kOld = "old1\r\nold2\r\n";

struct Case {
    const char *name;
    const char *first;
    const char *second;
    int secondOpen;          // the second opener's status
    std::string whileHeld;   // the file while both hold it
    std::string after;       // the file after both are done
};

class Sharing : public ::testing::TestWithParam<Case> {};

TEST_P(Sharing, TheSecondOpenerIsRefusedAndChangesNothing)
{
    const Case &c = GetParam();
    TempDir dir;
    const std::string path = dir.path("shared.txt");
    writeFile(path, kOld);

    Peer first(c.first, path, {"A1", "A2"});
    ASSERT_EQ(first.expect("open"), 0);
    if (std::string(c.first) != "input") {
        ASSERT_EQ(first.expect("write"), 0);
    }

    Peer second(c.second, path, {"B1", "B2", "B3"});
    ASSERT_EQ(second.expect("open"), c.secondOpen);
    if (c.secondOpen == 0 && std::string(c.second) != "input") {
        ASSERT_EQ(second.expect("write"), 0);
    }
    EXPECT_EQ(hex(readFile(path)), hex(c.whileHeld)) << "while both hold it";

    EXPECT_EQ(second.finish(), c.secondOpen == 0 ? 0 : -1);
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(hex(readFile(path)), hex(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, Sharing,
    ::testing::Values(
        // The holder's records are still in its buffer: the file is empty
        // until it closes, and the refused opener has truncated nothing.
        Case{"OutputThenOutput", "output", "output", 41, "", "A1\r\nA2\r\n"},
        Case{"ExtendThenOutput", "extend", "output", 41, kOld, kOld + "A1\r\nA2\r\n"},
        Case{"OutputThenExtend", "output", "extend", 41, "", "A1\r\nA2\r\n"},
        Case{"InputThenOutput", "input", "output", 41, kOld, kOld},
        Case{"InputThenExtend", "input", "extend", 41, kOld, kOld},
        Case{"OutputThenInput", "output", "input", 41, "", "A1\r\nA2\r\n"},
        // Readers share.
        Case{"InputThenInput", "input", "input", 0, kOld, kOld}),
    [](const auto &info) { return std::string(info.param.name); });

/* Both start at once: whichever comes second is refused, and the file is the other's. */
TEST(SharingRace, ExactlyOneOfTwoWritersWins)
{
    TempDir dir;
    const std::string path = dir.path("raced.txt");
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        writeFile(path, kOld);
        Peer a("output", path, {"A1", "A2"});
        Peer b("output", path, {"B1", "B2", "B3"});
        const int openA = a.expect("open");
        const int openB = b.expect("open");
        ASSERT_TRUE((openA == 0 && openB == 41) || (openA == 41 && openB == 0)) << openA << " " << openB;
        if (openA == 0)
            EXPECT_EQ(a.expect("write"), 0);
        else
            EXPECT_EQ(b.expect("write"), 0);
        EXPECT_EQ(b.finish(), openB == 0 ? 0 : -1);
        EXPECT_EQ(a.finish(), openA == 0 ? 0 : -1);
        EXPECT_EQ(hex(readFile(path)), hex(openA == 0 ? "A1\r\nA2\r\n" : "B1\r\nB2\r\nB3\r\n"));
    }
}

} // namespace
