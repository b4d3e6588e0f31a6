/*
 * bench_write: WRITEs of 80-byte records (1,000,000 by default) through the
 * host API and the loaded handler, beside the fair C loop (fwrite with the
 * same trim, CR LF after each record) and the floor (the identical file
 * written in 4096-byte pieces, no work per record); see sides.cpp for why
 * the C loop is fair. All three files must come out byte for byte the same.
 * The sides run in rotating order each round; ratios are medians of the
 * per-round ratios, with their range.
 *
 *   bench_write [--records N] [--rounds R] [--only handler|clib|floor] [--length L [--padded]]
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
    const bench::FloorImage image = bench::floorImage(w);
    bench::ScratchDir scratch;
    const std::string hPath = scratch.path("handler.dat");
    const std::string cPath = scratch.path("clib.dat");
    const std::string fPath = scratch.path("floor.dat");
    std::function<void()> handler = [&] { bench::handlerWrite(w, hPath); };
    std::function<void()> clib = [&] { bench::fairCWrite(w, cPath); };
    std::function<void()> floor = [&] { bench::floorWrite(w, image, fPath); };

    if (const char *only = bench::onlySide(argc, argv)) {
        const std::string side = only;
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r)
            times.push_back(bench::timeOnce(side == "handler" ? handler : side == "clib" ? clib : floor));
        bench::printSide(only, times, count);
        return 0;
    }

    auto expectSame = [&] {
        for (const std::string *other : {&cPath, &fPath}) {
            const std::string diff = bench::compareFiles(hPath, *other);
            if (!diff.empty())
                bench::fail("the handler's file differs from " + *other + ": " + diff);
        }
    };
    // One untimed run of each warms the page cache and the loader, and
    // proves all three write exactly the same bytes.
    handler();
    clib();
    floor();
    expectSame();

    const bench::ThreeWay t = bench::runThreeWay(rounds, count, handler, clib, floor);
    expectSame();

    std::printf("WRITE %zu records of %zu bytes, %d rounds (files byte-identical, %llu bytes)\n", count,
                w.length, rounds, static_cast<unsigned long long>(w.fileBytes()));
    const bool met = bench::reportThreeWay("WRITE 1e6 x 80 B", "fair C (fwrite, same trim)", t, w.fileBytes(),
                                           1.30, 1 / 1.2);
    return met ? 0 : 1;
}
