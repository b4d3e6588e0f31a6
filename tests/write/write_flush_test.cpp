/*
 * When WRITE makes its bytes leave the stream's buffer: at once on a
 * terminal (a pseudo-terminal in raw mode, read from the master side) and
 * the null device, one write a WRITE, and on a disk file only for a record
 * of the flush length.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fault_injector.h"
#include "test_host.h"

using namespace testhost;
using faults::Entry;
using faults::Injector;

namespace {

/* A pseudo-terminal whose slave side is raw, so what arrives is what was written. */
class Pty {
public:
    Pty()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slaveName_ = ptsname(master_);
        // Held open so the raw settings stay for the handler's own open.
        slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        if (slave_ < 0 || tcgetattr(slave_, &t) != 0)
            throw std::runtime_error("cannot open the slave side");
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
    }
    ~Pty()
    {
        ::close(slave_);
        ::close(master_);
    }
    const std::string &slaveName() const { return slaveName_; }

    /* Everything that has arrived; waits a little for the first byte only. */
    std::string drain()
    {
        std::string got;
        pollfd p{master_, POLLIN, 0};
        int wait = 200;
        while (poll(&p, 1, wait) > 0 && (p.revents & POLLIN)) {
            char buf[256];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
            wait = 20;
        }
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

struct TerminalStep {
    const char *what;
    uint8_t advanceFlags;
    uint32_t advanceCount;
    std::string record;
    std::string arrives;    // on the device right after this WRITE, in one write
};

const TerminalStep kTerminalSteps[] = {
    {"first record, nothing owed", 0, 1, "AB  ", "AB"},
    {"owed line end through text mode", 0, 1, "CD", "\r\nCD"},
    {"three lines, all through text mode", RTQ_ADVANCE_PHRASE, 3, "EF", "\r\n\r\n\r\nEF"},
    {"one line", RTQ_ADVANCE_PHRASE, 1, "GH", "\r\nGH"},
    {"page", RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE, 1, "IJ", "\r\fIJ"},
    {"zero lines", RTQ_ADVANCE_PHRASE, 0, "KL", "\rKL"},
    {"blank record still sends its line control", RTQ_ADVANCE_PHRASE, 2, "   ", "\r\n\r\n"},
    {"a record holding a line end", 0, 1, "M\nN", "\r\nM\r\nN"},
};

void issue(FileRecords &f, uint8_t advanceFlags, uint32_t advanceCount, const std::string &record)
{
    memcpy(f.recordArea.data(), record.data(), record.size());
    f.fcb.writeLength = static_cast<uint32_t>(record.size());
    f.fcb.advanceFlags = advanceFlags;
    f.fcb.advanceCount = advanceCount;
    f.fcb.writeRoutine(&f.fcb, &f.ctx);
}

/* The bytes each write was asked to carry, in order; a device is never reopened. */
std::vector<std::string> writesSeen(const Injector &trace)
{
    std::vector<std::string> writes;
    for (const auto &c : trace.calls()) {
        EXPECT_NE(c.entry, Entry::Open) << "a device is never reopened";
        if (c.entry == Entry::Write)
            writes.push_back(c.bytes);
    }
    return writes;
}

/*
 * Each WRITE arrives whole before it returns, line control and record in a
 * single write: on a pseudo-terminal what the master side reads, on the null
 * device what the write was asked to carry.
 */
TEST(WriteToTerminal, EveryRecordArrivesAtOnce)
{
    journal().reset();
    Pty pty;
    HandlerLibrary &h = HandlerLibrary::withHooks();
    Injector trace(h.platform, h.platformDefault);
    FileRecords f(pty.slaveName(), 10);
    f.init(h);
    f.open(RTQ_MODE_OUTPUT);
    ASSERT_EQ(f.fcb.statusCode, 0);
    ASSERT_TRUE(f.fcb.stateFlags & RTQ_STATE_INTERACTIVE);
    EXPECT_EQ(pty.drain(), "") << "OPEN sends nothing";

    for (const TerminalStep &s : kTerminalSteps) {
        SCOPED_TRACE(s.what);
        trace.watch();
        issue(f, s.advanceFlags, s.advanceCount, s.record);
        EXPECT_EQ(f.fcb.statusCode, 0);
        EXPECT_EQ(f.fcb.lineState, RTQ_LINE_END_OWED);
        EXPECT_EQ(hex(pty.drain()), hex(s.arrives));
        EXPECT_EQ(writesSeen(trace), std::vector<std::string>{s.arrives});
    }
    f.close();
    EXPECT_EQ(f.fcb.statusCode, 0);
    EXPECT_EQ(hex(pty.drain()), hex("\r\n")) << "CLOSE ends the last line";
    EXPECT_TRUE(journal().useProc.empty());
}

TEST(WriteToNullDevice, EachWriteIsOneWrite)
{
    journal().reset();
    HandlerLibrary &h = HandlerLibrary::withHooks();
    Injector trace(h.platform, h.platformDefault);
    FileRecords f("/dev/null", 10);
    f.init(h);
    f.open(RTQ_MODE_OUTPUT);
    ASSERT_EQ(f.fcb.statusCode, 0);
    ASSERT_TRUE(f.fcb.stateFlags & RTQ_STATE_INTERACTIVE);
    for (const TerminalStep &s : kTerminalSteps) {
        SCOPED_TRACE(s.what);
        trace.watch();
        issue(f, s.advanceFlags, s.advanceCount, s.record);
        EXPECT_EQ(f.fcb.statusCode, 0);
        EXPECT_EQ(writesSeen(trace), std::vector<std::string>{s.arrives});
    }
    trace.watch();
    f.close();
    EXPECT_EQ(f.fcb.statusCode, 0);
    EXPECT_EQ(writesSeen(trace), std::vector<std::string>{"\r\n"});
    EXPECT_TRUE(journal().useProc.empty());
}

/*
 * The one write of a WRITE to a device fails, or stops part of the way. The
 * WRITE fails (30, its declarative, the line end it owed still owed) exactly
 * where a line end it handed over did not reach the device, as when each
 * line went out with the call that handed it; a cut after the last line end
 * is the flush's, whose failure a WRITE does not report. The stream stays in
 * error after any failure.
 */
struct DeviceFault {
    const char *name;
    bool owedBefore;             // a record written first, its line end owed
    faults::Effect effect;
    uint8_t advanceFlags;
    uint32_t advanceCount;
    std::string record;
    uint16_t status;
    std::string arrives;         // on the pseudo-terminal
    uint16_t nextStatus;         // of the WRITE after it
};

void PrintTo(const DeviceFault &c, std::ostream *os) { *os << c.name; }

class WriteToDeviceFault : public ::testing::TestWithParam<DeviceFault> {};

TEST_P(WriteToDeviceFault, FailsWhereALineDidNotArrive)
{
    using faults::Fault;
    using faults::only;
    const DeviceFault &c = GetParam();
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "pseudo-terminal" : "null device");
        journal().reset();
        Pty pty;
        HandlerLibrary &h = HandlerLibrary::withHooks();
        Injector trace(h.platform, h.platformDefault);
        FileRecords f(terminal ? pty.slaveName() : std::string("/dev/null"), 10);
        f.init(h);
        f.open(RTQ_MODE_OUTPUT);
        ASSERT_EQ(f.fcb.statusCode, 0);
        if (c.owedBefore) {
            issue(f, 0, 1, "AB");
            ASSERT_EQ(f.fcb.statusCode, 0);
            ASSERT_EQ(pty.drain(), terminal ? "AB" : "");
        }
        const uint8_t lineStateBefore = f.fcb.lineState;

        trace.arm(Fault{only(Entry::Write), c.effect}, 1);
        issue(f, c.advanceFlags, c.advanceCount, c.record);
        EXPECT_TRUE(trace.fired());
        EXPECT_EQ(f.fcb.statusCode, c.status);
        EXPECT_EQ(journal().useProc.size(), c.status != 0 ? 1u : 0u);
        EXPECT_EQ(f.fcb.lineState, c.status != 0 ? lineStateBefore : uint8_t{RTQ_LINE_END_OWED});
        if (terminal) {
            EXPECT_EQ(hex(pty.drain()), hex(c.arrives));
        }

        trace.watch();
        issue(f, 0, 1, "XY");
        EXPECT_EQ(f.fcb.statusCode, c.nextStatus);
        f.close();
    }
}

