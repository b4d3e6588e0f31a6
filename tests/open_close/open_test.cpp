/*
 * OPEN through the loaded handler: the outcome of every kind of request on
 * real files, directories, devices, padded names, refused and shared files,
 * and what it leaves in every byte of the host's records.
 */
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fault_injector.h"
#include "record_snapshot.h"
#include "test_host.h"
#include "test_process.h"

using namespace testhost;

namespace {

// What a host left in the slots and in stream before the OPEN. Distinct
// bodies keep the linker from folding them into one address.
int hostRoutineCalls[3];
// hostRead only bumps its own counter; the table test requires all three counters to sum to 0
// after the OPEN, so any call into a routine the host planted fails it.
void hostRead(FileControlBlock *, ProgramContext *) { hostRoutineCalls[0] += 1; }
void hostWrite(FileControlBlock *, ProgramContext *) { hostRoutineCalls[1] += 2; }
void hostClose(FileControlBlock *, ProgramContext *) { hostRoutineCalls[2] += 3; }
char hostStreamCell[16];

// Short aliases for the request-mode bits. Several rows OR them together to test requests that
// carry more than one mode.
constexpr uint16_t kInput = RTQ_MODE_INPUT, kOutput = RTQ_MODE_OUTPUT, kIO = RTQ_MODE_IO,
                   kExtend = RTQ_MODE_EXTEND;
// A bit set in stateFlags before each table OPEN. The exact comparison against flagsBefore |
// flagsSet checks that the OPEN neither clears it nor touches flags it does not add.
constexpr uint32_t kHostBit = 0x00000004u;
// It differs from every status the cases expect (5, 30, 35, 39, 41), so a statusCode still equal
// to it after the OPEN shows the field was left alone.
constexpr uint16_t kHostStatus = 77;

// What the path holds before the OPEN: nothing, the kExisting bytes, a directory, or a name inside
// a directory that is never created.
enum class Disk { Absent, Exists, Directory, InMissingDir };
// Kept: the block still points at hostStreamCell. New: a non-null stream other than the host's.
// Null: the OPEN cleared the pointer.
enum class Stream { Kept, New, Null };
// Bits for OpenCase::slots. A set bit means that routine slot must no longer hold the host's
// routine; a clear bit means it must.
enum : unsigned { kRead = 1, kWrite = 2, kClose = 4 };
// Used in status fields to mean "expect the value from before the OPEN", which is kHostStatus in
// most tests.
constexpr int kKept = -1;
// The last byte is 0x1A. Rows that expect "X" want the file to be these bytes without it, for
// example after an EXTEND of an existing file.
const std::string kExisting("AB\r\nCD\x1A", 7);
// The marker diskState returns for a directory. It is compared like file bytes, so a row can
// require the directory to still be there.
const char *const kIsDir = "<directory>";

// One row of the table test: the disk and declaration setup, the mode requested, and what must
// differ afterwards in status, flags, stream, slots and on disk.
struct OpenCase {
    const char *label;
    Disk disk;
    // Passed to setOptional, unless declFlags is non-zero and overwrites the whole declaration
    // byte.
    bool optional;
    // Stored in fd.fileAttributes. The rows using 0x41 or 0xC0 expect status 39 with nothing else
    // changed; 0x40 and 0x00 let the OPEN proceed.
    uint8_t attributes;
    uint16_t mode;
    int status;             // kKept: the host's value stays
    uint32_t flagsSet;      // bits the OPEN adds
    Stream stream;
    unsigned slots;         // slots the OPEN fills
    const char *diskAfter;  // nullptr: no entry; kIsDir; else the bytes
    uint32_t handlerBitsBefore = 0;
    uint8_t declFlags = 0;  // not 0: the whole byte, instead of `optional`
};
// Lets gtest print a row by its label instead of dumping its bytes.
void PrintTo(const OpenCase &c, std::ostream *os) { *os << c.label; }

// kExisting minus its final 0x1A byte: "AB\r\nCD", six bytes. This is what the "X" rows expect on
// disk.
std::string kExistingAfterExtend() { return "AB\r\nCD"; }

// Each row runs twice, with the description reached directly and through the index table. Example:
// input_absent_optional on an absent file gives status 5, adds OPTIONAL_ABSENT, keeps the host
// stream, fills no slot and creates no entry.
const OpenCase kOpenCases[] = {
    {"attr41_output_absent", Disk::Absent, false, 0x41, kOutput, 39, 0, Stream::Kept, 0, nullptr},
    {"attrC0_input_absent_optional", Disk::Absent, true, 0xC0, kInput, 39, 0, Stream::Kept, 0, nullptr},
    {"attrC0_extend_absent_optional", Disk::Absent, true, 0xC0, kExtend, 39, 0, Stream::Kept, 0, nullptr},
    {"attr41_io_absent_optional", Disk::Absent, true, 0x41, kIO, 39, 0, Stream::Kept, 0, nullptr},
    {"attr41_extend_exists", Disk::Exists, false, 0x41, kExtend, 39, 0, Stream::Kept, 0, "E"},
    {"attrC0_output_exists", Disk::Exists, false, 0xC0, kOutput, 39, 0, Stream::Kept, 0, "E"},
    {"attr41_keeps_handler_bits", Disk::Exists, false, 0x41, kInput, 39, 0, Stream::Kept, 0, "E",
     RTQ_STATE_AT_END | RTQ_STATE_OPTIONAL_ABSENT},
    {"output_absent", Disk::Absent, false, 0x40, kOutput, kKept, 0, Stream::New, kWrite | kClose, ""},
    {"output_absent_optional", Disk::Absent, true, 0x40, kOutput, kKept, 0, Stream::New, kWrite | kClose, ""},
    {"output_exists_emptied", Disk::Exists, false, 0x40, kOutput, kKept, 0, Stream::New, kWrite | kClose, ""},
    {"output_attributes_zero", Disk::Exists, false, 0x00, kOutput, kKept, 0, Stream::New, kWrite | kClose, ""},
    {"input_exists", Disk::Exists, false, 0x40, kInput, kKept, 0, Stream::New, kRead | kClose, "E"},
    {"input_exists_optional", Disk::Exists, true, 0x40, kInput, kKept, 0, Stream::New, kRead | kClose, "E"},
    {"input_exists_keeps_handler_bits", Disk::Exists, true, 0x40, kInput, kKept, 0, Stream::New, kRead | kClose,
     "E", RTQ_STATE_AT_END | RTQ_STATE_OPTIONAL_ABSENT | RTQ_STATE_INTERACTIVE},
    {"extend_exists_drops_final_ctrl_z", Disk::Exists, false, 0x40, kExtend, kKept, 0, Stream::New,
     kWrite | kClose, "X"},
    {"io_exists_no_trace", Disk::Exists, false, 0x40, kIO, kKept, 0, Stream::Kept, 0, "E"},
    {"io_exists_optional_no_trace", Disk::Exists, true, 0x40, kIO, kKept, 0, Stream::Kept, 0, "E"},
    {"input_absent_optional", Disk::Absent, true, 0x40, kInput, 5, RTQ_STATE_OPTIONAL_ABSENT, Stream::Kept, 0,
     nullptr},
    {"extend_absent_optional_created", Disk::Absent, true, 0x40, kExtend, 5, RTQ_STATE_OPTIONAL_ABSENT,
     Stream::New, kWrite | kClose, ""},
    {"io_absent_optional_created", Disk::Absent, true, 0x40, kIO, 5, RTQ_STATE_OPTIONAL_ABSENT, Stream::New,
     kRead | kClose, ""},
    {"input_absent", Disk::Absent, false, 0x40, kInput, 35, 0, Stream::Kept, 0, nullptr},
    {"extend_absent", Disk::Absent, false, 0x40, kExtend, 35, 0, Stream::Kept, 0, nullptr},
    {"io_absent", Disk::Absent, false, 0x40, kIO, 35, 0, Stream::Kept, 0, nullptr},
    {"input_directory", Disk::Directory, false, 0x40, kInput, 30, 0, Stream::Null, 0, kIsDir},
    {"output_directory", Disk::Directory, false, 0x40, kOutput, 30, 0, Stream::Null, 0, kIsDir},
    {"extend_directory", Disk::Directory, true, 0x40, kExtend, 30, 0, Stream::Null, 0, kIsDir},
    {"io_directory_no_trace", Disk::Directory, false, 0x40, kIO, kKept, 0, Stream::Kept, 0, kIsDir},
    {"output_in_missing_directory", Disk::InMissingDir, false, 0x40, kOutput, 30, 0, Stream::Null, 0, nullptr},
    {"extend_optional_in_missing_directory", Disk::InMissingDir, true, 0x40, kExtend, 30,
     RTQ_STATE_OPTIONAL_ABSENT, Stream::Null, 0, nullptr},
    {"io_optional_in_missing_directory", Disk::InMissingDir, true, 0x40, kIO, 30, RTQ_STATE_OPTIONAL_ABSENT,
     Stream::Null, 0, nullptr},
    {"input_optional_in_missing_directory", Disk::InMissingDir, true, 0x40, kInput, 5,
     RTQ_STATE_OPTIONAL_ABSENT, Stream::Kept, 0, nullptr},
    // Several mode bits: the slot tests are independent of each other, and
    // the first mode test (OUTPUT, then INPUT, then EXTEND) decides the stream.
    {"input_output_empties", Disk::Exists, false, 0x40, kInput | kOutput, kKept, 0, Stream::New,
     kRead | kWrite | kClose, ""},
    {"input_extend_reads", Disk::Exists, false, 0x40, kInput | kExtend, kKept, 0, Stream::New,
     kRead | kWrite | kClose, "E"},
    {"extend_io_appends", Disk::Exists, false, 0x40, kExtend | kIO, kKept, 0, Stream::New, kRead | kWrite | kClose,
     "X"},
    {"output_io_creates", Disk::Absent, false, 0x40, kOutput | kIO, kKept, 0, Stream::New, kRead | kWrite | kClose,
     ""},
    {"input_io_absent_optional_opens_nothing", Disk::Absent, true, 0x40, kInput | kIO, 5,
     RTQ_STATE_OPTIONAL_ABSENT, Stream::Kept, 0, nullptr},
    {"no_mode_bit_absent_optional_creates", Disk::Absent, true, 0x40, 0, 5, RTQ_STATE_OPTIONAL_ABSENT, Stream::New,
     kClose, ""},
    {"no_mode_bit_existing_no_trace", Disk::Exists, false, 0x40, 0, kKept, 0, Stream::Kept, 0, "E"},
    // Only the 0x80 bit of declFlags makes a file OPTIONAL.
    {"decl_flags_7f_input_absent", Disk::Absent, false, 0x40, kInput, 35, 0, Stream::Kept, 0, nullptr, 0, 0x7F},
    {"decl_flags_7f_extend_absent", Disk::Absent, false, 0x40, kExtend, 35, 0, Stream::Kept, 0, nullptr, 0, 0x7F},
    {"decl_flags_7f_io_absent", Disk::Absent, false, 0x40, kIO, 35, 0, Stream::Kept, 0, nullptr, 0, 0x7F},
    {"decl_flags_ff_extend_absent_optional", Disk::Absent, true, 0x40, kExtend, 5, RTQ_STATE_OPTIONAL_ABSENT,
     Stream::New, kWrite | kClose, "", 0, 0xFF},
};

// Plants the host's status, stream and three routines. Every caller runs this after init, so these
// are the values the OPEN finds and the ones later checks compare against.
void presetHostValues(FileRecords &r)
{
    r.fcb.statusCode = kHostStatus;
    r.fcb.stream = hostStreamCell;
    r.fcb.readRoutine = hostRead;
    r.fcb.writeRoutine = hostWrite;
    r.fcb.closeRoutine = hostClose;
}

// The bytes on disk under path, or kIsDir, or nullptr when nothing is there.
std::string diskState(const std::string &path, bool &present)
{
    struct stat st;
    // A failed stat counts as absent. This covers both a missing file and a name inside a missing
    // directory.
    present = stat(path.c_str(), &st) == 0;
    if (!present)
        return "";
    // Directories are reported by the marker rather than read, so a test can tell "a directory is
    // still there" apart from file contents.
    if (S_ISDIR(st.st_mode))
        return kIsDir;
    return readFile(path);
}

// Expands the row shorthands: "E" becomes kExisting, "X" becomes the bytes after an EXTEND, and
// anything else is taken literally (here only ""). Callers pass it only a non-null diskAfter.
std::string expectedDisk(const char *diskAfter)
{
    if (std::string(diskAfter) == "E")
        return kExisting;
    if (std::string(diskAfter) == "X")
        return kExistingAfterExtend();
    return diskAfter;
}

// Closes only a stream the OPEN created. It skips a null stream, the host's cell, and a block
// whose close slot still holds hostClose, because none of these has a real stream behind it.
void closeIfOpened(FileRecords &r, uint16_t mode)
{
    if (r.fcb.closeRoutine != hostClose && r.fcb.stream != nullptr && r.fcb.stream != hostStreamCell) {
        // Before closing, the block's openMode is set to the mode the case requested.
        r.fcb.openMode = mode;
        r.close();
    }
}

// Parameter is a (row, byIndex) pair, so each table row runs with and without the index-table
// lookup.
class OpenTable : public ::testing::TestWithParam<std::tuple<OpenCase, bool>> {
protected:
    // Clears the journal so the useProc and genericClose checks later in the test see only calls
    // made by this test.
    void SetUp() override { journal().reset(); }
    TempDir dir;
};

TEST_P(OpenTable, LeavesItsFieldsAndNothingElse)
{
    const OpenCase &c = std::get<0>(GetParam());
    const bool byIndex = std::get<1>(GetParam());
    std::string path = dir.path("f.dat");
    if (c.disk == Disk::Exists)
        writeFile(path, kExisting);
    else if (c.disk == Disk::Directory)
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    else if (c.disk == Disk::InMissingDir)
        path = dir.path("missing/f.dat");

    FileRecords r(path, 10);
    r.fd.fileAttributes = c.attributes;
    // setOptional runs first so that a non-zero declFlags replaces the whole byte it set. The 0x7F
    // rows rely on this to leave the 0x80 bit clear.
    r.setOptional(c.optional);
    if (c.declFlags != 0)
        r.fd.declFlags = c.declFlags;
    // init runs before presetHostValues and before the mode and flags are set, so nothing init
    // writes can overwrite the values the case depends on.
    r.init();
    presetHostValues(r);
    r.fcb.requestMode = c.mode;
    // Starts from kHostBit plus the handler bits the row wants already set. The rows that supply
    // them check that the OPEN keeps them.
    r.fcb.stateFlags = kHostBit | c.handlerBitsBefore;
    if (byIndex) {
        // The description comes through the table; the direct pointer must
        // not be followed.
        r.fcb.stateFlags |= RTQ_STATE_DESC_BY_INDEX;
        r.fcb.fileIndex = 1;
        // With the direct pointer null, the OPEN can reach the description only through fileIndex.
        r.fcb.fileDesc = nullptr;
    }
    // Runs before the snapshot, so 'before' includes whatever it writes and any later write
    // outside the allowed fields shows up.
    fillPattern(r, 3);
    const RecordSnapshot before(r);
    // Saved after every setup step. Expected flags and status are therefore measured against
    // exactly what the OPEN found.
    const uint32_t flagsBefore = r.fcb.stateFlags;
    const uint16_t statusBefore = r.fcb.statusCode;

    // Calls the OPEN through the routine slot of the block, the same way a host would.
    r.fcb.openRoutine(&r.fcb, &r.ctx);

    EXPECT_EQ(r.fcb.statusCode, c.status == kKept ? statusBefore : c.status);
    // Exact equality: the OPEN may only add the row's flagsSet. It may clear nothing, including
    // kHostBit and any preset handler bits.
    EXPECT_EQ(r.fcb.stateFlags, flagsBefore | c.flagsSet);
    switch (c.stream) {
    case Stream::Kept: EXPECT_EQ(r.fcb.stream, static_cast<void *>(hostStreamCell)); break;
    case Stream::Null: EXPECT_EQ(r.fcb.stream, nullptr); break;
    case Stream::New:
        EXPECT_NE(r.fcb.stream, nullptr);
        EXPECT_NE(r.fcb.stream, static_cast<void *>(hostStreamCell));
        break;
    }
    // Each slot must differ from the host's routine exactly when its bit is in the row's slots
    // mask.
    EXPECT_EQ(r.fcb.readRoutine != hostRead, (c.slots & kRead) != 0);
    EXPECT_EQ(r.fcb.writeRoutine != hostWrite, (c.slots & kWrite) != 0);
    EXPECT_EQ(r.fcb.closeRoutine != hostClose, (c.slots & kClose) != 0);
    // No slot may be left null, whether the OPEN filled it or not.
    for (HandlerRoutine slot : {r.fcb.readRoutine, r.fcb.writeRoutine, r.fcb.closeRoutine})
        EXPECT_NE(slot, nullptr);
    // When both slots are filled, read and close must be different routines. The same is checked
    // for write and close below.
    if ((c.slots & kRead) && (c.slots & kClose)) {
        EXPECT_NE(r.fcb.readRoutine, r.fcb.closeRoutine);
    }
    if ((c.slots & kWrite) && (c.slots & kClose)) {
        EXPECT_NE(r.fcb.writeRoutine, r.fcb.closeRoutine);
    }

    // Compares every byte of the records against the snapshot. Only the six fields listed may
    // differ, and the names of any other changed fields come back in the list, which must be
    // empty.
    EXPECT_EQ(before.changesOutside(r, {RTQ_FCB_FIELD(statusCode), RTQ_FCB_FIELD(stateFlags), RTQ_FCB_FIELD(stream),
                                        RTQ_FCB_FIELD(readRoutine), RTQ_FCB_FIELD(writeRoutine),
                                        RTQ_FCB_FIELD(closeRoutine)}),
              std::vector<std::string>{});
    // The OPEN must not have reached the use procedure or the generic close in the journal.
    EXPECT_TRUE(journal().useProc.empty());
    EXPECT_TRUE(journal().genericClose.empty());
    EXPECT_EQ(hostRoutineCalls[0] + hostRoutineCalls[1] + hostRoutineCalls[2], 0);

    bool present = false;
    const std::string onDisk = diskState(path, present);
    // A null diskAfter means no entry of any kind may exist at the path afterwards.
    if (c.diskAfter == nullptr) {
        EXPECT_FALSE(present) << "the OPEN left an entry behind";
    } else {
        ASSERT_TRUE(present);
        EXPECT_EQ(hex(onDisk), hex(expectedDisk(c.diskAfter)));
    }
    // Releases a stream the OPEN created, so it does not outlive the test's temporary directory.
    closeIfOpened(r, c.mode);
}

// Combine yields every (row, bool) pair. The name generator appends "_by_index" for the
// index-table run, keeping test names unique.
INSTANTIATE_TEST_SUITE_P(Cases, OpenTable, ::testing::Combine(::testing::ValuesIn(kOpenCases), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "_by_index" : "");
                         });

