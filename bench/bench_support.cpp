/*
 * The benchmarks' shared workload, scratch directory, timing, comparison and
 * memory figures. Linux: the memory figures come from /proc/self/status and
 * /proc/self/clear_refs.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace bench {

namespace {
// The sixty characters from which record bodies are cut; a body is at most 10 + 49 = 59 of them,
// so every copy stays inside the array, and the assert keeps that true if the string is edited.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
static_assert(sizeof kAlphabet - 1 == 60);

// Returns the number after "FIELD:" in /proc/self/status, which the kernel reports in kB, or -1
// when the file cannot be opened or the field is absent; requiring the colon right after the name
// keeps a longer field that merely starts with the same letters from matching.
long statusFieldKiB(const char *field)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            value = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// Scans option/value pairs; the first match wins, and a name given as the last argument, with no
// value after it, is ignored.
long argValue(int argc, char **argv, const char *name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}
} // namespace

// Nine key digits and a space, then 10 + (i-1) % 50 letters: record 1 is 20 bytes, record 50 is
// 69, and record 51 wraps back to 20.
std::size_t recordDataLength(std::uint64_t i)
{
    return 10 + 10 + (i - 1) % 50;
}

// Needs kRecordLength writable bytes; byte 9 stays the space from the memset, and keys of ten or
// more digits keep only their low nine digits.
void makeRecord(std::uint64_t i, char *record)
{
    std::memset(record, ' ', kRecordLength);
    std::uint64_t key = i;
    for (int d = 8; d >= 0; --d) {
        record[d] = static_cast<char>('0' + key % 10);
        key /= 10;
    }
    std::memcpy(record + 10, kAlphabet, 10 + (i - 1) % 50);
}

// Records are numbered from 1, hence i + 1.
std::vector<char> makeRecords(std::size_t count)
{
    std::vector<char> all(count * kRecordLength);
    for (std::size_t i = 0; i < count; ++i)
        makeRecord(i + 1, all.data() + i * kRecordLength);
    return all;
}

// An empty TMPDIR counts as unset; mkdtemp fills in the XXXXXX of templ in place, so the created
// name is read back from templ.
ScratchDir::ScratchDir()
{
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/rtqbench.XXXXXX";
    if (mkdtemp(templ.data()) == nullptr)
        fail("cannot create a scratch directory under " + templ);
    dir_ = templ;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
ScratchDir::~ScratchDir()
{
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double timeOnce(const std::function<void()> &fn)
{
    auto start = std::chrono::steady_clock::now();
    fn();
    return secondsSince(start);
}

/*
 * A fresh process's first round of each side runs two to three times slower
 * than the later ones (page faults, the loader, cold caches), which skews the
 * first pair and the floor: it is run once, untimed, before the rounds.
 */
static void warmUp(const std::vector<const std::function<void()> *> &sides)
{
    for (const std::function<void()> *side : sides)
        (*side)();
}

// Even rounds run A then B, odd rounds B then A, so with three rounds the order is AB, BA, AB;
// entry r of each vector belongs to round r, which lets pairedRatio pair them.
Sides alternate(int rounds, const std::function<void()> &sideA, const std::function<void()> &sideB)
{
    warmUp({&sideA, &sideB});
    Sides sides;
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            sides.a.push_back(timeOnce(sideA));
            sides.b.push_back(timeOnce(sideB));
        } else {
            sides.b.push_back(timeOnce(sideB));
            sides.a.push_back(timeOnce(sideA));
        }
    }
    return sides;
}

// Round r starts at side r % n: with three sides, round 1 runs 1, 2, 0; times stays indexed by
// side, not by position in the order.
std::vector<std::vector<double>> rotate(int rounds, const std::vector<std::function<void()>> &sides)
{
    const std::size_t n = sides.size();
    std::vector<const std::function<void()> *> all;
    for (const std::function<void()> &side : sides)
        all.push_back(&side);
    warmUp(all);
    std::vector<std::vector<double>> times(n);
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t side = (k + static_cast<std::size_t>(r)) % n;
            times[side].push_back(timeOnce(sides[side]));
        }
    return times;
}

// Pairs only as many rounds as the shorter vector holds; a ratio above 1 means ours was slower in
// that round, and having no pairs at all ends the run through fail.
RatioStats pairedRatio(const std::vector<double> &ours, const std::vector<double> &theirs)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    if (ratios.empty())
        fail("no rounds to compare");
    RatioStats r;
    r.median = median(ratios);
    r.low = *std::min_element(ratios.begin(), ratios.end());
    r.high = *std::max_element(ratios.begin(), ratios.end());
    return r;
}

std::string ratioRange(const RatioStats &r)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f x (%.3f-%.3f)", r.median, r.low, r.high);
    return text;
}

// Needs at least one time.
double best(const std::vector<double> &times)
{
    return *std::min_element(times.begin(), times.end());
}

// Takes a copy, so sorting leaves the caller's round order intact; {3,1,2} gives 2, {4,1,3,2}
// gives (2+3)/2 = 2.5. Needs at least one time.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// The size is taken first and the read must return exactly that many bytes, so a file that shrinks
// meanwhile ends the run.
std::vector<unsigned char> readWholeFile(const std::string &path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::FILE *f = ec ? nullptr : std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        fail("cannot read " + path);
    std::vector<unsigned char> bytes(size);
    const bool ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok)
        fail("cannot read " + path);
    return bytes;
}

std::uint64_t fileSize(const std::string &path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        fail("cannot examine " + path);
    return size;
}

