/*
 * The handler's side of the comparisons, through the host API of librtqrlib
 * and the handler library it loads; every verb's status is checked.
 */
#include "bench/handler_side.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/bench_support.h"
#include "rtqrlib/rtq_host.h"

namespace bench {

namespace {

// Must match bench_support's alphabet character for character, or generated records would differ
// from makeRecord's.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";

rtq::FileSpec specFor(const std::string &path, std::size_t maxLength)
{
    rtq::FileSpec spec;
    spec.name = path;
    spec.maxRecordLength = static_cast<uint32_t>(maxLength);
    return spec;
}

// Ends the run through fail on any status other than wanted, naming the verb and both statuses.
void expect(int status, int wanted, const char *verb, const std::string &path)
{
    if (status != wanted) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "%s gave status %02d (expected %02d) on ", verb, status, wanted);
        fail(msg + path);
    }
}

// The first (or last) 8 bytes of a record, fewer when it is shorter.
inline std::uint64_t load64(const char *p, std::size_t size)
{
    std::uint64_t v = 0;
    if (size >= sizeof v) {
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    for (std::size_t i = 0; i < size; ++i)
        v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

} // namespace

void handlerWriteRecords(const std::string &path, const char *records, std::size_t count)
{
    rtq::File file(specFor(path, kRecordLength));
    expect(file.open(rtq::OpenMode::Output), 0, "OPEN OUTPUT", path);
    for (std::size_t i = 0; i < count; ++i) {
        // expect is reached only on a nonzero status, which it then reports before exiting.
        int status = file.write(std::string_view(records + i * kRecordLength, kRecordLength));
        if (status != 0)
            expect(status, 0, "WRITE", path);
    }
    expect(file.close(), 0, "CLOSE", path);
}

void handlerWriteGenerated(const std::string &path, std::size_t count)
{
    rtq::File file(specFor(path, kRecordLength));
    expect(file.open(rtq::OpenMode::Output), 0, "OPEN OUTPUT", path);
    char *area = file.recordArea();
    // The key as display digits, counted up in place as the COBOL program's
    // binary-to-display MOVE yields it.
    char key[9];
    std::memset(key, '0', sizeof key);
    for (std::size_t i = 1; i <= count; ++i) {
        // Adds one with carry: 000000009 becomes 000000010 because the last digit overflows to '0'
        // and the next one stops at '1'; starting from all zeros, record i gets key i, as
        // makeRecord does.
        for (int d = 8; d >= 0 && ++key[d] > '9'; --d)
            key[d] = '0';
        std::memset(area, ' ', kRecordLength);
        std::memcpy(area, key, sizeof key);
        std::memcpy(area + 10, kAlphabet, 10 + (i - 1) % 50);
        int status = file.writeFromArea(static_cast<uint32_t>(kRecordLength));
        if (status != 0)
            expect(status, 0, "WRITE", path);
    }
    expect(file.close(), 0, "CLOSE", path);
}

// The fingerprint rotates left by 7 and mixes in the length plus the area's first 8 bytes, then
// its last 8; it reads maxLength bytes whatever the record's length, so the area past the record
// counts too. The full hash covers the length's bytes, then the whole area.
void tallyRecord(ReadTally &tally, const char *record, std::size_t length, std::size_t maxLength,
                 bool fullHash)
{
    ++tally.records;
    std::uint64_t f = tally.fingerprint;
    const std::size_t tail = maxLength < 8 ? 0 : maxLength - 8;
    f = (f << 7 | f >> 57) ^ (length + load64(record, maxLength));
    f = (f << 7 | f >> 57) ^ load64(record + tail, maxLength);
    tally.fingerprint = f;
    if (fullHash) {
        tally.hash = fnv1a(&length, sizeof length, tally.hash);
        tally.hash = fnv1a(record, maxLength, tally.hash);
    }
}

ReadTally handlerReadAll(const std::string &path, std::size_t maxLength, bool fullHash)
{
    rtq::File file(specFor(path, maxLength));
    expect(file.open(rtq::OpenMode::Input), 0, "OPEN INPUT", path);
    const char *area = file.recordArea();
    const FileControlBlock &fcb = file.fcb();
    ReadTally tally;
    int status;
    // read() fills the record area and fcb.readLength, which were looked up once before the loop.
    while ((status = file.read()) == 0)
        tallyRecord(tally, area, fcb.readLength, maxLength, fullHash);
    // Status 10 is COBOL's at-end; anything else ending the loop is a failure.
    expect(status, 10, "READ", path);
    expect(file.close(), 0, "CLOSE", path);
    return tally;
}

MemoryFigures handlerReadMeasuringMemory(const std::string &path, std::size_t maxLength)
{
    MemoryFigures m;
    // The handler library is loaded and the file's records laid out before
    // the baseline: what is measured is what OPEN and the READs add.
    auto file = std::make_unique<rtq::File>(specFor(path, maxLength));
    m.peakWasReset = resetPeakRss();
    m.beforeOpenKiB = vmRssKiB();
    // When the peak cannot be reset, the earlier peak becomes the baseline, so the later VmHWM
    // shows only growth beyond it.
    if (!m.peakWasReset)
        m.beforeOpenKiB = vmHwmKiB();
    expect(file->open(rtq::OpenMode::Input), 0, "OPEN INPUT", path);
    const FileControlBlock &fcb = file->fcb();
    int status;
    while ((status = file->read()) == 0) {
        ++m.reads;
        m.bytes += fcb.readLength;
    }
    expect(status, 10, "READ", path);
    expect(file->close(), 0, "CLOSE", path);
    m.peakKiB = vmHwmKiB();
    return m;
}

struct SlotSession::State {
    std::unique_ptr<ScratchDir> scratch;
    std::string path;
    std::unique_ptr<rtq::File> file;
    SlotKind kind;
    HandlerRoutine routine = nullptr;
};

// A read session ignores the path given and writes its own 100,000 trimmed records, each followed
// by CR LF, into a private scratch directory.
SlotSession::SlotSession(const std::string &path, SlotKind kind) : state_(new State)
{
    state_->kind = kind;
    state_->path = path;
    if (kind == kSlotRead) {
        state_->scratch = std::make_unique<ScratchDir>();
        state_->path = state_->scratch->path("slot.dat");
        std::FILE *f = std::fopen(state_->path.c_str(), "wb");
        if (f == nullptr)
            fail("fopen " + state_->path);
        char record[kRecordLength];
        for (std::size_t i = 1; i <= 100000; ++i) {
            makeRecord(i, record);
            std::fwrite(record, 1, recordDataLength(i), f);
            std::fwrite("\r\n", 1, 2, f);
        }
        if (std::fclose(f) != 0)
            fail("fclose " + state_->path);
    }
    state_->file = std::make_unique<rtq::File>(specFor(state_->path, kRecordLength));
    rtq::File &file = *state_->file;
    expect(file.open(kind == kSlotRead ? rtq::OpenMode::Input : rtq::OpenMode::Output), 0, "OPEN",
           state_->path);
    if (kind == kSlotWrite) {
        // Record 1 is placed once, so every call writes that same 80-byte record.
        makeRecord(1, file.recordArea());
        file.fcb().writeLength = kRecordLength;
        state_->routine = file.fcb().writeRoutine;
    } else {
        state_->routine = file.fcb().readRoutine;
    }
}

// Members go in reverse order of declaration, so the file is destroyed before its scratch
// directory is removed.
SlotSession::~SlotSession()
{
    delete state_;
}

void SlotSession::call()
{
    rtq::File &file = *state_->file;
    FileControlBlock &fcb = file.fcb();
    // The slot itself, as the host's verb would call it, minus the host's
    // own checks and the status decoding.
    state_->routine(&fcb, &file.context());
    if (fcb.statusCode == 0)
        return;
    // At end of file the session closes and reopens, then rereads readRoutine from the control
    // block, so reads can go on for any number of calls.
    if (state_->kind == kSlotRead && fcb.statusCode == 10) {
        expect(file.close(), 0, "CLOSE", state_->path);
        expect(file.open(rtq::OpenMode::Input), 0, "OPEN INPUT", state_->path);
        state_->routine = fcb.readRoutine;
        return;
    }
    expect(fcb.statusCode, 0, state_->kind == kSlotRead ? "READ" : "WRITE", state_->path);
}

// The close is checked here; the destructor closes nothing itself.
void SlotSession::finish()
{
    expect(state_->file->close(), 0, "CLOSE", state_->path);
}

} // namespace bench
