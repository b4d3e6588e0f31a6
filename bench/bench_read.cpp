/*
 * bench_read: READ until AT END, through the host API and the loaded
 * handler, of a file of 1,000,000 CR LF lines, against fgets with the line
 * end removed and the record padded with spaces to 80 bytes. Both sides must
 * see the same records.
 *
 *   bench_read [--records N] [--rounds R] [--only handler|clib]
 * Exit status: 0 target met, 1 target missed, 2 the run itself failed.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/handler_side.h"

namespace {

bench::ReadTally cLibraryRead(const std::string &path, bool fullHash)
{
    constexpr std::size_t M = bench::kRecordLength;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        bench::fail("fopen " + path);
    // Room for a full record, its CR LF and the NUL.
    char record[M + 3];
    bench::ReadTally tally;
    while (std::fgets(record, sizeof record, f) != nullptr) {
        std::size_t n = std::strlen(record);
        if (n > 0 && record[n - 1] == '\n')
            --n;
        if (n > 0 && record[n - 1] == '\r')
            --n;
        if (n > M)
            bench::fail("a line longer than the record in " + path);
        std::memset(record + n, ' ', M - n);
        bench::tallyRecord(tally, record, n, M, fullHash);
    }
    if (std::ferror(f))
        bench::fail("fgets " + path);
    std::fclose(f);
    return tally;
}

void writeInput(const std::string &path, std::size_t count)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        bench::fail("fopen " + path);
    char record[bench::kRecordLength];
    for (std::size_t i = 1; i <= count; ++i) {
        bench::makeRecord(i, record);
        std::size_t n = bench::trimmedLength(i);
        if (std::fwrite(record, 1, n, f) != n || std::fwrite("\r\n", 1, 2, f) != 2)
            bench::fail("fwrite " + path);
    }
    if (std::fclose(f) != 0)
        bench::fail("fclose " + path);
}

void expectSame(const bench::ReadTally &c, const bench::ReadTally &h, bool full)
{
    if (c.records != h.records)
        bench::fail("record counts differ: C library " + std::to_string(c.records) + ", handler " +
                    std::to_string(h.records));
    if (c.fingerprint != h.fingerprint || (full && c.hash != h.hash))
        bench::fail("the handler delivered other record contents than fgets");
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t count = bench::recordCount(argc, argv);
    const int rounds = bench::roundCount(argc, argv, 7);
    bench::ScratchDir scratch;
    const std::string path = scratch.path("input.dat");
    writeInput(path, count);

    if (const char *only = bench::onlySide(argc, argv)) {
        const bool handler = std::string(only) == "handler";
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r)
            times.push_back(bench::timeOnce([&] {
                if (handler)
                    (void)bench::handlerReadAll(path, bench::kRecordLength, false);
                else
                    (void)cLibraryRead(path, false);
            }));
        bench::printSide(handler ? "handler alone" : "C library alone", times, count);
        return 0;
    }

    // Untimed: every byte of every record, on both sides.
    const auto cFull = cLibraryRead(path, true);
    const auto hFull = bench::handlerReadAll(path, bench::kRecordLength, true);
    expectSame(cFull, hFull, true);
    if (cFull.records != count)
        bench::fail("read " + std::to_string(cFull.records) + " records, wrote " + std::to_string(count));

    bench::ReadTally cLast, hLast;
    auto sides = bench::alternate(
        rounds, [&] { cLast = cLibraryRead(path, false); },
        [&] { hLast = bench::handlerReadAll(path, bench::kRecordLength, false); });
    expectSame(cLast, hLast, false);

    std::printf("READ %zu records of %zu bytes, %d rounds (same records on both sides)\n", count,
                bench::kRecordLength, rounds);
    const bool met = bench::reportAgainstCLibrary("READ 1e6 x 80 B vs C library", "C library (fgets, pad)",
                                                  "handler (host API, READ)", sides, count, 1.25);
    return met ? 0 : 1;
}
