/*
 * bench_cobol: the WRITE and READ workloads as GnuCOBOL programs
 * (ORGANIZATION LINE SEQUENTIAL, built with cobc -x -O2) against the same
 * workloads through the host API and our handler. The COBOL programs are
 * timed as whole processes; their start-up is timed separately and shown.
 * Our side builds each record in the record area as the COBOL program's
 * MOVEs do, then WRITEs it.
 *
 *   bench_cobol [--records N] [--rounds R] [--write-exe P] [--read-exe P]
 * Exit status: 0 both targets met, 1 a target missed, 2 the run itself failed.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/handler_side.h"

extern char **environ;

namespace {

std::string argOr(int argc, char **argv, const char *name, const char *fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

/* Runs the program to its end with its standard output kept in a file. */
void runProgram(const std::vector<std::string> &args, const std::string &outputFile)
{
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        bench::fail("cannot start " + args[0] + ": " + std::strerror(rc));
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        bench::fail(args[0] + " did not end normally");
}

std::string fileText(const std::string &path)
{
    auto bytes = bench::readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

/* Our file with each CR LF turned into LF must be GnuCOBOL's file. */
void expectSameRecords(const std::string &ours, const std::string &theirs)
{
    auto a = bench::readWholeFile(ours);
    std::vector<unsigned char> lf;
    lf.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == '\r' && i + 1 < a.size() && a[i + 1] == '\n'))
            lf.push_back(a[i]);
    if (lf != bench::readWholeFile(theirs))
        bench::fail("our records (line ends aside) differ from GnuCOBOL's");
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t count = bench::recordCount(argc, argv);
    const int rounds = bench::roundCount(argc, argv, 5);
    const std::string writeExe = argOr(argc, argv, "--write-exe", RTQ_COBOL_WRITE_EXE);
    const std::string readExe = argOr(argc, argv, "--read-exe", RTQ_COBOL_READ_EXE);
    const std::string n = std::to_string(count);

    bench::ScratchDir scratch;
    const std::string cobFile = scratch.path("gnucobol.dat");
    const std::string ourFile = scratch.path("handler.dat");
    const std::string out = scratch.path("stdout.txt");

    // Untimed: both sides once, then the check that they made the same
    // records and read back the same number of them.
    runProgram({writeExe, cobFile, n}, out);
    bench::handlerWriteGenerated(ourFile, count);
    expectSameRecords(ourFile, cobFile);
    runProgram({readExe, ourFile}, out);
    char expected[64];
    std::snprintf(expected, sizeof expected, "records %020zu last-key %09zu", count, count);
    if (fileText(out).rfind(expected, 0) != 0)
        bench::fail("GnuCOBOL's reader saw: " + fileText(out) + " (expected " + expected + ")");
    if (bench::handlerReadAll(ourFile, bench::kRecordLength, false).records != count)
        bench::fail("our reader saw another number of records");

    const std::string emptyFile = scratch.path("empty.dat");
    std::vector<double> startup;
    for (int r = 0; r < rounds; ++r)
        startup.push_back(bench::timeOnce([&] { runProgram({writeExe, emptyFile, "0"}, out); }));

    auto writes = bench::alternate(
        rounds, [&] { runProgram({writeExe, cobFile, n}, out); },
        [&] { bench::handlerWriteGenerated(ourFile, count); });
    // Both read the file our handler wrote (CR LF): GnuCOBOL drops the CR.
    auto reads = bench::alternate(
        rounds, [&] { runProgram({readExe, ourFile}, out); },
        [&] { (void)bench::handlerReadAll(ourFile, bench::kRecordLength, false); });

    std::printf("GnuCOBOL (%s) vs our handler, %zu records of %zu bytes, %d rounds\n",
                "cobc -x -O2, LINE SEQUENTIAL", count, bench::kRecordLength, rounds);
    std::printf("  note: GnuCOBOL ends each line with LF only, we with CR LF (one byte more a record);\n"
                "        apart from that the written files were checked to be the same.\n");
    std::printf("  GnuCOBOL process start-up and OPEN/CLOSE alone: median %.4f s (included below)\n",
                bench::median(startup));
    const bool w = bench::reportPaired("WRITE vs GnuCOBOL", "GnuCOBOL WRITE (whole process)",
                                       "handler WRITE (host API)", writes, count, 1.0, "GnuCOBOL's time");
    const bool r = bench::reportPaired("READ vs GnuCOBOL", "GnuCOBOL READ (whole process)",
                                       "handler READ (host API)", reads, count, 1.0, "GnuCOBOL's time");
    const double start = bench::median(startup);
    std::vector<double> writeRest, readRest;
    for (double t : writes.a)
        writeRest.push_back(t - start);
    for (double t : reads.a)
        readRest.push_back(t - start);
    std::printf("  %-34s WRITE %s, READ %s\n", "same, median start-up subtracted",
                bench::ratioRange(bench::pairedRatio(writes.b, writeRest)).c_str(),
                bench::ratioRange(bench::pairedRatio(reads.b, readRest)).c_str());
    return w && r ? 0 : 1;
}