// Both files are read in lockstep 1 MiB blocks; only the common prefix of each pair of blocks is
// compared, and the byte loop is reached only once memcmp has found a difference, so it stops
// within that prefix.
std::string compareFiles(const std::string &a, const std::string &b)
{
    std::FILE *x = std::fopen(a.c_str(), "rb");
    std::FILE *y = std::fopen(b.c_str(), "rb");
    if (x == nullptr || y == nullptr)
        fail("cannot read " + (x == nullptr ? a : b));
    std::vector<unsigned char> bx(1 << 20), by(1 << 20);
    std::string result;
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t nx = std::fread(bx.data(), 1, bx.size(), x);
        const std::size_t ny = std::fread(by.data(), 1, by.size(), y);
        const std::size_t n = std::min(nx, ny);
        if (std::memcmp(bx.data(), by.data(), n) != 0) {
            std::size_t i = 0;
            while (bx[i] == by[i])
                ++i;
            char msg[160];
            std::snprintf(msg, sizeof msg, "first difference at byte %llu: 0x%02X vs 0x%02X",
                          static_cast<unsigned long long>(offset + i), bx[i], by[i]);
            result = msg;
            break;
        }
        // offset turns the in-block index into a position in the file.
        offset += n;
        // Equal prefixes but unequal reads mean one file ended first; both reaching zero together
        // means the files are equal and the result stays empty.
        if (nx != ny) {
            result = "sizes differ: " + std::to_string(fileSize(a)) + " vs " + std::to_string(fileSize(b)) + " bytes";
            break;
        }
        if (nx == 0)
            break;
    }
    if (std::ferror(x) || std::ferror(y))
        fail("cannot read " + a + " or " + b);
    std::fclose(x);
    std::fclose(y);
    return result;
}

// The 64-bit FNV prime; since the state is h alone, feeding one call's result as the next seed
// hashes the concatenation of the two inputs.
std::uint64_t fnv1a(const void *data, std::size_t size, std::uint64_t seed)
{
    const auto *p = static_cast<const unsigned char *>(data);
    std::uint64_t h = seed;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

long vmRssKiB() { return statusFieldKiB("VmRSS"); }
long vmHwmKiB() { return statusFieldKiB("VmHWM"); }

// Writing "5" to clear_refs asks Linux to reset VmHWM; fputs may only buffer, so a refusal can
// surface at fclose and both results are checked.
bool resetPeakRss()
{
    std::FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// Adding 0.5 before the truncating cast rounds to the nearest integer; 1234567.4 becomes
// "1234567", and a comma goes in before every third digit counted from the right: 1,234,567.
std::string grouped(double value)
{
    std::string digits = std::to_string(static_cast<long long>(value + 0.5));
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count && count % 3 == 0)
            out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return out;
}

// Records per second come from the best round, not the median.
void printSide(const char *label, const std::vector<double> &times, std::size_t records)
{
    const double b = best(times);
    std::printf("  %-34s best %8.4f s  median %8.4f s  %14s records/s\n", label, b, median(times),
                grouped(static_cast<double>(records) / b).c_str());
}

// Lower is better: the target is met when ours takes at most target times theirs.
bool printRatio(const char *what, double ours, double theirs, double target)
{
    const double ratio = ours / theirs;
    const bool met = ratio <= target;
    std::printf("  %-34s %.3f x  (target <= %.2f x: %s)\n", what, ratio, target, met ? "met" : "MISSED");
    return met;
}

void printSummary(const char *name, const std::string &figure, const char *target, bool met)
{
    std::printf("SUMMARY %s|%s|%s|%s\n", name, figure.c_str(), target, met ? "met" : "MISSED");
}

std::string ratioText(double ratio, const char *against)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.3f x %s", ratio, against);
    return text;
}

// Side a is the other program and side b the handler, so pairedRatio(b, a) yields handler over
// other.
bool reportPaired(const char *name, const char *otherLabel, const char *handlerLabel, const Sides &sides,
                  std::size_t records, double target, const char *against)
{
    printSide(otherLabel, sides.a, records);
    printSide(handlerLabel, sides.b, records);
    const RatioStats r = pairedRatio(sides.b, sides.a);
    const bool met = r.median <= target;
    std::printf("  %-34s %s  (target <= %.2f x: %s)\n", "handler / other, paired median", ratioRange(r).c_str(),
                target, met ? "met" : "MISSED");
    char targetText[32];
    std::snprintf(targetText, sizeof targetText, "<= %.2f x", target);
    printSummary(name, ratioRange(r) + " " + against, targetText, met);
    return met;
}

const char *onlySide(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--only") == 0)
            return argv[i + 1];
    return nullptr;
}

// Precedence: --records, then RTQ_BENCH_RECORDS, then kDefaultRecords; a non-numeric value parses
// as 0 and is rejected with the rest of the non-positive ones.
std::size_t recordCount(int argc, char **argv)
{
    const char *env = std::getenv("RTQ_BENCH_RECORDS");
    long fallback = env ? std::strtol(env, nullptr, 10) : static_cast<long>(kDefaultRecords);
    long n = argValue(argc, argv, "--records", fallback);
    if (n <= 0)
        fail("the record count must be positive");
    return static_cast<std::size_t>(n);
}

int roundCount(int argc, char **argv, int fallback)
{
    const char *env = std::getenv("RTQ_BENCH_ROUNDS");
    long fb = env ? std::strtol(env, nullptr, 10) : fallback;
    long n = argValue(argc, argv, "--rounds", fb);
    if (n <= 0)
        fail("the round count must be positive");
    return static_cast<int>(n);
}

// Flushing stdout first keeps the result lines already printed ahead of the error; exit status 2
// marks a run that failed, as against 1 for a missed target.
void fail(const std::string &message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "benchmark FAILED: %s\n", message.c_str());
    std::exit(2);
}

} // namespace bench
