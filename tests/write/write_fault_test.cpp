/*
 * WRITE when the file system fails it: a fault swept over every primitive
 * call a WRITE and the following CLOSE make, a mode switch whose write-out
 * fails and releases the stream, a stream left in error by a failed flush, a real
 * file size limit, and what the error declarative sees meanwhile.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "fault_injector.h"
#include "test_process.h"
#include "test_host.h"

using namespace testhost;
using faults::Call;
using faults::Entry;
using faults::describe;
using faults::Injector;
using testprocess::openDescriptorCount;

namespace {

/* A WRITE as the host sets it up. */
struct Request {
    std::string record;
    uint8_t advanceFlags = 0;
    uint32_t advanceCount = 1;
};

void issue(FileRecords &f, const Request &r)
{
    memcpy(f.recordArea.data(), r.record.data(), r.record.size());
    f.fcb.writeLength = static_cast<uint32_t>(r.record.size());
    f.fcb.advanceFlags = r.advanceFlags;
    f.fcb.advanceCount = r.advanceCount;
    f.fcb.writeRoutine(&f.fcb, &f.ctx);
}

Request lines(uint32_t n, std::string r) { return {std::move(r), RTQ_ADVANCE_PHRASE, n}; }

/* The WRITE under test, what comes before it, and its file. */
struct SweepCase {
    const char *name;
    std::string existing;            // non-empty: OPEN EXTEND of this file
    uint32_t maxLength;
    uint8_t flushFlags;
    uint32_t flushLength;
    std::vector<Request> before;
    Request write;
};

struct Outcome {
    uint16_t writeStatus = 0;
    uint8_t lineStateBefore = 0, lineState = 0;
    bool streamGone = false;
    size_t useProc = 0;
    std::vector<Call> writeCalls;    // what the platform saw during the WRITE
    uint16_t closeStatus = 0;
    std::vector<Call> closeCalls;    // ... and during the CLOSE
    size_t genericClose = 0;
    std::string disk, diskBeforeWrite;
    bool fired = false;
    int descriptorsLeft = 0;
};

/* Runs the case with the failAt-th platform call from the WRITE on failing (0: none). */
Outcome run(const SweepCase &c, size_t failAt)
{
    Outcome o;
    journal().reset();
    TempDir dir;
    const std::string path = dir.path("sweep.txt");
    if (!c.existing.empty())
        writeFile(path, c.existing);
    HandlerLibrary &h = HandlerLibrary::withHooks();
    const int descriptors = openDescriptorCount();
    {
        Injector trace(h.platform, h.platformDefault);
        FileRecords f(path, c.maxLength);
        f.fd.flushFlags = c.flushFlags;
        f.fd.flushLength = c.flushLength;
        f.init(h);
        f.open(c.existing.empty() ? RTQ_MODE_OUTPUT : RTQ_MODE_EXTEND);
        if (f.fcb.statusCode != 0)
            throw std::runtime_error("open failed");
        for (const Request &r : c.before)
            issue(f, r);
        o.diskBeforeWrite = readFile(path);

        o.lineStateBefore = f.fcb.lineState;
        trace.failCall(failAt);
        issue(f, c.write);
        o.writeCalls = trace.calls();
        o.writeStatus = f.fcb.statusCode;
        o.lineState = f.fcb.lineState;
        o.streamGone = f.fcb.stream == nullptr;
        o.useProc = journal().useProc.size();
        EXPECT_EQ(f.fcb.lastOperation, RTQ_OP_WRITE);
        EXPECT_EQ(f.fcb.advanceCount, 1u);

        const size_t seen = trace.count();
        trace.failCall(failAt > seen ? failAt - seen : 0);
        f.close();
        o.closeCalls = trace.calls();
        o.closeStatus = f.fcb.statusCode;
        o.genericClose = journal().genericClose.size();
        o.fired = failAt != 0 && failAt <= o.writeCalls.size() + o.closeCalls.size();
    }
    o.disk = readFile(path);
    o.descriptorsLeft = openDescriptorCount() - descriptors;
    return o;
}

void PrintTo(const SweepCase &c, std::ostream *os) { *os << c.name; }

class WriteFaultSweep : public ::testing::TestWithParam<SweepCase> {};

