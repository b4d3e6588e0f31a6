/*
 * What the comparison benchmarks share: the workload (the records every side
 * writes and reads), a scratch directory, timing by rounds, byte-for-byte
 * file comparison, resident-memory figures (Linux's /proc) and the printed
 * result lines.
 */
#ifndef RTQ_BENCH_SUPPORT_H
#define RTQ_BENCH_SUPPORT_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

constexpr std::size_t kRecordLength = 80;
constexpr std::size_t kDefaultRecords = 1000000;

/*
 * Record i (from 1): the key as 9 digits, a space, the first 10 + (i-1) % 50
 * letters of a fixed 60-letter alphabet, then spaces to 80 bytes. The COBOL
 * programs build the very same records.
 */
void makeRecord(std::uint64_t i, char *record);
/* Length of record i once its trailing spaces are gone. */
std::size_t recordDataLength(std::uint64_t i);

/* All records back to back, kRecordLength bytes each. */
std::vector<char> makeRecords(std::size_t count);

/* A fresh directory under TMPDIR (or /tmp), removed with everything in it. */
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    const std::string &dir() const { return dir_; }

private:
    std::string dir_;
};

double secondsSince(std::chrono::steady_clock::time_point start);

/* Times fn once; returns seconds. */
double timeOnce(const std::function<void()> &fn);

/*
 * Runs each side once per round, alternating which goes first, and keeps
 * every time. Both sides see the same machine state, so the ratio holds up
 * better than the absolute figures.
 */
struct Sides {
    std::vector<double> a;
    std::vector<double> b;
};
Sides alternate(int rounds, const std::function<void()> &sideA, const std::function<void()> &sideB);

/*
 * The same for any number of sides: each round runs every side once, the
 * order rotated by one each round, so that no side always runs first (cold)
 * or right after another's write-back. times[side][round].
 */
std::vector<std::vector<double>> rotate(int rounds, const std::vector<std::function<void()>> &sides);

/*
 * The ratio ours/theirs taken round by round, then summarised: a machine
 * that slows down in one round slows both sides of that round, so the
 * per-round ratio is steady where the times are not. Best against best
 * would pair a lucky round of one side with a lucky round of the other.
 */
struct RatioStats {
    double median = 0;
    double low = 0;   // smallest round's ratio
    double high = 0;  // largest
};
RatioStats pairedRatio(const std::vector<double> &ours, const std::vector<double> &theirs);
/* "1.234 x (1.201-1.260)" */
std::string ratioRange(const RatioStats &r);

double best(const std::vector<double> &times);
double median(std::vector<double> times);

/* Whole file into memory; exits with a message when it cannot be read. */
std::vector<unsigned char> readWholeFile(const std::string &path);
/* Empty when equal, else a description of the first difference. Streams
 * both files, so files larger than memory compare too. */
std::string compareFiles(const std::string &a, const std::string &b);
/* Size in bytes; exits when the file cannot be examined. */
std::uint64_t fileSize(const std::string &path);

/* FNV-1a over bytes, chained through seed. */
std::uint64_t fnv1a(const void *data, std::size_t size, std::uint64_t seed = 1469598103934665603ULL);

/* Resident memory from /proc/self/status, in KiB (-1 when unknown). */
long vmRssKiB();
long vmHwmKiB();
/* Lowers the peak (VmHWM) to the current resident size; false if refused. */
bool resetPeakRss();

/* "1.234e+06"-style figures are hard to read; these print 1,234,567. */
std::string grouped(double value);

/* One line: label, best and median seconds, records per second. */
void printSide(const char *label, const std::vector<double> &times, std::size_t records);
/* Ratio line with the target; returns true when the target is met. */
bool printRatio(const char *what, double ours, double theirs, double target);

/* The line run-all.sh gathers into its table: "SUMMARY name|figure|target|met". */
void printSummary(const char *name, const std::string &figure, const char *target, bool met);
std::string ratioText(double ratio, const char *against);

/*
 * The report of a run of alternate() with another program as side a and
 * the handler as side b: each side, the paired ratio with its spread, and
 * the summary line under `name`. True when the median paired ratio meets
 * `target`.
 */
bool reportPaired(const char *name, const char *otherLabel, const char *handlerLabel, const Sides &sides,
                  std::size_t records, double target, const char *against);

/* "--only SIDE": run one side alone (for a profiler); null when not given. */
const char *onlySide(int argc, char **argv);

/* Number of records from argv ("--records N") or the environment, else the default. */
std::size_t recordCount(int argc, char **argv);
int roundCount(int argc, char **argv, int fallback);

[[noreturn]] void fail(const std::string &message);

} // namespace bench

#endif
