/*
 * The three sides of every WRITE and READ comparison, over one workload:
 *
 *  - the handler, driven through the host API as a COBOL program drives it;
 *  - the fair C loop: the best straightforward C for the same job with the
 *    C library's buffered streams (the same trim, the same padding, the same
 *    work per record);
 *  - the floor: the identical bytes moved in 4096-byte pieces with plain
 *    read and write calls and no work per record at all. No record handler
 *    can beat it; its ratio is the headline.
 *
 * Every side that writes makes the same file, checked byte for byte; every
 * side that reads sees the same records, checked record for record.
 */
#ifndef RTQ_BENCH_SIDES_H
#define RTQ_BENCH_SIDES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/handler_side.h"

namespace bench {

/*
 * `count` records of `length` bytes. Record i is pool record i mod
 * poolSize, so a workload of ten million records needs no gigabytes of
 * record memory; every side steps through the pool the same way.
 */
struct Workload {
    std::size_t length = 0;
    std::size_t count = 0;
    std::size_t poolSize = 0;
    std::vector<char> pool;          // poolSize * length bytes
    std::vector<std::size_t> kept;   // each pool record's length once trimmed

    const char *poolEnd() const { return pool.data() + poolSize * length; }
    /* Bytes of the file the records make: each record trimmed, then CR LF. */
    std::uint64_t fileBytes() const;
};

/*
 * The file's bytes for one pass through the pool (`period` bytes), repeated
 * until every 4096-byte piece that starts in the first pass lies inside:
 * the floor writes any length of file from it without per-record work.
 */
struct FloorImage {
    std::vector<char> bytes;
    std::size_t period = 0;
};
FloorImage floorImage(const Workload &w);

/* The 80-byte records of makeRecord, every one distinct. */
Workload classicWorkload(std::size_t count);
/*
 * Records of `length` bytes, 64 of them cycled: full (no trailing space)
 * or padded (about half of each record trailing spaces; a 1-byte padded
 * record is one space, an empty line).
 */
Workload sweepWorkload(std::size_t length, bool padded, std::size_t count);

/* "--length L [--padded]": the sweep's records; otherwise the classic ones. */
Workload workloadFromArgs(int argc, char **argv, std::size_t count);

/* The fair C side's own trim of the same white-space set: whole runs of
 * spaces a machine word at a time, then a byte at a time. */
std::size_t trimRecord(const char *record, std::size_t length);

void handlerWrite(const Workload &w, const std::string &path);
void fairCWrite(const Workload &w, const std::string &path);
void floorWrite(const Workload &w, const FloorImage &image, const std::string &path);

ReadTally handlerRead(const Workload &w, const std::string &path, bool fullHash);
ReadTally fairCRead(const Workload &w, const std::string &path, bool fullHash);
/* Bytes read; the floor looks at none of them. */
std::uint64_t floorRead(const std::string &path);

/*
 * The three sides timed in rotating order, `rounds` times, and what the
 * timings say: each side's median time a record, and each ratio as the
 * median of its per-round ratios with the range.
 */
struct ThreeWay {
    std::vector<double> handler, fairC, floor;  // seconds a round
    double handlerNs = 0, fairCNs = 0, floorNs = 0;  // median ns a record
    RatioStats vsFairC, vsFloor, fairCVsFloor;
};
ThreeWay runThreeWay(int rounds, std::size_t records, const std::function<void()> &handler,
                     const std::function<void()> &fairC, const std::function<void()> &floor);

/* The report of one three-way run, and its two summary lines for run-all.sh
 * (handler/floor against floorTarget, handler/fair C against cTarget); true
 * when both are met. */
bool reportThreeWay(const char *name, const char *cLabel, const ThreeWay &t, std::uint64_t fileBytes,
                    double floorTarget, double cTarget);

/* Fails the run unless the two tallies saw the same records. */
void expectSameRecords(const char *what, const ReadTally &a, const ReadTally &b, bool full);

} // namespace bench

#endif