// The attribute test comes before any look at the file: the file system is
// neither asked nor changed.
TEST(OpenAttributes, RefusedBeforeTheFileIsTestedOrCreated)
{
    // The hooked library routes the handler's file-system calls through h.platform. The Injector
    // below needs that table, hence the assert.
    HandlerLibrary &h = HandlerLibrary::withHooks();
    ASSERT_NE(h.platform, nullptr);
    TempDir dir;
    // Sixteen combinations of refused attributes and modes. Each expects status 39, no flags, no
    // platform call and no entry created.
    for (uint8_t attributes : {0x41, 0xC0, 0x01, 0x80}) {
        for (uint16_t mode : {kInput, kOutput, kExtend, kIO}) {
            SCOPED_TRACE(testing::Message() << "attributes " << int(attributes) << " mode " << mode);
            FileRecords r(dir.path("absent"), 10);
            r.setOptional(true);
            r.fd.fileAttributes = attributes;
            r.init(h);
            // Built after init, so its count covers only what the OPEN asks of the platform.
            faults::Injector calls(h.platform, h.platformDefault);
            r.fcb.requestMode = mode;
            r.fcb.openRoutine(&r.fcb, &r.ctx);
            EXPECT_EQ(r.fcb.statusCode, 39);
            EXPECT_EQ(r.fcb.stateFlags, 0u);
            EXPECT_EQ(calls.count(), 0u) << faults::describe(calls.calls());
            EXPECT_FALSE(hasEntry(dir.path("absent")));
        }
    }
    // The count does count: an accepted OPEN goes through both.
    FileRecords r(dir.path("absent"), 10);
    r.setOptional(true);
    r.init(h);
    {
        faults::Injector calls(h.platform, h.platformDefault);
        r.open(kExtend);
        EXPECT_GE(calls.count(faults::Entry::Exists), 1u);
        EXPECT_GE(calls.count(faults::Entry::Open), 1u);
    }
    // Status 5 for an optional EXTEND of an absent file, the same value as the
    // extend_absent_optional_created row.
    EXPECT_EQ(r.fcb.statusCode, 5);
    r.close();
}

