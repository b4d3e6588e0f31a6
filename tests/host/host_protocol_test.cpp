/*
 * The host's side of the protocol, shown with routines of the tests' own in
 * the slots: what it sets before each routine, what it refuses without
 * calling one, its answers for an absent OPTIONAL input file, its reporting
 * of OPEN and CLOSE, and its readying of the block for the next OPEN.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/file_status.h"
#include "frame/guarded_call.h"
#include "rtqrlib/rtq_host.h"
#include "test_files.h"

namespace {

// What a routine of ours found in the block when it was called.
struct SlotCall {
    // Each field is copied from the block when the routine starts, so a test sees what the host
    // set before the call and not what the routine changed afterwards. The routines here record
    // 'O', 'W', 'R' or 'C' as the verb.
    char verb;
    uint16_t requestMode;
    uint16_t requestOptions;
    uint16_t statusAtEntry;
    void *streamAtEntry;
    uint32_t writeLength;
    uint8_t advanceFlags;
    uint32_t advanceCount;
    // Filled only for a WRITE, with the first writeLength bytes of the record area; it stays empty
    // for the other verbs.
    std::string area;
};

// How our OPEN routine answers.
struct OpenScript {
    uint16_t status = 0;        // 0: leave statusCode as the host set it
    // When false, the OPEN routine returns before it sets a stream or plants any routine, as an
    // OPEN that opened nothing would.
    bool opensStream = true;
    bool marksAbsent = false;   // sets the OPTIONAL-absent bit
};

// These are thread-local because the routines are plain functions reached through the block's
// slots with no user pointer. They record into state that the fixture resets before each test.
thread_local std::vector<SlotCall> slotCalls;
thread_local OpenScript openScript;
// The status the CLOSE worker leaves before the generic close, so a test can make an ordinary
// CLOSE fail.
thread_local uint16_t closeStatus = 0;
// Only its address is used, as a non-null stream the host can see. Nothing is read or written
// through it.
char fakeStream;

// Only a WRITE's area is copied, by writeLength. The long-record test plants a routine of its own
// so that no 100 bytes are copied from a 7-byte area.
SlotCall seen(char verb, const FileControlBlock *fcb)
{
    std::string area;
    if (verb == 'W')
        area.assign(fcb->recordArea, fcb->writeLength);
    return {verb, fcb->requestMode, fcb->requestOptions, fcb->statusCode, fcb->stream,
            fcb->writeLength, fcb->advanceFlags, fcb->advanceCount, area};
}

// Success is reported through the library's own reporting. The routine then leaves the block owing
// a line end with an advance count of 1; a REEL or UNIT close keeps that state and an ordinary
// close clears it (see CloseForms).
void ourWrite(FileControlBlock *fcb, ProgramContext *ctx)
{
    slotCalls.push_back(seen('W', fcb));
    fcb->statusCode = 0;
    reportFileStatus(fcb, ctx, fileDescriptionOf(fcb, ctx));
    fcb->lineState = RTQ_LINE_END_OWED;
    fcb->advanceCount = 1;
}

// Fills the 5-byte area with XY and three spaces and gives a read length of 2. So record() yields
// "XY" and paddedRecord() yields the whole area.
void ourRead(FileControlBlock *fcb, ProgramContext *ctx)
{
    slotCalls.push_back(seen('R', fcb));
    fcb->statusCode = 0;
    std::memcpy(fcb->recordArea, "XY   ", 5);
    fcb->readLength = 2;
    reportFileStatus(fcb, ctx, fileDescriptionOf(fcb, ctx));
}

// A REEL or UNIT request answers 07 and returns before the generic close, which leaves the file
// open. Otherwise the scripted closeStatus is set first, so a test can see a failed CLOSE reported
// while the file is closed anyway.
void ourCloseWorker(FileControlBlock *fcb, ProgramContext *ctx)
{
    slotCalls.push_back(seen('C', fcb));
    fcb->statusCode = 0;
    if (fcb->requestOptions & RTQ_OPTION_REEL_OR_UNIT) {
        fcb->statusCode = 7;
        writeStatusItem(fileDescriptionOf(fcb, ctx), 7);
        return;
    }
    fcb->statusCode = closeStatus;
    _rtqGenericClose(fcb, ctx, 0);
}

// The worker runs inside rtqGuardedCall. A declarative that ends abnormally during the close jumps
// back to this call, and the routine then returns normally (see
// AnAbnormalEndDuringCloseLeavesTheFileClosed).
void ourClose(FileControlBlock *fcb, ProgramContext *ctx)
{
    rtqGuardedCall(ourCloseWorker, fcb, ctx);
}

// The absent bit and the scripted status are set before the early return, so an OPEN that opens no
// stream can still leave them. The routine plants WRITE and READ by the requested mode and CLOSE
// for every mode, but only once a stream is set.
void ourOpen(FileControlBlock *fcb, ProgramContext *)
{
    slotCalls.push_back(seen('O', fcb));
    if (openScript.marksAbsent)
        fcb->stateFlags |= RTQ_STATE_OPTIONAL_ABSENT;
    if (openScript.status != 0)
        fcb->statusCode = openScript.status;
    if (!openScript.opensStream)
        return;
    fcb->stream = &fakeStream;
    if (fcb->requestMode & (RTQ_MODE_OUTPUT | RTQ_MODE_EXTEND))
        fcb->writeRoutine = ourWrite;
    if (fcb->requestMode & (RTQ_MODE_INPUT | RTQ_MODE_IO))
        fcb->readRoutine = ourRead;
    fcb->closeRoutine = ourClose;
}

// Each test gets a File built with nullptr as its handler, and its OPEN slot is then filled with
// ourOpen. Every other routine the host can call is therefore one that ourOpen planted or that a
// test puts in a slot itself.
class HostProtocol : public ::testing::Test {
protected:
    HostProtocol() : file(spec(), nullptr)
    {
        // The thread-local state outlives a test, so it is reset here before any OPEN can record
        // into it.
        slotCalls.clear();
        openScript = OpenScript{};
        closeStatus = 0;
        file.fcb().openRoutine = ourOpen;
        // The declarative records the status the file shows while it runs, together with the USE
        // argument it was given.
        file.setDeclarative([this](rtq::File &, int useArgument) {
            declaratives.push_back({file.status(), useArgument});
        });
    }

    static rtq::FileSpec spec()
    {
        rtq::FileSpec s;
        s.name = "protocol.txt";
        s.maxRecordLength = 5;
        return s;
    }

    // Returns the verb letters in call order; for example, an OPEN followed by a WRITE gives "OW".
    std::string verbs() const
    {
        std::string v;
        for (const SlotCall &call : slotCalls)
            v += call.verb;
        return v;
    }

    struct Declared {
        int statusSeen;
        int useArgument;
    };
    rtq::File file;
    std::vector<Declared> declaratives;
};

class OpenModes : public HostProtocol, public ::testing::WithParamInterface<rtq::OpenMode> {};

TEST_P(OpenModes, SetsTheRequestAndAFreshStatusThenMarksTheFileOpen)
{
    FileControlBlock &fcb = file.fcb();
    // A stale status of 99 and a leftover stream show that the host clears both before the OPEN
    // routine runs. After success, openMode holds the request and the item reads "00".
    fcb.statusCode = 99;
    fcb.stream = &fakeStream;
    EXPECT_EQ(file.open(GetParam()), 0);
    ASSERT_EQ(verbs(), "O");
    EXPECT_EQ(slotCalls[0].requestMode, uint16_t(GetParam()));
    EXPECT_EQ(slotCalls[0].statusAtEntry, 0);
    EXPECT_EQ(slotCalls[0].streamAtEntry, nullptr);
    EXPECT_EQ(fcb.openMode, uint16_t(GetParam()));
    EXPECT_TRUE(file.isOpen());
    ASSERT_NE(file.statusItem(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(file.statusItem()), 2), "00");
    EXPECT_TRUE(declaratives.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenModes,
                         ::testing::Values(rtq::OpenMode::Input, rtq::OpenMode::Output,
                                           rtq::OpenMode::InputOutput, rtq::OpenMode::Extend));

struct WriteCase {
    const char *name;
    int kind;   // 0 plain, 1 after lines, 2 after page
    uint32_t lines;
    uint8_t flags;
    uint32_t count;
};

class WriteFields : public HostProtocol, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteFields, CarryTheRecordAndTheAdvancingPhrase)
{
    const WriteCase &c = GetParam();
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    // Stale values in both fields show that the host sets them at every WRITE. A plain WRITE gives
    // flags 0x00 with count 1, AFTER 3 LINES gives 0x20 with 3, and AFTER PAGE gives 0x24 with 1.
    file.fcb().advanceFlags = 0xFF;
    file.fcb().advanceCount = 77;
    int status = c.kind == 0   ? file.write("AB")
                 : c.kind == 1 ? file.writeAfterLines("AB", c.lines)
                               : file.writeAfterPage("AB");
    EXPECT_EQ(status, 0);
    ASSERT_EQ(verbs(), "OW");
    const SlotCall &w = slotCalls[1];
    EXPECT_EQ(w.writeLength, 2u);
    EXPECT_EQ(w.area, "AB");
    EXPECT_EQ(w.advanceFlags, c.flags);
    EXPECT_EQ(w.advanceCount, c.count);
}

INSTANTIATE_TEST_SUITE_P(Phrases, WriteFields,
                         ::testing::Values(WriteCase{"Plain", 0, 0, 0x00, 1},
                                           WriteCase{"AfterThreeLines", 1, 3, 0x20, 3},
                                           WriteCase{"AfterZeroLines", 1, 0, 0x20, 0},
                                           WriteCase{"AfterPage", 2, 0, 0x24, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostProtocol, ARecordLongerThanTheAreaIsPassedByItsLengthOnly)
{
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    std::string longRecord(100, 'Z');
    // This routine records only the length. It reads no area, since the record is longer than the
    // area.
    file.fcb().writeRoutine = [](FileControlBlock *fcb, ProgramContext *) {
        slotCalls.push_back({'W', 0, 0, 0, nullptr, fcb->writeLength, 0, 0, {}});
    };
    file.write(longRecord);
    ASSERT_EQ(verbs(), "OW");
    EXPECT_EQ(slotCalls[1].writeLength, 100u);
    // The area is 5 plus 2, so 7 bytes. The host copies as many Z bytes as fit but still passes
    // the full length of 100 to the routine.
    EXPECT_EQ(std::string(file.recordArea(), file.recordAreaSize()), std::string(7, 'Z'));
}

TEST_F(HostProtocol, ReadGivesTheRecordBothWays)
{
    ASSERT_EQ(file.open(rtq::OpenMode::Input), 0);
    EXPECT_EQ(file.read(), 0);
    EXPECT_EQ(file.record(), "XY");
    EXPECT_EQ(file.paddedRecord(), "XY   ");
    char out[8];
    size_t length = 99;
    // A buffer of one byte gets only the first byte of the record. Length is set to 1, neither
    // left at 99 nor set to the record's 2.
    EXPECT_EQ(file.read(std::span<char>(out, 1), length), 0);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(out[0], 'X');
}

struct CloseCase {
    const char *name;
    int kind;   // 0 ordinary, 1 REEL, 2 UNIT
    uint16_t options;
    int status;
    bool staysOpen;
};

class CloseForms : public HostProtocol, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseForms, SetTheOptionsAndReadyTheBlockOnlyWhenClosed)
{
    const CloseCase &c = GetParam();
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    ASSERT_EQ(file.write("AB"), 0);
    FileControlBlock &fcb = file.fcb();
    // Handler bits and every option bit are set before the CLOSE. This shows the host replaces
    // requestOptions with 0 for an ordinary close and 0x4000 for REEL or UNIT, and clears the
    // handler bits only when the file really closes.
    fcb.stateFlags |= RTQ_STATE_HANDLER_BITS;
    fcb.requestOptions = 0xFFFF;
    int status = c.kind == 0 ? file.close() : c.kind == 1 ? file.closeReel() : file.closeUnit();
    EXPECT_EQ(status, c.status);
    ASSERT_EQ(verbs(), "OWC");
    EXPECT_EQ(slotCalls[2].requestOptions, c.options);
    EXPECT_EQ(file.isOpen(), c.staysOpen);
    if (c.staysOpen) {
        EXPECT_EQ(fcb.lineState, RTQ_LINE_END_OWED);
        EXPECT_EQ(fcb.stateFlags & RTQ_STATE_HANDLER_BITS, RTQ_STATE_HANDLER_BITS);
        EXPECT_EQ(fcb.openMode, RTQ_MODE_OUTPUT);
        EXPECT_EQ(file.write("CD"), 0);
    } else {
        EXPECT_EQ(fcb.lineState, 0);
        EXPECT_EQ(fcb.stateFlags & RTQ_STATE_HANDLER_BITS, 0u);
        EXPECT_EQ(file.write("CD"), 48);
    }
    // The index bit stays clear for a description that was not found by index; the next test
    // covers the other case.
    EXPECT_EQ(fcb.stateFlags & RTQ_STATE_DESC_BY_INDEX, 0u);
}

INSTANTIATE_TEST_SUITE_P(Forms, CloseForms,
                         ::testing::Values(CloseCase{"Ordinary", 0, 0x0000, 0, false},
                                           CloseCase{"Reel", 1, 0x4000, 7, true},
                                           CloseCase{"Unit", 2, 0x4000, 7, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostProtocol, CloseKeepsTheIndexBitOfADescriptionFoundByIndex)
{
    rtq::FileSpec s = spec();
    s.descriptionByIndex = true;
    rtq::File indexed(s, nullptr);
    indexed.fcb().openRoutine = ourOpen;
    ASSERT_EQ(indexed.open(rtq::OpenMode::Output), 0);
    ASSERT_EQ(indexed.close(), 0);
    // After OPEN and CLOSE, stateFlags equals the index bit alone. The close cleared everything
    // else but kept that bit.
    EXPECT_EQ(indexed.fcb().stateFlags, RTQ_STATE_DESC_BY_INDEX);
}

TEST_F(HostProtocol, AFailedCloseIsReportedAndTheFileIsClosedAnyway)
{
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    // The 30 passes through ourCloseWorker into the generic close. The host still marks the file
    // closed and runs the declarative once, with USE argument 0.
    closeStatus = 30;
    EXPECT_EQ(file.close(), 30);
    EXPECT_FALSE(file.isOpen());
    ASSERT_EQ(declaratives.size(), 1u);
    EXPECT_EQ(declaratives[0].statusSeen, 30);
    EXPECT_EQ(declaratives[0].useArgument, 0);
}

// Requests a COBOL run-time refuses itself: no routine is called, the item
// shows the status, the declarative runs once.
struct RefusalCase {
    const char *name;
    std::vector<std::string> before;
    std::string request;
    int status;
};

class Refusals : public HostProtocol, public ::testing::WithParamInterface<RefusalCase> {};

// Maps the table's names to verbs. An unknown name fails the test and returns -1, which no
// expected status equals.
int perform(rtq::File &file, const std::string &op)
{
    if (op == "open-input") return file.open(rtq::OpenMode::Input);
    if (op == "open-output") return file.open(rtq::OpenMode::Output);
    if (op == "open-io") return file.open(rtq::OpenMode::InputOutput);
    if (op == "open-extend") return file.open(rtq::OpenMode::Extend);
    if (op == "read") return file.read();
    if (op == "write") return file.write("AB");
    if (op == "close") return file.close();
    if (op == "close-reel") return file.closeReel();
    ADD_FAILURE() << "unknown operation " << op;
    return -1;
}

TEST_P(Refusals, AreAnsweredByTheHostAlone)
{
    const RefusalCase &c = GetParam();
    // Each earlier step must succeed with a status below 10, so the refusal comes from the state
    // those steps leave. Routine calls and declaratives are counted only from after them.
    for (const std::string &op : c.before)
        ASSERT_LT(perform(file, op), 10) << op;
    size_t routinesBefore = slotCalls.size();
    declaratives.clear();

    EXPECT_EQ(perform(file, c.request), c.status);
    EXPECT_EQ(slotCalls.size(), routinesBefore) << "a handler routine was called: " << verbs();
    EXPECT_EQ(file.fcb().statusCode, c.status);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(file.statusItem()), 2), rtq::statusText(c.status));
    ASSERT_EQ(declaratives.size(), 1u);
    EXPECT_EQ(declaratives[0].statusSeen, c.status);
    EXPECT_EQ(declaratives[0].useArgument, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        RefusalCase{"OpenWhileOpenOutput", {"open-output"}, "open-input", 41},
        RefusalCase{"OpenWhileOpenInput", {"open-input"}, "open-input", 41},
        RefusalCase{"CloseNeverOpened", {}, "close", 42},
        RefusalCase{"CloseReelNeverOpened", {}, "close-reel", 42},
        RefusalCase{"CloseTwice", {"open-output", "close"}, "close", 42},
        RefusalCase{"ReadNeverOpened", {}, "read", 47},
        RefusalCase{"ReadOpenOutput", {"open-output"}, "read", 47},
        RefusalCase{"ReadOpenExtend", {"open-extend"}, "read", 47},
        RefusalCase{"ReadAfterClose", {"open-input", "close"}, "read", 47},
        RefusalCase{"WriteNeverOpened", {}, "write", 48},
        RefusalCase{"WriteOpenInput", {"open-input"}, "write", 48},
        RefusalCase{"WriteOpenIO", {"open-io"}, "write", 48}),
    [](const auto &info) { return std::string(info.param.name); });

struct OpenOutcome {
    const char *name;
    OpenScript script;
    rtq::OpenMode mode;
    int status;
    bool open;
};

class OpenOutcomes : public HostProtocol, public ::testing::WithParamInterface<OpenOutcome> {};

TEST_P(OpenOutcomes, AreReportedByTheHost)
{
    const OpenOutcome &c = GetParam();
    openScript = c.script;
    EXPECT_EQ(file.open(c.mode), c.status);
    EXPECT_EQ(file.isOpen(), c.open);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(file.statusItem()), 2), rtq::statusText(c.status));
    // A declarative runs only for a status of 10 or more, so 00 and 05 run none.
    EXPECT_EQ(declaratives.size(), c.status >= 10 ? 1u : 0u);
    // openMode holds the request only when the OPEN left the file open, and stays 0 otherwise.
    EXPECT_EQ(file.fcb().openMode, c.open ? uint16_t(c.mode) : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenOutcomes,
    ::testing::Values(
        OpenOutcome{"Opened", {0, true, false}, rtq::OpenMode::Output, 0, true},
        OpenOutcome{"NotFound", {35, false, false}, rtq::OpenMode::Input, 35, false},
        OpenOutcome{"Attributes", {39, false, false}, rtq::OpenMode::Output, 39, false},
        // Success with no stream, as for I-O of an existing file.
        OpenOutcome{"NoStream", {0, false, false}, rtq::OpenMode::InputOutput, 37, false},
        OpenOutcome{"AbsentOptionalInput", {5, false, true}, rtq::OpenMode::Input, 5, true},
        // The absent bit alone does not excuse a missing stream outside INPUT.
        OpenOutcome{"AbsentOptionalExtendWithoutStream", {5, false, true}, rtq::OpenMode::Extend, 37,
                    false},
        OpenOutcome{"AbsentOptionalExtendCreated", {5, true, true}, rtq::OpenMode::Extend, 5, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostProtocol, AnOpenAfterAFailedOneStartsAfresh)
{
    // The scripted OPEN fails with 30 yet sets the absent bit. The next OPEN must clear all
    // handler bits before its routine runs, which the planted lambda checks from inside the call.
    openScript = {30, false, true};
    ASSERT_EQ(file.open(rtq::OpenMode::Extend), 30);
    EXPECT_EQ(file.fcb().stateFlags & RTQ_STATE_OPTIONAL_ABSENT, RTQ_STATE_OPTIONAL_ABSENT)
        << "what the handler left stays visible until the next OPEN";
    openScript = {};
    file.fcb().openRoutine = [](FileControlBlock *fcb, ProgramContext *ctx) {
        EXPECT_EQ(fcb->stateFlags & RTQ_STATE_HANDLER_BITS, 0u);
        ourOpen(fcb, ctx);
    };
    EXPECT_EQ(file.open(rtq::OpenMode::Input), 0);
}

class AbsentOptionalInput : public HostProtocol {
protected:
    void SetUp() override
    {
        // An OPEN INPUT answered 05, with no stream but the absent bit set, still leaves the file
        // open.
        openScript = {5, false, true};
        ASSERT_EQ(file.open(rtq::OpenMode::Input), 5);
        ASSERT_TRUE(file.isOpen());
    }
};

TEST_F(AbsentOptionalInput, ReadGivesAtEndThenPastEndAndCloseSucceeds)
{
    // The host answers these READs without calling a routine, so verbs stays "O": first 10 with a
    // read length of 0, then 46. The CLOSE then clears the handler bits, and a later WRITE gets
    // 48.
    EXPECT_EQ(file.read(), 10);
    EXPECT_EQ(file.fcb().readLength, 0u);
    EXPECT_EQ(file.read(), 46);
    EXPECT_EQ(file.close(), 0);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(verbs(), "O");
    ASSERT_EQ(declaratives.size(), 2u);
    EXPECT_EQ(declaratives[0].statusSeen, 10);
    EXPECT_EQ(declaratives[1].statusSeen, 46);
    EXPECT_EQ(file.fcb().stateFlags & RTQ_STATE_HANDLER_BITS, 0u);
    EXPECT_EQ(file.write("AB"), 48);
}

TEST_F(AbsentOptionalInput, CloseReelKeepsItOpen)
{
    // CLOSE REEL of the absent file answers 07, and the file stays open for the ordinary CLOSE.
    EXPECT_EQ(file.closeReel(), 7);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.close(), 0);
}

TEST_F(AbsentOptionalInput, ACloseRoutineLeftFromAnEarlierOpenIsCalled)
{
    // A close routine left in the slot is still called for the absent file. It closes through the
    // generic close, and the host marks the file closed.
    file.fcb().closeRoutine = ourClose;
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(verbs(), "OC");
    EXPECT_FALSE(file.isOpen());
}

// A declarative the host runs itself, ending abnormally: it resumes the
// program's own recovery point.
TEST_F(HostProtocol, AnAbnormalEndOfAHostRunDeclarativeResumesTheProgramsRecoveryPoint)
{
    // The CLOSE of a never-opened file is refused by the host with 42, and its declarative then
    // ends abnormally with 9. recoverable returns that 9, and threadBlock()[0] must hold its value
    // from before the call.
    file.setDeclarative([](rtq::File &, int) { rtq::endDeclarativeAbnormally(9); });
    void *before = rtq::threadBlock()[0];
    int resumed = rtq::recoverable([&] { (void)file.close(); });
    EXPECT_EQ(resumed, 9);
    EXPECT_EQ(rtq::threadBlock()[0], before);
    EXPECT_EQ(file.fcb().statusCode, 42);
    // The file is still usable.
    file.setDeclarative(nullptr);
    EXPECT_EQ(file.open(rtq::OpenMode::Output), 0);
}

TEST_F(HostProtocol, AnAbnormalEndDuringCloseLeavesTheFileClosed)
{
    ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
    // The failing close runs the declarative from inside ourClose's guarded call, where the
    // abnormal end lands. CLOSE still answers 30 and leaves openMode at 0.
    file.setDeclarative([](rtq::File &, int) { rtq::endDeclarativeAbnormally(2); });
    closeStatus = 30;
    void *before = rtq::threadBlock()[0];
    // The jump lands in our CLOSE routine's guarded call, which returns.
    EXPECT_EQ(file.close(), 30);
    EXPECT_EQ(rtq::threadBlock()[0], before);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.fcb().openMode, 0);
}

TEST(HostRecords, AreLaidOutFromTheDeclaration)
{
    rtq::FileSpec s;
    s.name = "DATA.TXT  ";
    s.minRecordLength = 2;
    s.maxRecordLength = 12;
    s.optional = true;
    s.attributes = 0x41;
    s.statusEncoding = rtq::StatusEncoding::National;
    s.ebcdicData = true;
    s.flushFlags = RTQ_FLUSH_ON_LENGTH;
    s.flushLength = 9;
    rtq::File file(s, nullptr);
    const FileDescription &fd = file.description();
    EXPECT_STREQ(file.fcb().fileName, "DATA.TXT  ");
    EXPECT_EQ(file.fcb().fileDesc, &fd);
    EXPECT_EQ(file.fcb().recordArea, file.recordArea());
    // The area is the maximum record length plus two bytes, so 12 gives 14.
    EXPECT_EQ(file.recordAreaSize(), 14u);
    EXPECT_EQ(fd.minRecordLength, 2u);
    EXPECT_EQ(fd.maxRecordLength, 12u);
    EXPECT_EQ(fd.declFlags, RTQ_DECL_OPTIONAL);
    EXPECT_EQ(fd.fileAttributes, 0x41);
    EXPECT_EQ(fd.statusEncoding, RTQ_STATUS_NATIONAL);
    EXPECT_EQ(fd.flushFlags, RTQ_FLUSH_ON_LENGTH);
    EXPECT_EQ(fd.flushLength, 9u);
    EXPECT_EQ(file.context().programInfo, &file.programInfo());
    EXPECT_EQ(file.programInfo().optionFlags, RTQ_OPTION_EBCDIC_DATA);
    // With ebcdicData set, the program's option flags carry the EBCDIC option, and the record
    // space becomes 0x40 instead of the ASCII space.
    EXPECT_EQ(recordSpaceOf(&file.context()), 0x40);
    EXPECT_NE(file.statusItem(), nullptr);
    // File::of finds the File that owns a block, and returns null for a block no File made.
    EXPECT_EQ(rtq::File::of(&file.fcb()), &file);
    FileControlBlock stranger{};
    EXPECT_EQ(rtq::File::of(&stranger), nullptr);

    s.statusEncoding = rtq::StatusEncoding::NoItem;
    rtq::File noItem(s, nullptr);
    EXPECT_EQ(noItem.statusItem(), nullptr);
}

// The area holds the record and two bytes more. Where sizes are 32 bits the
// largest lengths would wrap to an area of a byte or none at all, which READ
// would overrun: they are refused before anything is laid out. (With 64-bit
// sizes every length fits.)
TEST(HostRecords, ARecordAreaThatCannotBeAddressedIsRefused)
{
    if (sizeof(size_t) > sizeof(uint32_t))
        GTEST_SKIP() << "every 32-bit record length has an area here";
    if (!testfiles::exceptionsLeaveRtqrlib())
        GTEST_SKIP() << "an exception does not leave rtqrlib.dll";
    for (uint32_t length : {UINT32_MAX, UINT32_MAX - 1}) {
        SCOPED_TRACE(length);
        rtq::FileSpec s;
        s.name = "big.txt";
        s.maxRecordLength = length;
        EXPECT_THROW(rtq::File(s, nullptr), std::length_error);
    }
    rtq::FileSpec s;
    s.name = "big.txt";
    s.maxRecordLength = 1u << 20;
    rtq::File ordinary(s, nullptr);
    // An ordinary large length of 1 MiB still lays out, with the same two extra bytes.
    EXPECT_EQ(ordinary.recordAreaSize(), (1u << 20) + 2);
}



// The host writes the statuses it answers itself with a writer of its own:
// the item's bytes in each encoding, read back by the host's decoder, and
// the declarative for an unsuccessful one.
struct HostItemCase {
    const char *name;
    rtq::StatusEncoding encoding;
    std::string item;  // after a CLOSE of a file never opened: 42
};

class HostStatusItem : public ::testing::TestWithParam<HostItemCase> {};

TEST_P(HostStatusItem, WrittenInTheFilesEncoding)
{
    const HostItemCase &c = GetParam();
    rtq::FileSpec spec;
    spec.name = "never-opened";
    spec.statusEncoding = c.encoding;
    rtq::File file(spec, nullptr);
    int declaratives = 0;
    file.setDeclarative([&](rtq::File &, int) { ++declaratives; });
    ASSERT_NE(file.statusItem(), nullptr);
    // Filling the item with 0x55 first shows that the host writes every byte of it: two bytes for
    // ASCII and EBCDIC, four for national.
    std::memset(file.statusItem(), 0x55, c.item.size());
    EXPECT_EQ(file.close(), 42);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(file.statusItem()), c.item.size()), c.item);
    EXPECT_EQ(declaratives, 1);
    // Decoding the item with the file's own encoding must give back 42.
    EXPECT_EQ(rtq::decodeStatusItem(file.statusItem(), file.description().statusEncoding), 42);
}

INSTANTIATE_TEST_SUITE_P(Encodings, HostStatusItem,
                         ::testing::Values(HostItemCase{"Ascii", rtq::StatusEncoding::Ascii, "42"},
                                           HostItemCase{"Ebcdic", rtq::StatusEncoding::Ebcdic, "\xF4\xF2"},
                                           HostItemCase{"National", rtq::StatusEncoding::National,
                                                        std::string("4\0" "2\0", 4)}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
