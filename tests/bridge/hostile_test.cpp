/*
 * The bridge entry handed what no cobc program makes, by a C caller: FCDs
 * with impossible record lengths or no record area, one changed after OPEN,
 * a stale copy of a closed file's FCD, the bridge loaded as a plugin with
 * RTLD_LOCAL; and KEYBOARD and DISPLAY on descriptors with no /proc name (a
 * socket as standard input, a system without /proc). Each answers a status
 * the caller can test, with nothing on disk harmed and nothing read or
 * written outside the caller's buffers. And errno as each verb leaves it,
 * which libcob reads after some of its own operations.
 */
#include <sys/socket.h>

#include <cerrno>

#include <functional>
#include <string>
#include <vector>

#include "tests/bridge/bridge_fixture.h"

namespace {

using namespace bridgetest;

struct HostileCase {
    const char *name;
    std::function<void(Fcd &)> spoil;  // done to the FCD before OPEN
};

// Each is refused at OPEN with 30, before anything is created; CLOSE (of a
// file never opened) and WRITE then give their own refusals.
const HostileCase kHostileCases[] = {
    {"ShortestJustPastTheLongest", [](Fcd &f) { STCOMPX4(f.record.size() + 3, f.fcd.minRecLen); }},
    {"ShortestFarPastTheArea", [](Fcd &f) { STCOMPX4(5000u, f.fcd.minRecLen); }},
    {"NoRecordBytes", [](Fcd &f) { STCOMPX4(0u, f.fcd.maxRecLen); }},
    {"LongerThanAnyField", [](Fcd &f) { STCOMPX4(unsigned(COB_MAX_FIELD_SIZE) + 1, f.fcd.maxRecLen); }},
    {"AllOnesLength", [](Fcd &f) { STCOMPX4(0xFFFFFFFFu, f.fcd.maxRecLen); }},
    {"NoRecordArea", [](Fcd &f) { f.fcd.recPtr = nullptr; }},
};

void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostileTest : public BridgeTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTest, AnImpossibleFcdIsRefusedWith30)
{
    const HostileCase &c = GetParam();
    put("kept.txt", "kept\r\n");
    // In a child: a fault (a write past the area) ends it, not the suite.
    const std::string statuses = testprocess::inChild([&] {
        std::string seen;
        for (unsigned op : {OP_OPEN_OUTPUT, OP_OPEN_INPUT, OP_OPEN_EXTEND}) {
            Fcd f(path(op == OP_OPEN_OUTPUT ? "new.txt" : "kept.txt"), 10);
            c.spoil(f);
            seen += f.call(op) + " " + f.write("x") + " " + f.call(OP_READ_SEQ) + " " + f.call(OP_CLOSE) + ";";
        }
        return seen;
    });
    EXPECT_EQ(statuses, "30 48 47 42;30 48 47 42;30 48 47 42;");
    EXPECT_FALSE(testfiles::hasEntry(path("new.txt")));
    EXPECT_EQ(file("kept.txt"), "kept\r\n");
}

INSTANTIATE_TEST_SUITE_P(Fcds, HostileTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BridgeTest, AnFcdWhoseRecordChangedAfterOpenIsRefused)
{
    // Opened with a record of 8; the FCD then says 4: the bridge would
    // deliver 8 bytes into an area its caller now says holds 4.
    put("in.txt", "abcdefgh\r\n");
    Fcd f(path("in.txt"), 8);
    ASSERT_EQ(f.call(OP_OPEN_INPUT), "00");
    STCOMPX4(4u, f.fcd.maxRecLen);
    EXPECT_EQ(f.call(OP_READ_SEQ), "30");
    STCOMPX4(8u, f.fcd.maxRecLen);
    EXPECT_EQ(f.call(OP_READ_SEQ), "00");
    EXPECT_EQ(std::string(f.record.begin(), f.record.end()), "abcdefgh");
    EXPECT_EQ(f.call(OP_CLOSE), "00");
    Fcd out(path("out.txt"), 8);
    ASSERT_EQ(out.call(OP_OPEN_OUTPUT), "00");
    STCOMPX4(4u, out.fcd.maxRecLen);
    EXPECT_EQ(out.write("abcd"), "30");
    STCOMPX4(8u, out.fcd.maxRecLen);
    EXPECT_EQ(out.write("efgh"), "00");
    EXPECT_EQ(out.call(OP_CLOSE), "00");
    EXPECT_EQ(file("out.txt"), "efgh\r\n");
}