// An existence test the system will not answer is not taken for an absent
// file: an OPTIONAL file opened EXTEND or I-O would otherwise be emptied.
TEST(OpenExistenceUnknown, FailsWith30AndLeavesTheFileAlone)
{
    HandlerLibrary &h = HandlerLibrary::withHooks();
    ASSERT_NE(h.platform, nullptr);
    TempDir dir;
    const std::string path = dir.path("kept.dat");
    for (uint16_t mode : {kInput, kExtend, kIO}) {
        for (bool optional : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " optional " << optional);
            // Rewritten on every iteration, so each mode starts from the same bytes.
            writeFile(path, "AB\r\nCD\r\n");
            FileRecords r(path, 10);
            r.setOptional(optional);
            r.init(h);
            faults::Injector calls(h.platform, h.platformDefault);
            // Arms a fault on the existence test so that call fails instead of answering.
            calls.arm(faults::Fault{faults::only(faults::Entry::Exists)}, 1, 1);
            r.fcb.requestMode = mode;
            r.fcb.openRoutine(&r.fcb, &r.ctx);
            EXPECT_TRUE(calls.fired());
            EXPECT_EQ(r.fcb.statusCode, 30);
            EXPECT_EQ(r.fcb.stateFlags, 0u);
            // With existence unknown, no open may be attempted at all. An optional EXTEND or I-O
            // would otherwise create or empty the file.
            EXPECT_EQ(calls.count(faults::Entry::Open), 0u) << "nothing is opened";
            EXPECT_EQ(readFile(path), "AB\r\nCD\r\n");
        }
    }
}

