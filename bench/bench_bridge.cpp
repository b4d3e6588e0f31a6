/*
 * bench_bridge: one COBOL program, compiled twice by cobc -O2 (GnuCOBOL's
 * own LINE SEQUENTIAL handling, and -fcallfh=rtqfh through librtqfh and our
 * handler), timed as whole processes in the same run: 1,000,000 WRITEs of
 * 80-byte records taken from a table built once, then READs of that file
 * until AT END. Rounds alternate which side goes first; the figures are
 * medians of the per-round ratios with their spread (smallest and largest
 * round), the processor time of the same rounds, and the floor (the same
 * program with no records: process start-up, OPEN and CLOSE) beside each.
 *
 *   bench_bridge [--records N] [--rounds R]
 * Exit status: 0 both targets met, 1 a target missed, 2 the run itself failed.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"

extern char **environ;

namespace {

/* Runs one program to its end, its standard output kept in `capture`;
 * returns the processor time it took (user and system). */
double runToEnd(const std::string &exe, const std::vector<std::string> &args, const std::string &capture)
{
    std::vector<std::string> words{exe};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const int started = posix_spawn(&child, exe.c_str(), &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (started != 0)
        bench::fail(exe + " would not start: " + std::strerror(started));
    int how = 0;
    rusage used{};
    if (wait4(child, &how, 0, &used) != child || !WIFEXITED(how) || WEXITSTATUS(how) != 0)
        bench::fail(exe + " failed");
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

/*
 * The wall-clock figure decides; beside it the processor time of the same
 * rounds, which leaves out what the two sides wait for alike on a shared
 * machine (a turn on a processor, the disk).
 */
bool report(const char *verb, const bench::Sides &sides, const bench::Sides &cpu, const bench::Sides &floors,
            std::size_t records)
{
    const double floorOurs = bench::median(floors.b);
    const double floorTheirs = bench::median(floors.a);
    char label[64];
    std::snprintf(label, sizeof label, "GnuCOBOL %s", verb);
    bench::printSide(label, sides.a, records);
    std::snprintf(label, sizeof label, "bridge %s", verb);
    bench::printSide(label, sides.b, records);
    const bench::RatioStats paired = bench::pairedRatio(sides.b, sides.a);
    const double ratio = paired.median;
    const double net = (bench::median(sides.b) - floorOurs) / (bench::median(sides.a) - floorTheirs);
    const bool met = ratio < 1.0;
    std::printf("  %s: bridge / GnuCOBOL, median of paired rounds %s (target < 1: %s)\n", verb,
                bench::ratioRange(paired).c_str(), met ? "met" : "MISSED");
    std::printf("  %s: processor time (user + system), median of paired rounds %s; GnuCOBOL %.4f s, "
                "bridge %.4f s\n",
                verb, bench::ratioRange(bench::pairedRatio(cpu.b, cpu.a)).c_str(), bench::median(cpu.a),
                bench::median(cpu.b));
    std::printf("  %s: floor (no records) GnuCOBOL %.4f s, bridge %.4f s; above the floor %.3f x\n", verb,
                floorTheirs, floorOurs, net);
    char figure[160];
    std::snprintf(figure, sizeof figure, "%.3f x GnuCOBOL (%.3f x above a floor of %.3f / %.3f s)", ratio, net,
                  floorOurs, floorTheirs);
    std::snprintf(label, sizeof label, "bridge %s vs GnuCOBOL", verb);
    bench::printSummary(label, figure, "< 1 x", met);
    return met;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::size_t count = bench::recordCount(argc, argv);
    const int rounds = bench::roundCount(argc, argv, 9);
    const std::string n = std::to_string(count);
    const std::string dir = RTQ_BRIDGE_PROGRAMS;
    const std::string writeTheirs = dir + "/bridgewrite.gnucobol", writeOurs = dir + "/bridgewrite.bridge";
    const std::string readTheirs = dir + "/bridgeread.gnucobol", readOurs = dir + "/bridgeread.bridge";

    bench::ScratchDir scratch;
    const std::string theirFile = scratch.path("gnucobol.dat");
    const std::string ourFile = scratch.path("bridge.dat");
    const std::string empty = scratch.path("empty.dat");
    const std::string out = scratch.path("stdout.txt");

    // Untimed: both sides once; the same records (CR LF aside), and both
    // readers count them all in either file.
    runToEnd(writeTheirs, {theirFile, n}, out);
    runToEnd(writeOurs, {ourFile, n}, out);
    auto ours = bench::readWholeFile(ourFile);
    std::vector<unsigned char> lf;
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (!(ours[i] == '\r' && i + 1 < ours.size() && ours[i + 1] == '\n'))
            lf.push_back(ours[i]);
    if (lf != bench::readWholeFile(theirFile))
        bench::fail("the bridge's records (line ends aside) differ from GnuCOBOL's");
    char expected[64];
    // The last record is number (count - 1) % 50 + 1 of the table.
    std::snprintf(expected, sizeof expected, "records %020zu last-key %09zu\n", count,
                  count == 0 ? std::size_t(0) : (count - 1) % 50 + 1);
    for (const auto *exe : {&readTheirs, &readOurs}) {
        runToEnd(*exe, {ourFile}, out);
        auto seen = bench::readWholeFile(out);
        if (std::string(seen.begin(), seen.end()) != expected)
            bench::fail(*exe + " saw another number of records");
    }

    auto writeFloors = bench::alternate(
        rounds, [&] { runToEnd(writeTheirs, {empty, "0"}, out); }, [&] { runToEnd(writeOurs, {empty, "0"}, out); });
    auto readFloors = bench::alternate(
        rounds, [&] { runToEnd(readTheirs, {empty}, out); }, [&] { runToEnd(readOurs, {empty}, out); });
    bench::Sides writeCpu, readCpu;
    auto writes = bench::alternate(
        rounds, [&] { writeCpu.a.push_back(runToEnd(writeTheirs, {theirFile, n}, out)); },
        [&] { writeCpu.b.push_back(runToEnd(writeOurs, {ourFile, n}, out)); });
    // Both read the bridge's file (CR LF lines); GnuCOBOL drops the CR.
    auto reads = bench::alternate(
        rounds, [&] { readCpu.a.push_back(runToEnd(readTheirs, {ourFile}, out)); },
        [&] { readCpu.b.push_back(runToEnd(readOurs, {ourFile}, out)); });

    std::printf("GnuCOBOL LINE SEQUENTIAL vs the bridge, the same program (cobc -x -O2), %zu records of %zu bytes, "
                "%d rounds\n",
                count, bench::kRecordLength, rounds);
    const bool w = report("WRITE", writes, writeCpu, writeFloors, count);
    const bool r = report("READ", reads, readCpu, readFloors, count);
    return w && r ? 0 : 1;
}