const DeviceFault kDeviceFaults[] = {
    {"ErrorWithALineEndOwed", true, faults::Effect::Error, 0, 1, "CD", 30, "", 30},
    {"ErrorOnAFirstRecordHoldingALineEnd", false, faults::Effect::Error, 0, 1, "A\nB", 30, "", 30},
    {"CutPastTheLastLineEnd", true, faults::Effect::ShortWrite, 0, 1, "CDEFGHIJ", 0, "\r\nCDE", 30},
    {"CutInsideTheLineControl", true, faults::Effect::ShortWrite, RTQ_ADVANCE_PHRASE, 3, "EF", 30, "\r\n\r\n", 30},
    {"CutBeforeTheRecordsOwnLineEnd", true, faults::Effect::ShortWrite, 0, 1, "CDEF\nG", 30, "\r\nCD", 30},
    {"AWriteThatStopsHalfWayIsFinished", true, faults::Effect::PartialWrite, 0, 1, "CDEFGHIJ", 0, "\r\nCDEFGHIJ", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteToDeviceFault, ::testing::ValuesIn(kDeviceFaults),
                         [](const auto &info) { return std::string(info.param.name); });

/* A record of the flush length is on disk before CLOSE; any other waits. */
struct FlushCase {
    const char *name;
    uint8_t flushFlags;
    uint32_t flushLength;
    std::vector<std::string> records;   // written with no phrase
    std::string beforeClose;
    std::string afterClose;
};

void PrintTo(const FlushCase &c, std::ostream *os) { *os << c.name; }

class WriteFlushRule : public ::testing::TestWithParam<FlushCase> {};

TEST_P(WriteFlushRule, OnDiskBeforeClose)
{
    const FlushCase &c = GetParam();
    journal().reset();
    TempDir dir;
    const std::string path = dir.path("flush.txt");
    FileRecords f(path, 10);
    f.fd.flushFlags = c.flushFlags;
    f.fd.flushLength = c.flushLength;
    f.init();
    f.open(RTQ_MODE_OUTPUT);
    ASSERT_EQ(f.fcb.statusCode, 0);
    for (const std::string &r : c.records) {
        f.write(r);
        ASSERT_EQ(f.fcb.statusCode, 0);
    }
    EXPECT_EQ(hex(readFile(path)), hex(c.beforeClose));
    f.close();
    EXPECT_EQ(f.fcb.statusCode, 0);
    EXPECT_EQ(hex(readFile(path)), hex(c.afterClose));
}

const FlushCase kFlushCases[] = {
    {"LengthEight", 0x20, 8, {"ABCDEFGH"}, "ABCDEFGH", "ABCDEFGH\r\n"},
    {"LengthEightTrimmedToThree", 0x20, 8, {"ABC     "}, "ABC", "ABC\r\n"},
    {"LengthSevenWaits", 0x20, 8, {"ABCDEFG"}, "", "ABCDEFG\r\n"},
    {"LengthNineWaits", 0x20, 8, {"ABCDEFGHI"}, "", "ABCDEFGHI\r\n"},
    {"OnlyTheMatchingRecordWritesOut", 0x20, 8, {"AB", "ABCDEFGH", "CD"}, "AB\r\nABCDEFGH",
     "AB\r\nABCDEFGH\r\nCD\r\n"},
    {"OtherFlushBitsDoNothing", 0xDF, 8, {"ABCDEFGH"}, "", "ABCDEFGH\r\n"},
    {"FlushLengthZeroAndEmptyRecord", 0x20, 0, {"AB", ""}, "AB\r\n", "AB\r\n\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteFlushRule, ::testing::ValuesIn(kFlushCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
