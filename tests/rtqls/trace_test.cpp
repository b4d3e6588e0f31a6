/*
 * The verb trace of rtqls, a program on the host API: a script run with
 * RTQ_TRACE set leaves one line per statement, with its phrase, lengths,
 * status and declarative, and prints and writes exactly what it does
 * without; a trace that cannot be written is told once and changes nothing.
 * A trace that is a FIFO with no reader, a reader that leaves or one that
 * stalls never stops or ends the program; a "-" trace with standard error
 * closed writes nowhere, least of all into the data file that took its
 * number.
 */
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtqls_process.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

class RtqlsTrace : public RtqlsProcess {};

std::vector<std::vector<std::string>> traceLines(const std::string &text)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        out.push_back(fields);
    }
    return out;
}

const char kScript[] =
    "SELECT F ASSIGN TO \"t.dat\" RECORD 5.\n"
    "OPEN OUTPUT F.\n"
    "WRITE F FROM \"AB\".\n"
    "WRITE F FROM \"TOOLONG\". *> expect 44\n"
    "WRITE F FROM \"C\" AFTER 2 LINES.\n"
    "WRITE F FROM \"D\" AFTER PAGE.\n"
    "CLOSE F REEL.\n"
    "CLOSE F.\n"
    "OPEN INPUT F.\n"
    "READ F.\n"
    "READ F.\n"
    "READ F.\n"
    "READ F. *> expect 10\n"
    "READ F. *> expect 46\n"
    "CLOSE F UNIT.\n"
    "CLOSE F.\n";

TEST_F(RtqlsTrace, TraceHasALinePerStatementAndChangesNothing)
{
    writeFile(path("s.rtq"), kScript);
    Outcome plain = rtqls({"run", "--dir", ".", "s.rtq"});
    ASSERT_EQ(plain.exit, 0) << plain.err;
    const std::string plainFile = readFile(path("t.dat"));
    Outcome traced = rtqls({"run", "--dir", ".", "s.rtq"}, {"RTQ_TRACE=trace.log"});
    EXPECT_EQ(traced.exit, 0);
    EXPECT_EQ(traced.out, plain.out);
    EXPECT_EQ(traced.err, plain.err);
    EXPECT_EQ(readFile(path("t.dat")), plainFile);

    struct Want {
        const char *verb, *phrase, *asked, *done, *status, *use;
    };
    const std::vector<Want> want = {
        {"OPEN", "OUTPUT", "-", "-", "00", "-"},  {"WRITE", "-", "2", "2", "00", "-"},
        {"WRITE", "-", "7", "0", "44", "USE"},    {"WRITE", "LINES=2", "1", "1", "00", "-"},
        {"WRITE", "PAGE", "1", "1", "00", "-"},   {"CLOSE", "REEL", "-", "-", "07", "-"},
        {"CLOSE", "-", "-", "-", "00", "-"},      {"OPEN", "INPUT", "-", "-", "00", "-"},
        {"READ", "-", "5", "2", "00", "-"},       {"READ", "-", "5", "0", "00", "-"},
        {"READ", "-", "5", "4", "00", "-"},       {"READ", "-", "5", "0", "10", "USE"},
        {"READ", "-", "5", "0", "46", "USE"},     {"CLOSE", "UNIT", "-", "-", "07", "-"},
        {"CLOSE", "-", "-", "-", "00", "-"},
    };
    const auto lines = traceLines(readFile(path("trace.log")));
    ASSERT_EQ(lines.size(), want.size()) << readFile(path("trace.log"));
    for (size_t i = 0; i < want.size(); ++i) {
        const Want &w = want[i];
        EXPECT_EQ(lines[i], (std::vector<std::string>{lines[i][0], lines[i][1], lines[i][2], w.verb, w.phrase,
                                                      w.asked, w.done, w.status, w.use, "t.dat"}))
            << "line " << i + 1;
        EXPECT_EQ(lines[i][0].size(), 27u) << lines[i][0];  // 2026-12-15T09:41:02.123456Z
    }
}

TEST_F(RtqlsTrace, ATraceThatCannotBeWrittenIsToldOnceAndChangesNothing)
{
    writeFile(path("s.rtq"), kScript);
    Outcome plain = rtqls({"run", "--dir", ".", "s.rtq"});
    for (const char *where : {"RTQ_TRACE=no-such-dir/trace.log", "RTQ_TRACE=/dev/full"}) {
        Outcome o = rtqls({"run", "--dir", ".", "s.rtq"}, {where});
        EXPECT_EQ(o.exit, plain.exit) << where;
        EXPECT_EQ(o.out, plain.out) << where;
        const std::string told = "rtqrlib: the trace " + std::string(where) + " cannot be written";
        ASSERT_EQ(o.err.find(told), 0u) << o.err;
        EXPECT_EQ(o.err.find(told, 1), std::string::npos) << o.err;
        EXPECT_EQ(o.err.substr(o.err.find('\n') + 1), plain.err) << where;
    }
}

