/*
 * What the comparison benchmarks share: the workload (the records every side
 * writes and reads), a scratch directory, timing by rounds, byte-for-byte
 * file comparison, resident-memory figures and the printed result lines.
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
std::size_t trimmedLength(std::uint64_t i);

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

double best(const std::vector<double> &times);
double median(std::vector<double> times);

/* Whole file into memory; exits with a message when it cannot be read. */
std::vector<unsigned char> readWholeFile(const std::string &path);
/* Empty when equal, else a description of the first difference. */
std::string compareFiles(const std::string &a, const std::string &b);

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
 * The report of a run of alternate() with the C library as side a and the
 * handler as side b: each side, the best and median ratios, and the summary
 * line under `name`. True when the best ratio meets `target`.
 */
bool reportAgainstCLibrary(const char *name, const char *cLabel, const char *handlerLabel, const Sides &sides,
                           std::size_t records, double target);

/* "--only SIDE": run one side alone (for a profiler); null when not given. */
const char *onlySide(int argc, char **argv);

/* Number of records from argv ("--records N") or the environment, else the default. */
std::size_t recordCount(int argc, char **argv);
int roundCount(int argc, char **argv, int fallback);

[[noreturn]] void fail(const std::string &message);

} // namespace bench

#endif
