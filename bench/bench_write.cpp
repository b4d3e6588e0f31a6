/*
 * bench_write: 1,000,000 WRITEs of 80-byte records through the host API and
 * the loaded handler, against the same bytes made directly with the C
 * library (trailing spaces trimmed, CR LF after each record). Both files
 * must come out byte for byte the same.
 *
 *   bench_write [--records N] [--rounds R] [--only handler|clib]
 * Exit status: 0 target met, 1 target missed, 2 the run itself failed.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/handler_side.h"

namespace {

void cLibraryWrite(const std::string &path, const char *records, std::size_t count)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        bench::fail("fopen " + path);
    for (std::size_t i = 0; i < count; ++i) {
        const char *r = records + i * bench::kRecordLength;
        std::size_t n = bench::kRecordLength;
        while (n > 0 && r[n - 1] == ' ')
            --n;
        if (std::fwrite(r, 1, n, f) != n || std::fwrite("\r\n", 1, 2, f) != 2)
            bench::fail("fwrite " + path);
    }
    if (std::fclose(f) != 0)
        bench::fail("fclose " + path);
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t count = bench::recordCount(argc, argv);
    const int rounds = bench::roundCount(argc, argv, 7);
    const auto records = bench::makeRecords(count);
    bench::ScratchDir scratch;
    const std::string cPath = scratch.path("clib.dat");
    const std::string hPath = scratch.path("handler.dat");

    if (const char *only = bench::onlySide(argc, argv)) {
        const bool handler = std::string(only) == "handler";
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r)
            times.push_back(bench::timeOnce([&] {
                if (handler)
                    bench::handlerWriteRecords(hPath, records.data(), count);
                else
                    cLibraryWrite(cPath, records.data(), count);
            }));
        bench::printSide(handler ? "handler alone" : "C library alone", times, count);
        return 0;
    }

    // One untimed run of each warms the page cache and the loader, and
    // proves the handler writes exactly the C library's bytes.
    cLibraryWrite(cPath, records.data(), count);
    bench::handlerWriteRecords(hPath, records.data(), count);
    const std::string diff = bench::compareFiles(cPath, hPath);
    if (!diff.empty())
        bench::fail("the handler's file differs from the C library's: " + diff);

    auto sides = bench::alternate(
        rounds, [&] { cLibraryWrite(cPath, records.data(), count); },
        [&] { bench::handlerWriteRecords(hPath, records.data(), count); });

    const std::string again = bench::compareFiles(cPath, hPath);
    if (!again.empty())
        bench::fail("the handler's file differs from the C library's: " + again);

    std::printf("WRITE %zu records of %zu bytes, %d rounds (files byte-identical, %zu bytes)\n", count,
                bench::kRecordLength, rounds, bench::readWholeFile(hPath).size());
    const bool met = bench::reportAgainstCLibrary("WRITE 1e6 x 80 B vs C library", "C library (fwrite, CR LF)",
                                                  "handler (host API, WRITE)", sides, count, 1.10);
    return met ? 0 : 1;
}
