/*
 * bench_rtqls: `rtqls write` and `rtqls read` as whole processes against
 * the fair C programs and the floor of rtqls_sides (which says exactly how
 * each reads and writes), on tmpfs and on a disk, for 80-byte and 1 KiB
 * records. Every run gets fresh files made untimed before it (the input of
 * a read is a fresh copy of the file), the disk synced first; the three
 * sides run in rotating order each round, and each ratio is the median of
 * its per-round ratios, of the time that passed (the goal's measure) and,
 * beside it, of the processor time the process used (user and system),
 * which another load on the machine disturbs less. The tool's files and
 * output are first checked to be byte for byte the C programs'.
 *
 *   bench_rtqls [--rounds R] [--records80 N] [--records1k N]
 * Environment: RTQ_BENCH_TMPFS (default /dev/shm), RTQ_BENCH_DISK (default
 * /var/tmp): the directories the two places' files go to; RTQ_BENCH_RTQLS:
 * another rtqls to time (another build of it, for a before and after).
 * Exit status: 0 every target met, 1 a target missed, 2 the run failed.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"

extern char **environ;

namespace {

long argValue(int argc, char **argv, const char *name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}

struct Took {
    double wall = 0;  // seconds that passed
    double cpu = 0;   // seconds of processor time, user and system
};

/* Runs the program to its end, stdin and stdout from and to the files
 * named (empty: /dev/null); the time it took. */
Took run(const std::vector<std::string> &args, const std::string &in, const std::string &out)
{
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        bench::fail("cannot start " + args[0] + ": " + std::strerror(rc));
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        bench::fail(args[0] + " " + args[1] + " did not end normally");
    Took took;
    took.wall = bench::secondsSince(start);
    for (const timeval &t : {usage.ru_utime, usage.ru_stime})
        took.cpu += double(t.tv_sec) + double(t.tv_usec) / 1e6;
    return took;
}

/* `count` lines of exactly `length` bytes (no trailing space), 64 cycled. */
void makeInput(const std::string &path, std::size_t length, std::size_t count)
{
    std::string text;
    for (std::size_t k = 0; k < 64; ++k) {
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(i % 9 == 8 ? ' ' : 'A' + (i + k) % 58);
        text.back() = '.';
        text += '\n';
    }
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        bench::fail("cannot make " + path);
    for (std::size_t done = 0; done < count; done += 64)
        std::fwrite(text.data(), 1, (count - done < 64 ? count - done : 64) * (length + 1), f);
    if (std::fclose(f) != 0)
        bench::fail("cannot write " + path);
}

void copyFile(const std::string &from, const std::string &to)
{
    run({"/bin/cp", from, to}, "", "");
}

struct Cell {
    const char *place;
    std::string dir;
    std::size_t length;
    std::size_t count;
};

/* Three sides, rotated, each run after its untimed set-up. times[side].
 * Round -1 is a warm-up, run and not kept: the first run of each side finds
 * cold caches and would skew its first pair. */
std::vector<std::vector<Took>> rounds3(int rounds, const std::vector<std::vector<std::string>> &commands,
                                         const std::string &dir, bool freshInput, const std::string &input)
{
    std::vector<std::vector<Took>> times(commands.size());
    int n = 0;
    for (int r = -1; r < rounds; ++r) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const std::size_t side = (k + static_cast<std::size_t>(r < 0 ? 0 : r)) % commands.size();
            const std::string fresh = dir + "/run" + std::to_string(n++);
            const std::string source = freshInput ? fresh + ".in" : input;
            if (freshInput)
                copyFile(input, source);
            ::sync();
            std::vector<std::string> args = commands[side];
            for (auto &a : args)
                if (a == "@FILE")
                    a = freshInput ? source : fresh;
            const Took took = run(args, freshInput ? "" : input, freshInput ? fresh : "");
            if (r >= 0)
                times[side].push_back(took);
            std::remove(fresh.c_str());
            if (freshInput)
                std::remove(source.c_str());
        }
    }
    return times;
}

std::vector<double> of(const std::vector<Took> &t, bool cpu)
{
    std::vector<double> v;
    for (const Took &x : t)
        v.push_back(cpu ? x.cpu : x.wall);
    return v;
}