/*
 * Without a fault first, to learn which calls the WRITE and the CLOSE make
 * and what each write puts on disk; then once per call, failing just that
 * one. Whatever fails, the bytes the file had before the failing call stay,
 * no descriptor is left open, and a loss is never silent: the WRITE or the
 * CLOSE reports 30.
 */
TEST_P(WriteFaultSweep, EveryCallFailedOnce)
{
    const SweepCase &c = GetParam();
    const Outcome clean = run(c, 0);
    ASSERT_EQ(clean.writeStatus, 0);
    ASSERT_EQ(clean.closeStatus, 0);
    for (const Call &call : clean.writeCalls)
        EXPECT_TRUE(call.entry != Entry::Open && call.entry != Entry::Close)
            << "a WRITE let go of its file: " << describe(clean.writeCalls);
    std::vector<Call> all = clean.writeCalls;
    all.insert(all.end(), clean.closeCalls.begin(), clean.closeCalls.end());
    std::cout << "[ trace    ] " << c.name << ": WRITE{" << describe(clean.writeCalls) << "} CLOSE{"
              << describe(clean.closeCalls) << "}\n";

    std::string onDisk = clean.diskBeforeWrite;    // before the call at position i
    for (size_t i = 1; i <= all.size(); ++i) {
        const Call &target = all[i - 1];
        const bool inWrite = i <= clean.writeCalls.size();
        SCOPED_TRACE(std::string("failing call ") + std::to_string(i) + " (" + faults::nameOf(target.entry) +
                     (inWrite ? " in the WRITE)" : " in the CLOSE)"));
        const Outcome o = run(c, i);
        ASSERT_TRUE(o.fired);
        EXPECT_EQ(o.descriptorsLeft, 0) << "a descriptor leaked";
        EXPECT_EQ(hex(o.disk.substr(0, onDisk.size())), hex(onDisk)) << "bytes already on disk were lost";
        EXPECT_EQ(o.genericClose, 1u);
        std::cout << "[ fault    ] " << c.name << " #" << i << " " << faults::nameOf(target.entry)
                  << (inWrite ? " in WRITE" : " in CLOSE") << ": WRITE " << o.writeStatus << " CLOSE "
                  << o.closeStatus << (o.streamGone ? " (stream released)" : "") << ", disk "
                  << o.disk.size() << "/" << clean.disk.size() << " bytes"
                  << (o.disk.size() <= 16 ? " [" + hex(o.disk) + "]" : std::string()) << "\n";

        if (inWrite) {
            EXPECT_TRUE(o.writeStatus == 0 || o.writeStatus == 30) << o.writeStatus;
            EXPECT_EQ(o.lineState, o.writeStatus == 0 ? uint8_t{RTQ_LINE_END_OWED} : o.lineStateBefore);
            EXPECT_EQ(o.useProc, o.writeStatus == 30 ? 1u : 0u);
        } else {
            EXPECT_EQ(o.writeStatus, 0);
            EXPECT_EQ(o.closeStatus, 30) << "the CLOSE meets the fault";
        }
        if (o.streamGone) {
            EXPECT_EQ(o.writeStatus, 30);
            EXPECT_EQ(o.closeStatus, 30);
            EXPECT_TRUE(o.closeCalls.empty()) << "CLOSE touched the released stream: " << describe(o.closeCalls);
            EXPECT_EQ(hex(o.disk), hex(onDisk)) << "nothing reaches the file after the release";
        }
        if (o.disk != clean.disk) {
            EXPECT_TRUE(o.writeStatus == 30 || o.closeStatus == 30) << "bytes lost without a status";
        }

        if (target.entry == Entry::Write)
            onDisk += target.bytes;
    }
    EXPECT_EQ(hex(onDisk), hex(clean.disk)) << "the clean run's writes make up the file";
}