// A refused stream open is reported by its own cause, never by a number an
// earlier failure left behind: here a READ refused on a stream open only for
// writing (I-O of an absent OPTIONAL file), then an OPEN of a name the stream
// open refuses.
TEST(OpenAfterRefusedRead, ReportsItsOwnCause)
{
    TempDir dir;
    FileRecords io(dir.path("created.dat"), 10);
    io.setOptional(true);
    io.init();
    // An optional I-O of an absent file creates it: status 5 and a stream, the same as
    // io_absent_optional_created.
    io.open(kIO);
    ASSERT_EQ(io.fcb.statusCode, 5);
    ASSERT_NE(io.fcb.stream, nullptr);
    // Reading that stream fails with 30, leaving an earlier failure in place while the OPENs below
    // run.
    io.read();
    ASSERT_EQ(io.fcb.statusCode, 30) << "a read of a writing stream";
    // Two names the stream open refuses: one starting with a comma, and the empty name.
    for (const char *name : {",comma", ""}) {
        SCOPED_TRACE(std::string("name '") + name + "'");
        FileRecords r(name, 10);
        r.init();
        // Planting kHostStatus means the expected 30 must come from this OPEN, not from a value
        // that happened to be there.
        r.fcb.statusCode = kHostStatus;
        r.open(kOutput);
        EXPECT_EQ(r.fcb.statusCode, 30);
        EXPECT_EQ(r.fcb.stream, nullptr);
    }
    // io stays open through the loop so its failed read is the most recent failure while the OPENs
    // run.
    io.close();
}