bool report(const char *verb, const Cell &c, const std::vector<std::vector<Took>> &t, double target)
{
    bench::RatioStats vsC, vsFloor, cFloor;
    bool met = true;
    for (bool cpu : {false, true}) {
        const auto tool = of(t[0], cpu), clib = of(t[1], cpu), floor = of(t[2], cpu);
        vsC = bench::pairedRatio(tool, clib);
        vsFloor = bench::pairedRatio(tool, floor);
        cFloor = bench::pairedRatio(clib, floor);
        const double ns = 1e9 / double(c.count);
        std::printf("  %-5s %-5s %5zu B %-4s rtqls %7.1f  C %7.1f  floor %6.1f ns/rec | rtqls/C %s  "
                    "rtqls/floor %s  C/floor %s\n",
                    verb, c.place, c.length, cpu ? "cpu" : "wall", bench::median(tool) * ns,
                    bench::median(clib) * ns, bench::median(floor) * ns, bench::ratioRange(vsC).c_str(),
                    bench::ratioRange(vsFloor).c_str(), bench::ratioRange(cFloor).c_str());
        if (cpu)
            break;
        // The goal is judged on the time that passed.
        met = vsC.median <= target;
        char name[64], figure[96], goal[16];
        std::snprintf(name, sizeof name, "rtqls %s, %s, %zu B", verb, c.place, c.length);
        std::snprintf(figure, sizeof figure, "%.3f x C (floor: rtqls %.2f x, C %.2f x)", vsC.median,
                      vsFloor.median, cFloor.median);
        std::snprintf(goal, sizeof goal, "<= %.2f x", target);
        bench::printSummary(name, figure, goal, met);
    }
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = bench::roundCount(argc, argv, 7);
    const std::size_t count80 = static_cast<std::size_t>(argValue(argc, argv, "--records80", 1200000));
    const std::size_t count1k = static_cast<std::size_t>(argValue(argc, argv, "--records1k", 100000));
    const char *tmpfs = std::getenv("RTQ_BENCH_TMPFS");
    const char *disk = std::getenv("RTQ_BENCH_DISK");
    const char *otherTool = std::getenv("RTQ_BENCH_RTQLS");
    const std::string rtqls = otherTool && *otherTool ? otherTool : RTQ_RTQLS_EXE, sides = RTQ_SIDES_EXE;

    bool allMet = true;
    std::printf("rtqls write and read against fair C, whole processes, %d rounds\n", rounds);
    for (const char *place : {"tmpfs", "disk"}) {
        const char *base = std::strcmp(place, "tmpfs") == 0 ? (tmpfs ? tmpfs : "/dev/shm") : (disk ? disk : "/var/tmp");
        setenv("TMPDIR", base, 1);
        bench::ScratchDir scratch;
        for (std::size_t length : {std::size_t(80), std::size_t(1024)}) {
            const Cell c{place, scratch.dir(), length, length == 80 ? count80 : count1k};
            const std::string len = std::to_string(length);
            const std::string input = scratch.path("input.txt"), data = scratch.path("data.dat");
            makeInput(input, length, c.count);
            // The tool's file and output must be the C programs'.
            run({rtqls, "write", "--record-length", len, data}, input, "");
            const std::string cData = scratch.path("c.dat");
            run({sides, "write-c", cData, len}, input, "");
            if (!bench::compareFiles(data, cData).empty())
                bench::fail("rtqls write and write-c made different files: " + bench::compareFiles(data, cData));
            const std::string o1 = scratch.path("o1"), o2 = scratch.path("o2");
            run({rtqls, "read", "--record-length", len, data}, "", o1);
            run({sides, "read-c", data, len}, "", o2);
            if (!bench::compareFiles(o1, o2).empty() || !bench::compareFiles(o1, input).empty())
                bench::fail("rtqls read and read-c printed different lines");
            for (const std::string &f : {cData, o1, o2})
                std::remove(f.c_str());

            const double target = length == 80 ? 0.90 : 1.0;
            auto w = rounds3(rounds,
                             {{rtqls, "write", "--record-length", len, "@FILE"},
                              {sides, "write-c", "@FILE", len},
                              {sides, "floor-write", "@FILE"}},
                             scratch.dir(), false, input);
            allMet = report("write", c, w, target) && allMet;
            auto r = rounds3(rounds,
                             {{rtqls, "read", "--record-length", len, "@FILE"},
                              {sides, "read-c", "@FILE", len},
                              {sides, "floor-read", "@FILE"}},
                             scratch.dir(), true, data);
            allMet = report("read", c, r, target) && allMet;
            std::remove(input.c_str());
            std::remove(data.c_str());
        }
    }
    return allMet ? 0 : 1;
}
