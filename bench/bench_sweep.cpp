/*
 * bench_sweep: WRITE and READ over record lengths 1, 80, 1024 and 32768,
 * full records and records with trailing spaces, 1e4 to 1e7 records each,
 * every point against the fair C loop and the floor of sides.cpp. A point
 * whose file would exceed --max-mib (default 1100) is left out and listed
 * as such: three copies of the file live in TMPDIR at once. Small counts
 * are repeated inside each timed run (open to close, again and again) so a
 * run lasts long enough to time; the figures are per record all the same.
 * Every point checks its three files byte for byte and its readers record
 * for record.
 *
 *   bench_sweep [--rounds R] [--max-mib M] [--lengths 1,80,...] [--counts 10000,...]
 * Prints one table row per verb and point. Exit status 0, or 2 when a
 * check failed.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/sides.h"

namespace {

std::vector<std::size_t> listArg(int argc, char **argv, const char *name, std::vector<std::size_t> fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) != 0)
            continue;
        std::vector<std::size_t> values;
        for (char *p = argv[i + 1]; *p;) {
            char *end;
            values.push_back(std::strtoull(p, &end, 10));
            p = *end == ',' ? end + 1 : end;
            if (end == p && *p)
                bench::fail(std::string("bad list for ") + name);
        }
        return values;
    }
    return fallback;
}

long longArg(int argc, char **argv, const char *name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}

void row(const char *verb, std::size_t length, bool padded, std::size_t count, const bench::ThreeWay &t,
         double bytesPerRecord)
{
    std::printf("%-5s %6zu %-6s %9zu | %9.2f %9.2f %9.2f | %7.3f | %-22s | %-22s\n", verb, length,
                padded ? "padded" : "full", count, t.handlerNs, t.fairCNs, t.floorNs, t.handlerNs / bytesPerRecord,
                bench::ratioRange(t.vsFairC).c_str(), bench::ratioRange(t.vsFloor).c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = bench::roundCount(argc, argv, 5);
    const std::uint64_t maxBytes = static_cast<std::uint64_t>(longArg(argc, argv, "--max-mib", 1100)) << 20;
    const auto lengths = listArg(argc, argv, "--lengths", {1, 80, 1024, 32768});
    const auto counts = listArg(argc, argv, "--counts", {10000, 100000, 1000000, 10000000});
    bench::ScratchDir scratch;
    const std::string hPath = scratch.path("handler.dat");
    const std::string cPath = scratch.path("clib.dat");
    const std::string fPath = scratch.path("floor.dat");

    std::printf("sweep: %d rounds a point, sides in rotating order; ns a record are medians, ratios are\n"
                "medians of per-round ratios (range); ns/byte counts the file's bytes (CR LF included)\n",
                rounds);
    std::printf("%-5s %6s %-6s %9s | %9s %9s %9s | %7s | %-22s | %-22s\n", "verb", "length", "kind", "records",
                "handler", "fair C", "floor", "ns/byte", "handler / fair C", "handler / floor");
    std::vector<std::string> skipped;
    for (std::size_t length : lengths) {
        for (bool padded : {false, true}) {
            for (std::size_t count : counts) {
                const bench::Workload w = bench::sweepWorkload(length, padded, count);
                const std::uint64_t bytes = w.fileBytes();
                if (bytes > maxBytes) {
                    skipped.push_back(std::to_string(length) + (padded ? " padded x " : " full x ") +
                                      std::to_string(count));
                    continue;
                }
                // Enough repetitions for a run of about a million records or
                // 64 MiB, whichever comes first.
                std::size_t reps = 1000000 / count;
                if (reps * bytes > (64u << 20))
                    reps = static_cast<std::size_t>((64u << 20) / bytes);
                if (reps == 0)
                    reps = 1;
                const std::size_t timed = count * reps;
                const double bytesPerRecord = static_cast<double>(bytes) / static_cast<double>(count);
                const bench::FloorImage image = bench::floorImage(w);

                auto repeat = [reps](const std::function<void()> &fn) {
                    return [reps, fn] {
                        for (std::size_t i = 0; i < reps; ++i)
                            fn();
                    };
                };
                const bench::ThreeWay wt = bench::runThreeWay(
                    rounds, timed, repeat([&] { bench::handlerWrite(w, hPath); }),
                    repeat([&] { bench::fairCWrite(w, cPath); }),
                    repeat([&] { bench::floorWrite(w, image, fPath); }));
                for (const std::string *other : {&cPath, &fPath}) {
                    const std::string diff = bench::compareFiles(hPath, *other);
                    if (!diff.empty())
                        bench::fail("the handler's file differs from " + *other + ": " + diff);
                }
                row("WRITE", length, padded, count, wt, bytesPerRecord);

                const auto hFull = bench::handlerRead(w, hPath, true);
                const auto cFull = bench::fairCRead(w, hPath, true);
                bench::expectSameRecords("READ", hFull, cFull, true);
                if (hFull.records != count)
                    bench::fail("READ saw " + std::to_string(hFull.records) + " records of " + std::to_string(count));
                std::uint64_t floorBytes = 0;
                const bench::ThreeWay rt = bench::runThreeWay(
                    rounds, timed, repeat([&] { (void)bench::handlerRead(w, hPath, false); }),
                    repeat([&] { (void)bench::fairCRead(w, hPath, false); }),
                    repeat([&] { floorBytes = bench::floorRead(hPath); }));
                if (floorBytes != bytes)
                    bench::fail("the floor read another number of bytes");
                row("READ", length, padded, count, rt, bytesPerRecord);
            }
        }
    }
    for (const auto &s : skipped)
        std::printf("left out (file over --max-mib): %s\n", s.c_str());
    return 0;
}