// Slots an OPEN does not fill keep what an earlier OPEN of the same block
// put there; the routines planted are the same each time.
TEST(OpenSlots, KeptAcrossOpensOfOneControlBlock)
{
    TempDir dir;
    const std::string path = dir.path("f.dat");
    writeFile(path, "AB\r\n");
    FileRecords r(path, 10);
    r.init();
    presetHostValues(r);

    struct Step {
        uint16_t mode;
        bool readIsHost, writeIsHost;
    };
    // Each step lists which slots still hold the host's routines after it. Once the INPUT step
    // fills read and OUTPUT fills write, neither goes back to the host routine.
    const Step steps[] = {
        {kIO, true, true},        // existing file: no trace
        {kInput, false, true},    // read and close
        {kOutput, false, false},  // write; read stays from the INPUT
        {kExtend, false, false},
        {kIO, false, false},
        {kInput, false, false},
    };
    HandlerRoutine readSeen = nullptr, writeSeen = nullptr, closeSeen = nullptr;
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "mode " << s.mode);
        // Cleared before every step so flags left by the previous OPEN cannot influence the next
        // one.
        r.fcb.stateFlags = 0;
        r.open(s.mode);
        EXPECT_EQ(r.fcb.readRoutine == hostRead, s.readIsHost);
        EXPECT_EQ(r.fcb.writeRoutine == hostWrite, s.writeIsHost);
        // The first filled routine seen for each slot is remembered, and every later step must
        // plant the very same routine.
        if (!s.readIsHost) {
            if (readSeen != nullptr) {
                EXPECT_EQ(r.fcb.readRoutine, readSeen);
            }
            readSeen = r.fcb.readRoutine;
        }
        if (!s.writeIsHost) {
            if (writeSeen != nullptr) {
                EXPECT_EQ(r.fcb.writeRoutine, writeSeen);
            }
            writeSeen = r.fcb.writeRoutine;
        }
        if (r.fcb.closeRoutine != hostClose) {
            if (closeSeen != nullptr) {
                EXPECT_EQ(r.fcb.closeRoutine, closeSeen);
            }
            closeSeen = r.fcb.closeRoutine;
        }
        // I-O of this existing file leaves no trace, so there is no new stream to close. The other
        // modes open one, and it is closed before the next step.
        if (s.mode != kIO) {
            EXPECT_NE(r.fcb.stream, nullptr);
            r.close();
        }
    }
    // The read and write slots end up with different routines.
    EXPECT_NE(readSeen, writeSeen);
}