TEST_F(BridgeTest, EachVerbLeavesErrnoAsLibcobsOwnDo)
{
    // A verb that succeeds leaves no errno behind; one that fails, the
    // caller's. READ has a road of its own, so each READ outcome is here.
    put("in.txt", "abc\r\n");
    Fcd f(path("in.txt"), 8);
    struct Step {
        unsigned op;
        const char *status;
        bool cleared;
    };
    const Step steps[] = {
        {OP_OPEN_INPUT, "00", true}, {OP_READ_SEQ, "00", true}, {OP_READ_SEQ, "10", false},
        {OP_READ_SEQ, "46", false},  {OP_CLOSE, "00", true},    {OP_READ_SEQ, "47", false},
    };
    for (const Step &step : steps) {
        errno = EINTR;
        EXPECT_EQ(f.call(step.op), step.status) << "op " << step.op;
        EXPECT_EQ(errno, step.cleared ? 0 : EINTR) << "op " << step.op << " status " << step.status;
    }
}

TEST_F(BridgeTest, AStaleCopyOfAClosedFilesFcdNamesNoFile)
{
    // A copy of an FCD kept after its CLOSE, used once another file is open:
    // it reaches no file, however the handles of the two compare.
    Fcd a(path("a.txt"), 10);
    ASSERT_EQ(a.call(OP_OPEN_OUTPUT), "00");
    const FCD3 stale = a.fcd;
    ASSERT_EQ(a.call(OP_CLOSE), "00");
    Fcd b(path("b.txt"), 10);
    ASSERT_EQ(b.call(OP_OPEN_OUTPUT), "00");
    Fcd copy(path("a.txt"), 10);
    copy.fcd = stale;
    copy.fcd.recPtr = copy.record.data();
    copy.fcd.fnamePtr = copy.name.data();
    EXPECT_EQ(copy.write("stray"), "48");
    EXPECT_EQ(copy.call(OP_READ_SEQ), "47");
    EXPECT_EQ(copy.call(OP_CLOSE), "42");
    EXPECT_EQ(b.write("b1"), "00");
    EXPECT_EQ(b.call(OP_CLOSE), "00");
    EXPECT_EQ(file("b.txt"), "b1\r\n");
    EXPECT_EQ(file("a.txt"), "");
}

