/*
 * When WRITE makes its bytes leave the stream's buffer: at once on a
 * terminal (a pseudo-terminal in raw mode, read from the master side), and
 * on a disk file only for a record of the flush length.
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
    std::string arrives;    // on the master side right after this WRITE
};

TEST(WriteToTerminal, EveryRecordArrivesAtOnce)
{
    const TerminalStep steps[] = {
        {"first record, nothing owed", 0, 1, "AB  ", "AB"},
        {"owed line end through text mode", 0, 1, "CD", "\r\nCD"},
        {"three lines, all through text mode", RTQ_ADVANCE_PHRASE, 3, "EF", "\r\n\r\n\r\nEF"},
        {"one line", RTQ_ADVANCE_PHRASE, 1, "GH", "\r\nGH"},
        {"page", RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE, 1, "IJ", "\r\fIJ"},
        {"zero lines", RTQ_ADVANCE_PHRASE, 0, "KL", "\rKL"},
        {"blank record still sends its line control", RTQ_ADVANCE_PHRASE, 2, "   ", "\r\n\r\n"},
    };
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

    for (const TerminalStep &s : steps) {
        SCOPED_TRACE(s.what);
        memcpy(f.recordArea.data(), s.record.data(), s.record.size());
        f.fcb.writeLength = static_cast<uint32_t>(s.record.size());
        f.fcb.advanceFlags = s.advanceFlags;
        f.fcb.advanceCount = s.advanceCount;
        trace.watch();
        f.fcb.writeRoutine(&f.fcb, &f.ctx);
        EXPECT_EQ(f.fcb.statusCode, 0);
        EXPECT_EQ(f.fcb.lineState, RTQ_LINE_END_OWED);
        EXPECT_EQ(hex(pty.drain()), hex(s.arrives));
        for (const auto &c : trace.calls())
            EXPECT_NE(c.entry, Entry::Open) << "a terminal is never reopened";
    }
    f.close();
    EXPECT_EQ(f.fcb.statusCode, 0);
    EXPECT_EQ(hex(pty.drain()), hex("\r\n")) << "CLOSE ends the last line";
    EXPECT_TRUE(journal().useProc.empty());
}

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