// A blank-padded name is the file of that name, for the existence test and
// the stream open alike.
struct PaddedCase {
    const char *label;
    uint16_t mode;
    const char *pad;
    bool exists;
    bool optional;
    int status;
    bool opens;
    const char *diskAfter;  // nullptr: no file
};
void PrintTo(const PaddedCase &c, std::ostream *os) { *os << c.label; }

// The pads include tabs, CR, LF, VT and FF as well as spaces. io_exists expects no trace, matching
// the table rows for I-O of an existing file.
const PaddedCase kPaddedCases[] = {
    {"input_spaces", kInput, "   ", true, false, kKept, true, "E"},
    {"input_tab_and_space", kInput, " \t ", true, false, kKept, true, "E"},
    {"input_cr_lf_vt_ff", kInput, " \r\n\v\f", true, false, kKept, true, "E"},
    {"input_absent_optional", kInput, "   ", false, true, 5, false, nullptr},
    {"output_absent", kOutput, "   ", false, false, kKept, true, ""},
    {"output_exists", kOutput, "  ", true, false, kKept, true, ""},
    {"extend_exists", kExtend, "   ", true, false, kKept, true, "X"},
    {"extend_absent_optional", kExtend, "   ", false, true, 5, true, ""},
    {"io_exists", kIO, "   ", true, true, kKept, false, "E"},
    {"io_absent_optional", kIO, "   ", false, true, 5, true, ""},
};

class OpenPaddedName : public ::testing::TestWithParam<PaddedCase> {};

