/*
 * bench_read: READ until AT END, through the host API and the loaded
 * handler, of a file of 80-byte-record lines ended by CR LF (1,000,000 by
 * default), beside the fair C loop (fgets, the line end dropped, the
 * library's memset padding to 80 bytes) and the floor (the file read in
 * 4096-byte pieces, nothing done per record); see sides.cpp for why the C
 * loop is fair. The handler and the C loop must see the same records, the
 * floor the same number of bytes. Sides rotate each round; ratios are
 * medians of the per-round ratios, with their range.
 *
 *   bench_read [--records N] [--rounds R] [--only handler|clib|floor] [--length L [--padded]]
 * --length runs the sweep's records of L bytes (bench_sweep) instead.
 * Exit status: 0 targets met, 1 a target missed, 2 the run itself failed.
 */
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/sides.h"

int main(int argc, char **argv)
{
    const std::size_t count = bench::recordCount(argc, argv);
    const int rounds = bench::roundCount(argc, argv, 9);
    const bench::Workload w = bench::workloadFromArgs(argc, argv, count);
    bench::ScratchDir scratch;
    const std::string path = scratch.path("input.dat");
    bench::fairCWrite(w, path);
    const std::uint64_t size = bench::fileSize(path);

    bench::ReadTally hLast, cLast;
    std::uint64_t floorBytes = 0;
    std::function<void()> handler = [&] { hLast = bench::handlerRead(w, path, false); };
    std::function<void()> clib = [&] { cLast = bench::fairCRead(w, path, false); };
    std::function<void()> floor = [&] { floorBytes = bench::floorRead(path); };

    if (const char *only = bench::onlySide(argc, argv)) {
        const std::string side = only;
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r)
            times.push_back(bench::timeOnce(side == "handler" ? handler : side == "clib" ? clib : floor));
        bench::printSide(only, times, count);
        return 0;
    }

    // Untimed: every byte of every record, on both record-reading sides.
    const auto hFull = bench::handlerRead(w, path, true);
    const auto cFull = bench::fairCRead(w, path, true);
    bench::expectSameRecords("READ", hFull, cFull, true);
    if (hFull.records != count)
        bench::fail("read " + std::to_string(hFull.records) + " records, wrote " + std::to_string(count));

    const bench::ThreeWay t = bench::runThreeWay(rounds, count, handler, clib, floor);
    bench::expectSameRecords("READ", hLast, cLast, false);
    if (floorBytes != size)
        bench::fail("the floor read " + std::to_string(floorBytes) + " bytes of " + std::to_string(size));

    std::printf("READ %zu records of %zu bytes, %d rounds (same records on both sides, %llu bytes)\n", count,
                w.length, rounds, static_cast<unsigned long long>(size));
    const bool met = bench::reportThreeWay("READ 1e6 x 80 B", "fair C (fgets, memset pad)", t, size, 1.30,
                                           1 / 1.2);
    return met ? 0 : 1;
}