const SweepCase kSweepCases[] = {
    {"AdvanceThreeOwed", "", 10, 0, 0, {{"AB"}}, lines(3, "CD")},
    {"AdvanceThreeFirst", "", 10, 0, 0, {}, lines(3, "AB")},
    {"AdvanceTwoOnExtend", "AB\r\n\x1A", 10, 0, 0, {}, lines(2, "CD")},
    {"FlushedRecord", "", 10, 0x20, 2, {{"AB"}}, {"CD"}},
    {"RecordLargerThanTheBuffer", "", 10000, 0x20, 6000, {}, {std::string(6000, 'R')}},
    {"BlankLinesFillTheBuffer", "", 10, 0, 0, {{"AB"}}, lines(5000, "CD")},
    {"PageAfterManyRecords", "", 2000, 0, 0, {{std::string(1500, 'a')}, {std::string(1500, 'b')}},
     {std::string(1500, 'c'), RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE, 1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteFaultSweep, ::testing::ValuesIn(kSweepCases),
                         [](const auto &info) { return std::string(info.param.name); });

/*
 * A mode switch that cannot write out releases the stream, and nothing
 * touches it again: one table of which switch fails, crossed with the verb
 * that comes next. Each verb runs twice (a verb that broke something shows on
 * its second call), then an ordinary CLOSE ends the file.
 */
struct ReleaseCase {
    const char *name;
    size_t failingWrite;  // the switch's write-out: 1 to binary, 2 back to text
    std::string disk;
};

enum class Next { Write, WriteAdvance, Read, CloseReelUnit, Close };

struct NextCase {
    const char *name;
    Next verb;
    Encoding encoding;
    uint16_t status;
    uint8_t currentOperation;
    uint8_t lastOperation;   // 0: left as it was (0)
    bool reportsToProgram;   // the item is written and the declarative runs
    bool writesItem;         // the item is written (without the declarative)
};

const ReleaseCase kReleaseCases[] = {
    {"SwitchToBinaryFails", 1, ""},
    {"SwitchBackToTextFails", 2, "AB\r\n"},
};

const NextCase kNextCases[] = {
    {"Write", Next::Write, Encoding::Ascii, 30, RTQ_OP_WRITE, RTQ_OP_WRITE, true, true},
    {"WriteWithAdvance", Next::WriteAdvance, Encoding::Ascii, 30, RTQ_OP_WRITE, RTQ_OP_WRITE, true, true},
    {"Read", Next::Read, Encoding::Ascii, 30, RTQ_OP_READ, 0, true, true},
    {"CloseReelAscii", Next::CloseReelUnit, Encoding::Ascii, 7, RTQ_OP_CLOSE, RTQ_OP_CLOSE, false, true},
    {"CloseReelEbcdic", Next::CloseReelUnit, Encoding::Ebcdic, 7, RTQ_OP_CLOSE, RTQ_OP_CLOSE, false, true},
    {"CloseReelNational", Next::CloseReelUnit, Encoding::National, 7, RTQ_OP_CLOSE, RTQ_OP_CLOSE, false, true},
    {"Close", Next::Close, Encoding::Ascii, 30, RTQ_OP_CLOSE, 0, false, false},
};

std::string encodedStatus(Encoding e, unsigned status)
{
    const char tens = static_cast<char>(status / 10), units = static_cast<char>(status % 10);
    switch (e) {
    case Encoding::Ebcdic: return {static_cast<char>(0xF0 + tens), static_cast<char>(0xF0 + units)};
    case Encoding::National: return {static_cast<char>('0' + tens), '\0', static_cast<char>('0' + units), '\0'};
    case Encoding::Ascii: break;
    }
    return {static_cast<char>('0' + tens), static_cast<char>('0' + units)};
}

class AfterRelease : public ::testing::TestWithParam<std::tuple<ReleaseCase, NextCase>> {};

TEST_P(AfterRelease, LaterVerbsAnswerAndTouchNothing)
{
    const ReleaseCase &c = std::get<0>(GetParam());
    const NextCase &n = std::get<1>(GetParam());
    journal().reset();
    TempDir dir;
    const std::string path = dir.path("released.txt");
    HandlerLibrary &h = HandlerLibrary::withHooks();

    // A READ routine, as planted for an input file, to aim at this file.
    writeFile(dir.path("in.txt"), "IN\r\n");
    FileRecords input(dir.path("in.txt"), 10);
    input.init(h);
    input.open(RTQ_MODE_INPUT);
    ASSERT_NE(input.fcb.readRoutine, nullptr);
    input.close();

    const int descriptors = openDescriptorCount();
    Injector trace(h.platform, h.platformDefault);
    FileRecords f(path, 10);
    f.setEncoding(n.encoding);
    f.init(h);
    f.open(RTQ_MODE_OUTPUT);
    f.write("AB");
    ASSERT_EQ(f.fcb.statusCode, 0);

    trace.failNth(Entry::Write, c.failingWrite);
    f.writeLines("CD", 3);
    ASSERT_TRUE(trace.fired());
    EXPECT_EQ(f.fcb.statusCode, 30);
    EXPECT_EQ(f.statusItem(), encodedStatus(n.encoding, 30));
    EXPECT_EQ(f.fcb.stream, nullptr);
    EXPECT_EQ(f.fcb.lineState, RTQ_LINE_END_OWED);
    EXPECT_EQ(openDescriptorCount(), descriptors) << "the released stream's file stays open";
    EXPECT_EQ(hex(readFile(path)), hex(c.disk));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const size_t useProc = journal().useProc.size();
        const size_t genericClose = journal().genericClose.size();
        const std::string itemBefore = f.statusItem();
        f.fcb.lastOperation = 0;
        trace.watch();
        switch (n.verb) {
        case Next::Write: f.write("EF"); break;
        case Next::WriteAdvance: f.writeLines("GH", 2); break;
        case Next::Read: input.fcb.readRoutine(&f.fcb, &f.ctx); break;
        case Next::CloseReelUnit: f.closeReelUnit(); break;
        case Next::Close: f.close(); break;
        }
        EXPECT_EQ(f.fcb.statusCode, n.status);
        EXPECT_EQ(f.fcb.currentOperation, n.currentOperation);
        EXPECT_EQ(f.fcb.lastOperation, n.lastOperation);
        EXPECT_EQ(hex(f.statusItem()), hex(n.writesItem ? encodedStatus(n.encoding, n.status) : itemBefore));
        EXPECT_EQ(journal().useProc.size(), useProc + (n.reportsToProgram ? 1 : 0));
        EXPECT_EQ(journal().genericClose.size(), genericClose + (n.verb == Next::Close ? 1 : 0));
        EXPECT_EQ(trace.count(), 0u) << describe(trace.calls());
        EXPECT_EQ(f.fcb.stream, nullptr);
    }

    // The ordinary CLOSE still hands the file over, and leaves the item to the host.
    const std::string itemBefore = f.statusItem();
    trace.watch();
    f.close();
    EXPECT_EQ(f.fcb.statusCode, 30);
    EXPECT_EQ(hex(f.statusItem()), hex(itemBefore));
    EXPECT_EQ(trace.count(), 0u) << describe(trace.calls());
    ASSERT_GE(journal().genericClose.size(), 2u);  // the input file's, then this one's
    EXPECT_EQ(journal().genericClose.back().fcb, &f.fcb);
    EXPECT_EQ(journal().genericClose.back().statusCode, 30);
    EXPECT_EQ(journal().genericClose.back().third, 0);
    EXPECT_EQ(hex(readFile(path)), hex(c.disk));
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterRelease,
                         ::testing::Combine(::testing::ValuesIn(kReleaseCases), ::testing::ValuesIn(kNextCases)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_then_" +
                                    std::get<1>(info.param).name;
                         });

/*
 * A flush that fails is not reported, but it leaves the stream in error:
 * the next WRITE's line control takes no byte, so its record is not written
 * (and not flushed, on a terminal neither). A multi-line advance still
 * writes its blank lines, since the switch starts the stream afresh.
 */
TEST(WriteAfterFailedFlush, LineControlFailsAndTheRecordStaysOut)
{
    journal().reset();
    TempDir dir;
    const std::string path = dir.path("err.txt");
    HandlerLibrary &h = HandlerLibrary::withHooks();
    Injector trace(h.platform, h.platformDefault);
    FileRecords f(path, 10);
    f.fd.flushFlags = 0x20;
    f.fd.flushLength = 2;
    f.init(h);
    f.open(RTQ_MODE_OUTPUT);

    trace.failNth(Entry::Write, 1);
    f.write("AB");
    ASSERT_TRUE(trace.fired());
    EXPECT_EQ(f.fcb.statusCode, 0) << "the flush's failure is not reported";
    EXPECT_EQ(f.fcb.lineState, RTQ_LINE_END_OWED);

    trace.watch();
    f.write("CD");
    EXPECT_EQ(f.fcb.statusCode, 30);
    EXPECT_EQ(f.fcb.lineState, RTQ_LINE_END_OWED);
    EXPECT_EQ(trace.count(), 0u) << "no flush after a failed line control: " << describe(trace.calls());

    f.writeLines("EF", 3);
    EXPECT_EQ(f.fcb.statusCode, 30) << "the owed LF failed";
    EXPECT_EQ(f.fcb.lineState, RTQ_LINE_END_OWED);
    f.close();
    EXPECT_EQ(f.fcb.statusCode, 0);
    const std::string disk = readFile(path);
    EXPECT_EQ(disk.find("CD"), std::string::npos) << hex(disk);
    EXPECT_EQ(disk.find("EF"), std::string::npos) << hex(disk);
    ASSERT_GE(disk.size(), 4u);
    EXPECT_EQ(hex(disk.substr(disk.size() - 4)), hex("\n\n\r\n")) << "blank lines, then CLOSE's line end";
    ASSERT_EQ(journal().useProc.size(), 2u);
}

TEST(WriteAfterFailedFlush, TerminalGetsNothingMore)
{
    journal().reset();
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    int slaveFd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    ASSERT_EQ(tcgetattr(slaveFd, &t), 0);
    cfmakeraw(&t);
    tcsetattr(slaveFd, TCSANOW, &t);
    fcntl(master, F_SETFL, O_NONBLOCK);

    HandlerLibrary &h = HandlerLibrary::withHooks();
    Injector trace(h.platform, h.platformDefault);
    FileRecords f(slave, 10);
    f.init(h);
    f.open(RTQ_MODE_OUTPUT);
    ASSERT_TRUE(f.fcb.stateFlags & RTQ_STATE_INTERACTIVE);
    trace.failNth(Entry::Write, 1);
    f.write("AB");
    EXPECT_EQ(f.fcb.statusCode, 0);
    trace.watch();
    f.write("CD");
    EXPECT_EQ(f.fcb.statusCode, 30);
    f.writeLines("EF", 3);
    EXPECT_EQ(f.fcb.statusCode, 30);
    for (const Call &c : trace.calls())
        EXPECT_NE(c.entry, Entry::Write) << "nothing is written out after the failure";
    char buf[64];
    EXPECT_LE(::read(master, buf, sizeof buf), 0) << "the terminal received bytes";
    f.close();
    ::close(slaveFd);
    ::close(master);
}

/* The error declarative runs before the WRITE's own last updates. */
struct DeclarativeCase {
    const char *name;
    std::string record;
    bool failSwitch;
    uint16_t status;
};

void PrintTo(const DeclarativeCase &c, std::ostream *os) { *os << c.name; }

class WriteDeclarative : public ::testing::TestWithParam<DeclarativeCase> {};

TEST_P(WriteDeclarative, SeesTheFieldsOfBeforeTheWrite)
{
    const DeclarativeCase &c = GetParam();
    journal().reset();
    TempDir dir;
    HandlerLibrary &h = HandlerLibrary::withHooks();
    Injector trace(h.platform, h.platformDefault);
    FileRecords f(dir.path("decl.txt"), 10);
    f.setEncoding(Encoding::Ebcdic);
    f.init(h);
    f.open(RTQ_MODE_OUTPUT);
    f.write("AB");
    f.closeReelUnit();
    ASSERT_EQ(f.fcb.lastOperation, RTQ_OP_CLOSE);

    struct Seen {
        uint8_t lastOperation, lineState, currentOperation;
        uint32_t advanceCount;
        uint16_t statusCode;
        std::string item;
    };
    std::vector<Seen> seen;
    journal().declarative = [&](FileControlBlock *fcb, ProgramContext *) {
        seen.push_back({fcb->lastOperation, fcb->lineState, fcb->currentOperation, fcb->advanceCount,
                        fcb->statusCode, f.statusItem()});
    };
    if (c.failSwitch)
        trace.failNth(Entry::Write, 1);
    f.writeLines(c.record, 3);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].lastOperation, RTQ_OP_CLOSE);
    EXPECT_EQ(seen[0].advanceCount, 3u);
    EXPECT_EQ(seen[0].lineState, RTQ_LINE_END_OWED);
    EXPECT_EQ(seen[0].currentOperation, RTQ_OP_WRITE);
    EXPECT_EQ(seen[0].statusCode, c.status);
    EXPECT_EQ(hex(seen[0].item), hex(std::string{char(0xF0 + c.status / 10), char(0xF0 + c.status % 10)}));
    EXPECT_EQ(f.fcb.lastOperation, RTQ_OP_WRITE);
    EXPECT_EQ(f.fcb.advanceCount, 1u);
    journal().declarative = nullptr;
    f.close();
}