// A script of many WRITEs: its trace is far more than a pipe holds.
constexpr int kWrites = 2000;

std::string manyWrites()
{
    std::string script = "SELECT F ASSIGN TO \"d.dat\" RECORD 10.\nOPEN OUTPUT F.\n";
    for (int i = 0; i < kWrites; ++i)
        script += "WRITE F FROM \"R" + std::to_string(i) + "\".\n";
    return script + "CLOSE F.\n";
}

std::string manyWritesFile()
{
    std::string file;
    for (int i = 0; i < kWrites; ++i)
        file += "R" + std::to_string(i) + "\r\n";
    return file;
}

// rtqls with these arguments and RTQ_TRACE=trace, its standard input from
// `input` and its standard error in err.txt, or closed. Ended by SIGKILL (exit 137)
// when it has not finished within the time: a hang is a failure, never a
// wait. `meanwhile` runs while it does.
struct Bounded {
    int exit = -1;
    std::string err;
};

Bounded runTraced(const std::string &where, const std::vector<std::string> &args, const std::string &input,
                  const std::string &trace, bool closedError, const std::function<void()> &meanwhile = {})
{
    const std::string errPath = where + "/err.txt";
    const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    const int err = closedError ? -1 : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = testprocess::start(RTQLS_PROGRAM, args, in, -1, err, [&] {
        if (chdir(where.c_str()) != 0)
            _exit(126);
        setenv("RTQ_TRACE", trace.c_str(), 1);
        if (closedError)
            close(STDERR_FILENO);
    });
    close(in);
    if (err >= 0)
        close(err);
    if (meanwhile)
        meanwhile();
    Bounded b;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until)
            kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    b.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!closedError)
        b.err = readFile(errPath);
    return b;
}

struct FifoReader {
    const char *name;
    // What the reader does, while the program runs, with the FIFO's read
    // end, open before the program starts; none: no reader at all.
    std::function<void(int &)> behave;
    const char *told;  // the one message on standard error
};

void PrintTo(const FifoReader &r, std::ostream *os)
{
    *os << r.name;
}

class TraceToAFifo : public RtqlsProcess, public ::testing::WithParamInterface<FifoReader> {};

TEST_P(TraceToAFifo, TheProgramFinishesWithItsDataWholeAndIsToldOnce)
{
    const FifoReader reader = GetParam();
    writeFile(path("s.rtq"), manyWrites());
    const std::string fifo = path("trace.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int readEnd = reader.behave ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    const Bounded b = runTraced(dir(), {"run", "--dir", ".", "s.rtq"}, "/dev/null", fifo, false, [&] {
        if (reader.behave)
            reader.behave(readEnd);
    });
    if (readEnd >= 0)
        close(readEnd);
    EXPECT_EQ(b.exit, 0) << "137: it hung; 141: SIGPIPE ended it\n" << b.err;
    EXPECT_EQ(readFile(path("d.dat")), manyWritesFile());
    const std::string told = std::string("rtqrlib: the trace RTQ_TRACE=") + fifo + reader.told;
    EXPECT_EQ(b.err.find(told), 0u) << b.err;
    EXPECT_EQ(b.err.find("rtqrlib:", 1), std::string::npos) << "told more than once: " << b.err;
}

// Reads until the first trace line has come, then leaves.
void leaveAfterOneLine(int &fd)
{
    char c = 0;
    struct pollfd p = {fd, POLLIN, 0};
    while (c != '\n' && poll(&p, 1, 60000) == 1 && read(fd, &c, 1) >= 0) {
    }
    close(fd);
    fd = -1;
}

INSTANTIATE_TEST_SUITE_P(
    Readers, TraceToAFifo,
    ::testing::Values(FifoReader{"NoReader", {}, " cannot be written: a FIFO with no reader; tracing stops\n"},
                      FifoReader{"ReaderThatLeaves", leaveAfterOneLine,
                                 " cannot be written: Broken pipe; tracing stops\n"},
                      FifoReader{"ReaderThatStalls", [](int &) {},
                                 " does not keep up; lines it cannot take at once are dropped\n"}),
    [](const ::testing::TestParamInfo<FifoReader> &info) { return std::string(info.param.name); });

// rtqls write opens the data file first, so it takes descriptor 2.
TEST_F(RtqlsTrace, TraceToStandardErrorClosedWritesNowhere)
{
    std::string records;
    for (int i = 0; i < kWrites; ++i)
        records += "R" + std::to_string(i) + "\n";
    writeFile(path("records.txt"), records);
    const Bounded b = runTraced(dir(), {"write", "d.dat"}, path("records.txt"), "-", true);
    EXPECT_EQ(b.exit, 0);
    EXPECT_EQ(readFile(path("d.dat")), manyWritesFile()) << "trace lines in the data";
}

}  // namespace