TEST_P(OpenPaddedName, OpensTheFileWithoutThePadding)
{
    const PaddedCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.path("f.dat");
    if (c.exists)
        writeFile(path, kExisting);
    // The record gets the name with padding. The disk checks use the bare path.
    FileRecords r(path + c.pad, 10);
    r.setOptional(c.optional);
    r.init();
    presetHostValues(r);
    r.open(c.mode);
    EXPECT_EQ(r.fcb.statusCode, c.status == kKept ? kHostStatus : c.status);
    if (c.opens) {
        EXPECT_NE(r.fcb.stream, nullptr);
        EXPECT_NE(r.fcb.stream, static_cast<void *>(hostStreamCell));
    } else {
        EXPECT_EQ(r.fcb.stream, static_cast<void *>(hostStreamCell));
    }
    if (c.diskAfter == nullptr) {
        EXPECT_FALSE(hasEntry(path));
    } else {
        ASSERT_TRUE(hasEntry(path));
        EXPECT_EQ(hex(readFile(path)), hex(expectedDisk(c.diskAfter)));
    }
    // No second entry under the padded name.
    int entries = 0;
    if (DIR *d = opendir(dir.dir().c_str())) {
        while (dirent *e = readdir(d))
            entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, c.diskAfter == nullptr ? 0 : 1);
    closeIfOpened(r, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenPaddedName, ::testing::ValuesIn(kPaddedCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Character devices are interactive: the null device and a pseudo-terminal.
TEST(OpenDevices, CharacterDevicesAreInteractive)
{
    // A pseudo-terminal master is opened, granted and unlocked so that its slave name, from
    // ptsname, can be opened as a file.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string pty = ptsname(master);

    for (const std::string &path : {std::string("/dev/null"), pty}) {
        for (uint16_t mode : {kOutput, kExtend, kInput}) {
            SCOPED_TRACE(path + " mode " + std::to_string(mode));
            FileRecords r(path, 10);
            r.init();
            presetHostValues(r);
            r.fcb.stateFlags = kHostBit;
            r.open(mode);
            EXPECT_EQ(r.fcb.statusCode, kHostStatus);
            // The OPEN adds only the interactive flag and keeps kHostBit. The status stays
            // kHostStatus, showing success leaves it untouched.
            EXPECT_EQ(r.fcb.stateFlags, kHostBit | RTQ_STATE_INTERACTIVE);
            ASSERT_NE(r.fcb.stream, nullptr);
            ASSERT_NE(r.fcb.stream, static_cast<void *>(hostStreamCell));
            r.close();
            // Closing a device stream sets status 0.
            EXPECT_EQ(r.fcb.statusCode, 0);
        }
    }
    // A disk file is not.
    TempDir dir;
    // A fresh temporary disk file opened OUTPUT must not get the interactive flag.
    FileRecords r(dir.path("f.dat"), 10);
    r.init();
    r.open(kOutput);
    EXPECT_EQ(r.fcb.stateFlags & RTQ_STATE_INTERACTIVE, 0u);
    r.close();
    // The master is closed only after the loop, so the slave device exists for every open of it.
    close(master);
}

// Refusals by the system's permissions, as a user the permissions bind
// (root is not refused anything, so the OPEN runs in a child that drops to
// nobody).
struct RefusedCase {
    const char *label;
    uint16_t mode;
    bool inReadOnlyDir;  // else: a read-only file
    int status;
    uint32_t flagsSet;
    bool opens;
};
void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.label; }

// A read-only file still opens INPUT. The writing modes, and creating in a read-only directory,
// are refused with 30.
const RefusedCase kRefusedCases[] = {
    {"output_read_only_file", kOutput, false, 30, 0, false},
    {"extend_read_only_file", kExtend, false, 30, 0, false},
    {"input_read_only_file", kInput, false, kKept, 0, true},
    {"io_optional_in_read_only_directory", kIO, true, 30, RTQ_STATE_OPTIONAL_ABSENT, false},
    {"extend_optional_in_read_only_directory", kExtend, true, 30, RTQ_STATE_OPTIONAL_ABSENT, false},
};

// Result sent back from the child. It holds only plain fields, since it is passed between
// processes as raw bytes.
struct RefusedOutcome {
    bool dropped;
    uint16_t status;
    uint32_t flags;
    bool streamNull, streamKept, writeKept, readKept, closeKept;
};

class OpenRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(OpenRefused, BySystemPermissions)
{
    const RefusedCase &c = GetParam();
    const uid_t nobody = 65534;
    TempDir dir;
    // Makes the temporary directory traversable by the unprivileged user the child switches to.
    ASSERT_EQ(chmod(dir.dir().c_str(), 0755), 0);
    const std::string sub = dir.path("ro");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string path = c.inReadOnlyDir ? sub + "/absent.dat" : sub + "/f.dat";
    if (!c.inReadOnlyDir)
        writeFile(path, kExisting);
    // When running as root, ownership goes to that user, so the mode bits set next decide access
    // as that user.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(sub.c_str(), nobody, nobody), 0);
        if (!c.inReadOnlyDir) {
            ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
        }
    }
    if (c.inReadOnlyDir) {
        ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
    } else {
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    }

    std::string trouble;
    RefusedOutcome out = testprocess::inChild<RefusedOutcome>([&] {
        RefusedOutcome o{};
        // Supplementary groups and the group id are dropped before the user id, because once
        // setuid succeeds the process can no longer change them. A process that was never root
        // counts as already dropped.
        o.dropped = geteuid() != 0 ||
                    (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0 && geteuid() != 0);
        FileRecords r(path, 10);
        r.setOptional(c.inReadOnlyDir);
        r.init();
        presetHostValues(r);
        r.open(c.mode);
        o.status = r.fcb.statusCode;
        o.flags = r.fcb.stateFlags;
        o.streamNull = r.fcb.stream == nullptr;
        o.streamKept = r.fcb.stream == hostStreamCell;
        o.readKept = r.fcb.readRoutine == hostRead;
        o.writeKept = r.fcb.writeRoutine == hostWrite;
        o.closeKept = r.fcb.closeRoutine == hostClose;
        return o;
    }, trouble);
    ASSERT_EQ(trouble, "");
    // A child still running as root would be granted everything, and its results would prove
    // nothing.
    ASSERT_TRUE(out.dropped) << "could not drop to an unprivileged user";
    EXPECT_EQ(out.status, c.status == kKept ? kHostStatus : c.status);
    EXPECT_EQ(out.flags, c.flagsSet);
    if (c.opens) {
        EXPECT_FALSE(out.streamNull || out.streamKept);
        EXPECT_FALSE(out.readKept || out.closeKept);
    } else {
        // A refused OPEN clears the stream but leaves all three host routines in their slots.
        EXPECT_TRUE(out.streamNull);
        EXPECT_TRUE(out.readKept && out.writeKept && out.closeKept);
    }
    // A refusal must not create the file in the read-only directory, nor change the read-only
    // file's bytes.
    if (c.inReadOnlyDir) {
        EXPECT_FALSE(hasEntry(path));
    } else {
        EXPECT_EQ(hex(readFile(path)), hex(kExisting));
    }
    // Gives write permission back to the subdirectory. A 0555 directory otherwise blocks removing
    // its entries.
    chmod(sub.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto &info) { return std::string(info.param.label); });

// A file another process holds: the in-use refusal, with nothing changed on
// disk, and the file opens once the other process lets go.
struct HeldCase {
    const char *label;
    const char *holderMode;
    const char *holderAppends;  // hex
    uint16_t mode;
    int status;
};
void PrintTo(const HeldCase &c, std::ostream *os) { *os << c.label; }

// The "a" holders append one 0x1A byte and then keep the file open for writing. The "r" holder
// only reads, and does not block an INPUT OPEN.
const HeldCase kHeldCases[] = {
    {"writer_blocks_input", "a", "1A", kInput, 41},
    {"writer_blocks_output", "a", "1A", kOutput, 41},
    {"writer_blocks_extend", "a", "1A", kExtend, 41},
    {"reader_blocks_output", "r", "", kOutput, 41},
    {"reader_allows_input", "r", "", kInput, kKept},
};

class OpenHeld : public ::testing::TestWithParam<HeldCase> {};

TEST_P(OpenHeld, ByAnotherProcess)
{
    const HeldCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.path("f.dat");
    writeFile(path, "AB\r\n");
    std::string held;
    {
        // The holder keeps the file open for the length of this block. ready() means it has
        // printed "ready", so its append is already flushed to disk.
        testprocess::Holder holder(c.holderMode, path, c.holderAppends);
        ASSERT_TRUE(holder.ready()) << holder.said();
        held = readFile(path);
        // Confirms the holder's append reached the file. The refused OPEN is then checked against
        // these exact bytes.
        EXPECT_EQ(hex(held), hex(std::string("AB\r\n") + (*c.holderAppends ? "\x1A" : "")));

        FileRecords r(path, 10);
        r.init();
        presetHostValues(r);
        r.open(c.mode);
        EXPECT_EQ(r.fcb.statusCode, c.status == kKept ? kHostStatus : c.status);
        if (c.status == kKept) {
            EXPECT_NE(r.fcb.stream, nullptr);
            r.close();
        } else {
            EXPECT_EQ(r.fcb.stream, nullptr);
            EXPECT_EQ(r.fcb.readRoutine, hostRead);
            EXPECT_EQ(r.fcb.writeRoutine, hostWrite);
            EXPECT_EQ(r.fcb.closeRoutine, hostClose);
        }
        EXPECT_EQ(hex(readFile(path)), hex(held)) << "a refused OPEN changed the file";
    }
    // With the file released, the same OPEN must succeed, leaving kHostStatus and a real stream.
    FileRecords r(path, 10);
    r.init();
    presetHostValues(r);
    r.open(c.mode);
    EXPECT_EQ(r.fcb.statusCode, kHostStatus) << "the file stays refused once released";
    EXPECT_NE(r.fcb.stream, nullptr);
    r.close();
}

// One test per held case, named by its label.
INSTANTIATE_TEST_SUITE_P(Cases, OpenHeld, ::testing::ValuesIn(kHeldCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
