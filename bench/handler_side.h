/*
 * The handler's side of the comparisons: the workloads run as a COBOL
 * program would run them, through the host API, the loaded handler library
 * and its routine slots. Each function fails the benchmark loudly on any
 * status other than the expected ones.
 */
#ifndef RTQ_BENCH_HANDLER_SIDE_H
#define RTQ_BENCH_HANDLER_SIDE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

/* OPEN OUTPUT, one WRITE per 80-byte record of records[], CLOSE. */
void handlerWriteRecords(const std::string &path, const char *records, std::size_t count);

/*
 * OPEN OUTPUT, then for i = 1..count: build record i in the record area
 * (what the COBOL program's MOVEs do), WRITE; CLOSE.
 */
void handlerWriteGenerated(const std::string &path, std::size_t count);

/* What a reader saw: record count, a cheap fingerprint, and a full hash. */
struct ReadTally {
    std::uint64_t records = 0;
    std::uint64_t fingerprint = 0;
    std::uint64_t hash = 1469598103934665603ULL;
};

/* Adds one record (maxLength bytes, of which length were read) to the tally. */
void tallyRecord(ReadTally &tally, const char *record, std::size_t length, std::size_t maxLength,
                 bool fullHash);

/* OPEN INPUT, READ until AT END, CLOSE, with maxRecordLength maxLength. */
ReadTally handlerReadAll(const std::string &path, std::size_t maxLength, bool fullHash);

/* Peak-memory check: resident KiB before OPEN, and the peak during the reads. */
struct MemoryFigures {
    long beforeOpenKiB = -1;
    long peakKiB = -1;
    bool peakWasReset = false;
    std::uint64_t reads = 0;
    std::uint64_t bytes = 0;
};
MemoryFigures handlerReadMeasuringMemory(const std::string &path, std::size_t maxLength);

/*
 * One open file whose routine slot is called directly, for timing a single
 * slot call: WRITE of an 80-byte record (to the given file), or READ of an
 * 80-byte record (from a scratch file of its own, reopened at AT END).
 */
enum SlotKind { kSlotWrite, kSlotRead };
class SlotSession {
public:
    SlotSession(const std::string &path, SlotKind kind);
    ~SlotSession();
    SlotSession(const SlotSession &) = delete;
    SlotSession &operator=(const SlotSession &) = delete;
    void call();
    void finish();

private:
    struct State;
    State *state_;
};

} // namespace bench

#endif