TEST_F(BridgeTest, APluginHostLoadingTheBridgeLocallyCanOpenFiles)
{
    const int out = open(path("statuses.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    const pid_t pid = testprocess::start(RTQ_DLOPEN_HOST, {RTQ_BRIDGE_LIBRARY, path("local.txt")}, -1, out);
    close(out);
    EXPECT_EQ(testprocess::finish(pid), 0);
    EXPECT_EQ(file("statuses.txt"), "00 00 00 \n");
    EXPECT_EQ(file("local.txt"), "local\r\n");
}

/* stdio.cob with standard input fed through `in` (closed after), standard
 * output into screen.txt; the program's exit status. */
int runStdio(const std::string &screen, const std::vector<std::string> &command, int in, int feed)
{
    const int out = open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::vector<std::string> args(command.begin() + 1, command.end());
    const pid_t pid = testprocess::start(command[0], args, in, out, -1, [] { alarm(60); });
    close(in);
    close(out);
    const std::string input = "alpha\nbeta\ngamma";
    const bool fed = write(feed, input.data(), input.size()) == ssize_t(input.size());
    close(feed);
    const int exit = testprocess::finish(pid);
    return fed ? exit : -2;
}

TEST_F(BridgeTest, KeyboardOnASocket)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    EXPECT_EQ(runStdio(path("screen.txt"), {program("stdio", true)}, ends[1], ends[0]), 0);
    EXPECT_EQ(file("screen.txt"), kStdioOut);
}

TEST_F(BridgeTest, KeyboardAndDisplayWithoutProc)
{
    // A mount namespace of a user namespace, /proc covered by an empty
    // file system: no /proc/self/fd to open the devices by.
    const std::string script = "mount -t tmpfs none /proc && test ! -e /proc/self && exec \"$0\"";
    if (testprocess::finish(testprocess::start("/usr/bin/unshare",
                                               {"-Urm", "sh", "-c", "mount -t tmpfs none /proc"}, -1, -1)) != 0)
        GTEST_SKIP() << "no user and mount namespaces here";
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    EXPECT_EQ(runStdio(path("screen.txt"), {"/usr/bin/unshare", "-Urm", "sh", "-c", script, program("stdio", true)}, pipe[0],
                       pipe[1]),
              0);
    EXPECT_EQ(file("screen.txt"), kStdioOut);
}

}  // namespace

namespace {

using namespace bridgetest;

TEST_F(BridgeTest, KeyboardLinesLongerThanOneReadOfStandardInput)
{
    // A line of 70001 characters (past the 64 KiB the bridge takes from
    // standard input at a time) into a record of 20: every piece comes
    // back, in order, then the short last line.
    const std::string longLine(70001, 'x');
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const int out = open(path("screen.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = testprocess::start(program("stdio", true), {}, pipe[0], out, -1, [] { alarm(60); });
    close(pipe[0]);
    close(out);
    const std::string input = longLine + "\nend";
    std::size_t put = 0;
    while (put < input.size()) {
        const ssize_t n = write(pipe[1], input.data() + put, input.size() - put);
        ASSERT_GT(n, 0);
        put += static_cast<std::size_t>(n);
    }
    close(pipe[1]);
    EXPECT_EQ(testprocess::finish(pid), 0);
    std::string expected = "begin 00 00\n";
    for (std::size_t at = 0; at < longLine.size(); at += 20) {
        const std::size_t n = std::min<std::size_t>(20, longLine.size() - at);
        expected += "got " + std::string(n, 'x') + "\n" + std::string(n, 'X') + "\r\n";
    }
    expected += "got end\nEND\r\nend 00 00\n";
    const std::string screen = file("screen.txt");
    EXPECT_EQ(screen.size(), expected.size());
    EXPECT_TRUE(screen == expected) << screen.substr(0, 200);
}

}  // namespace

namespace {

using namespace bridgetest;

TEST_F(BridgeTest, AKeyboardRecordOfAnyLengthLeavesTheRestToStandardInput)
{
    // A record of 8 MiB is read whole, and what follows its line is still
    // standard input's after the CLOSE, for the next reader.
    put("input.txt", std::string(8u << 20, 'k') + "\nnext\nlast\n");
    const std::string input = path("input.txt");
    const std::string seen = testprocess::inChild([&] {
        const int in = open(input.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0)
            return std::string("no input");
        Fcd f("stdin", 8u << 20);
        std::string got = f.call(OP_OPEN_INPUT);
        got += " " + f.call(OP_READ_SEQ);
        got += " " + std::to_string(LDCOMPX4(f.fcd.curRecLen));
        got += f.record == std::vector<unsigned char>(8u << 20, 'k') ? " whole" : " cut";
        got += " " + f.call(OP_CLOSE);
        char rest[16] = {};
        got += std::string(" ") + (std::fgets(rest, sizeof rest, stdin) != nullptr ? rest : "nothing");
        return got;
    });
    EXPECT_EQ(seen, "00 00 8388608 whole 00 next\n");
}

}  // namespace