const DeclarativeCase kDeclarativeCases[] = {
    {"LengthRefused", "ABCDEFGHIJK", false, 44},
    {"SwitchWriteOutFailed", "CD", true, 30},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteDeclarative, ::testing::ValuesIn(kDeclarativeCases),
                         [](const auto &info) { return std::string(info.param.name); });

/* A real file size limit, met by a WRITE's write-out or by the CLOSE. */
struct LimitCase {
    const char *name;
    rlim_t limit;
    uint32_t maxLength;
    uint8_t flushFlags;
    uint32_t flushLength;
    std::vector<Request> writes;
    std::vector<uint16_t> statuses;    // of each WRITE, then of the CLOSE
    std::string fullFile;              // what the file would hold without the limit
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class WriteFileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(WriteFileSizeLimit, Status30WhereTheLimitIsMet)
{
    const LimitCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.path("limited.txt");
    HandlerLibrary::plain(); // loaded before the child starts
    // The limit is the child's alone; it says each status as a word.
    const auto words = [](const std::vector<uint16_t> &statuses) {
        std::string text;
        for (const uint16_t status : statuses)
            text += std::to_string(status) + " ";
        return text;
    };
    const std::string got = testprocess::inChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit rl{c.limit, c.limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            return std::string("setrlimit failed");
        FileRecords f(path, c.maxLength);
        f.fd.flushFlags = c.flushFlags;
        f.fd.flushLength = c.flushLength;
        f.init();
        f.open(RTQ_MODE_OUTPUT);
        std::vector<uint16_t> statuses;
        for (const Request &r : c.writes) {
            const uint8_t lineState = f.fcb.lineState;
            issue(f, r);
            statuses.push_back(f.fcb.statusCode);
            // A failed WRITE leaves the line state alone; mark a breach.
            if (f.fcb.statusCode != 0 && f.fcb.lineState != lineState)
                statuses.back() = 999;
        }
        f.close();
        statuses.push_back(f.fcb.statusCode);
        return words(statuses);
    });
    EXPECT_EQ(got, words(c.statuses));
    const std::string disk = readFile(path);
    EXPECT_EQ(disk.size(), c.limit) << "every byte up to the limit is written";
    EXPECT_EQ(hex(disk), hex(c.fullFile.substr(0, c.limit)));
}

const LimitCase kLimitCases[] = {
    {"MetByTheClose", 13, 10, 0, 0, {{"ABCDEFGH"}, {"ABCDEFGH"}, {"ABCDEFGH"}}, {0, 0, 0, 30},
     "ABCDEFGH\r\nABCDEFGH\r\nABCDEFGH\r\n"},
    {"MetByTheRecordWrite", 4000, 5000, 0, 0,
     {{std::string(3000, 'A')}, {std::string(3000, 'B')}, {"C"}}, {0, 30, 30, 30},
     std::string(3000, 'A') + "\r\n" + std::string(3000, 'B') + "\r\nC\r\n"},
    {"MetByAnUnreportedFlush", 5, 10, 0x20, 8, {{"ABCDEFGH"}, {"IJ"}}, {0, 30, 30},
     "ABCDEFGH\r\nIJ\r\n"},
    {"MetByTheSwitchToBinary", 3, 10, 0, 0, {{"AB"}, lines(3, "CD")}, {0, 30, 30}, "AB\r\n\n\nCD\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteFileSizeLimit, ::testing::ValuesIn(kLimitCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
