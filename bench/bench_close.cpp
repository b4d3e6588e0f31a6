/*
 * bench_close: the time CLOSE takes after OPEN OUTPUT and a large file of
 * 1 KiB records, for a new file, an existing empty file and an existing
 * file holding one byte, through the host API; beside it fclose after
 * fopen("wb") of a new file with the same bytes. Some file systems (ext4)
 * write a file back at its close when it was truncated to nothing since
 * its open, so the figures say whether an OPEN asked for a truncate. Every
 * case gets a fresh name each round, with the disk synced (untimed) first.
 * Run it with TMPDIR on the file system to measure.
 *
 *   bench_close [--megabytes M] [--rounds R]     (defaults 200 and 5)
 * Exit status: 0, or 2 when the run itself failed.
 */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "rtqrlib/rtq_host.h"

namespace {

constexpr std::size_t kLength = 1024;

long argValue(int argc, char **argv, const char *name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}

enum class Before { Absent, Empty, OneByte };

/* Writes the records through the handler; the seconds CLOSE took. */
double handlerClose(const std::string &path, Before before, std::size_t records, const std::string &record)
{
    if (before != Before::Absent) {
        std::FILE *f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || (before == Before::OneByte && std::fputc('x', f) == EOF) || std::fclose(f) != 0)
            bench::fail("cannot make " + path);
    }
    ::sync();
    rtq::FileSpec spec;
    spec.name = path;
    spec.maxRecordLength = kLength;
    rtq::File file(spec);
    if (file.open(rtq::OpenMode::Output) != 0)
        bench::fail("OPEN OUTPUT " + path);
    for (std::size_t i = 0; i < records; ++i)
        if (file.write(record) != 0)
            bench::fail("WRITE " + path);
    const auto start = std::chrono::steady_clock::now();
    if (file.close() != 0)
        bench::fail("CLOSE " + path);
    return bench::secondsSince(start);
}

/* The same bytes through fopen("wb") of a new file; the seconds fclose took. */
double cClose(const std::string &path, std::size_t records, const std::string &record)
{
    ::sync();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        bench::fail("fopen " + path);
    for (std::size_t i = 0; i < records; ++i)
        if (std::fwrite(record.data(), 1, record.size(), f) != record.size() || std::fwrite("\r\n", 1, 2, f) != 2)
            bench::fail("fwrite " + path);
    const auto start = std::chrono::steady_clock::now();
    if (std::fclose(f) != 0)
        bench::fail("fclose " + path);
    return bench::secondsSince(start);
}

} // namespace

int main(int argc, char **argv)
{
    const long megabytes = argValue(argc, argv, "--megabytes", 200);
    const int rounds = bench::roundCount(argc, argv, 5);
    const std::size_t records = static_cast<std::size_t>(megabytes) * 1000000 / (kLength + 2);
    std::string record(kLength, 'x');
    for (std::size_t i = 0; i < kLength; i += 7)
        record[i] = static_cast<char>('a' + i % 26);

    bench::ScratchDir scratch;
    const char *labels[] = {"handler, new file", "handler, existing empty file", "handler, file of one byte",
                            "C fopen(\"wb\"), new file"};
    std::vector<std::vector<double>> times(4);
    int n = 0;
    for (int r = 0; r < rounds; ++r) {
        // Rotated, so that no case always follows the same one.
        for (int k = 0; k < 4; ++k) {
            const int c = (k + r) % 4;
            char name[32];
            std::snprintf(name, sizeof name, "f%d", n++);
            const std::string path = scratch.path(name);
            times[c].push_back(c == 3 ? cClose(path, records, record)
                                      : handlerClose(path, static_cast<Before>(c), records, record));
            if (std::remove(path.c_str()) != 0)
                bench::fail("cannot remove " + path);
        }
    }
    std::printf("CLOSE after %zu records of %zu bytes (%.1f MB), %d rounds, under %s\n", records, kLength,
                double(records) * (kLength + 2) / 1e6, rounds, scratch.dir().c_str());
    for (int c = 0; c < 4; ++c) {
        std::printf("  %-32s close median %8.3f ms  (best %.3f, worst %.3f)\n", labels[c],
                    bench::median(times[c]) * 1e3, bench::best(times[c]) * 1e3,
                    *std::max_element(times[c].begin(), times[c].end()) * 1e3);
        char name[80], figure[40];
        std::snprintf(name, sizeof name, "close, %s", labels[c]);
        std::snprintf(figure, sizeof figure, "%.3f ms median", bench::median(times[c]) * 1e3);
        bench::printSummary(name, figure, "-", true);
    }
    return 0;
}
