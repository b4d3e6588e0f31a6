/*
 * The benchmarks' shared workload, scratch directory, timing, comparison and
 * memory figures.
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
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
static_assert(sizeof kAlphabet - 1 == 60);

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

long argValue(int argc, char **argv, const char *name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}
} // namespace

std::size_t trimmedLength(std::uint64_t i)
{
    return 10 + 10 + (i - 1) % 50;
}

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

std::vector<char> makeRecords(std::size_t count)
{
    std::vector<char> all(count * kRecordLength);
    for (std::size_t i = 0; i < count; ++i)
        makeRecord(i + 1, all.data() + i * kRecordLength);
    return all;
}

ScratchDir::ScratchDir()
{
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/rtqbench.XXXXXX";
    if (mkdtemp(templ.data()) == nullptr)
        fail("cannot create a scratch directory under " + templ);
    dir_ = templ;
}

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

Sides alternate(int rounds, const std::function<void()> &sideA, const std::function<void()> &sideB)
{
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

double best(const std::vector<double> &times)
{
    return *std::min_element(times.begin(), times.end());
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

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

std::string compareFiles(const std::string &a, const std::string &b)
{
    auto x = readWholeFile(a);
    auto y = readWholeFile(b);
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (x[i] != y[i]) {
            char msg[160];
            std::snprintf(msg, sizeof msg, "first difference at byte %zu: 0x%02X vs 0x%02X", i, x[i], y[i]);
            return msg;
        }
    }
    if (x.size() != y.size())
        return "sizes differ: " + std::to_string(x.size()) + " vs " + std::to_string(y.size()) + " bytes";
    return {};
}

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

bool resetPeakRss()
{
    std::FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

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

void printSide(const char *label, const std::vector<double> &times, std::size_t records)
{
    const double b = best(times);
    std::printf("  %-34s best %8.4f s  median %8.4f s  %14s records/s\n", label, b, median(times),
                grouped(static_cast<double>(records) / b).c_str());
}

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

bool reportAgainstCLibrary(const char *name, const char *cLabel, const char *handlerLabel, const Sides &sides,
                           std::size_t records, double target)
{
    printSide(cLabel, sides.a, records);
    printSide(handlerLabel, sides.b, records);
    const double ratio = best(sides.b) / best(sides.a);
    const bool met = printRatio("handler / C library (best)", best(sides.b), best(sides.a), target);
    std::printf("  %-34s %.3f x\n", "handler / C library (median)", median(sides.b) / median(sides.a));
    char targetText[32];
    std::snprintf(targetText, sizeof targetText, "<= %.2f x", target);
    printSummary(name,
                 ratioText(ratio, "the C library's time") + " (" +
                     grouped(static_cast<double>(records) / best(sides.b)) + " rec/s)",
                 targetText, met);
    return met;
}

const char *onlySide(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--only") == 0)
            return argv[i + 1];
    return nullptr;
}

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

void fail(const std::string &message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "benchmark FAILED: %s\n", message.c_str());
    std::exit(2);
}

} // namespace bench
