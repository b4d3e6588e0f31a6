/*
 * A program on the host API for the trace test, run with RTQ_TRACE set:
 * two threads each write a file of their own while the main thread runs
 * declaratives that end abnormally, one of them after verbs of its own on
 * another file. Usage: rtq_trace_host DIR. Exit status 0 when every
 * statement gave the status it should. Last, a forked child opens and
 * closes a file.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "rtqrlib/rtq_host.h"

namespace {

int failures = 0;

void expect(const char *what, int got, int want)
{
    if (got != want) {
        std::fprintf(stderr, "%s gave %02d, not %02d\n", what, got, want);
        ++failures;
    }
}

rtq::FileSpec spec(const std::string &name, uint32_t length)
{
    rtq::FileSpec s;
    s.name = name;
    s.maxRecordLength = length;
    return s;
}

void writeMany(const std::string &name)
{
    rtq::File file(spec(name, 80));
    expect("thread OPEN", file.open(rtq::OpenMode::Output), 0);
    for (int i = 0; i < 100; ++i)
        expect("thread WRITE", file.write("record " + std::to_string(i)), 0);
    expect("thread CLOSE", file.close(), 0);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const std::string dir = argv[1];
    std::thread one(writeMany, dir + "/t1.dat"), two(writeMany, dir + "/t2.dat");

    rtq::File side(spec(dir + "/side.dat", 5));
    rtq::File decl(spec(dir + "/decl.dat", 5));
    decl.setDeclarative([&](rtq::File &file, int) {
        if (file.status() == 44) {
            // Verbs of the declarative's own, traced after the one it serves.
            side.open(rtq::OpenMode::Output);
            side.write("S");
            side.close();
        }
        rtq::endDeclarativeAbnormally(1);
    });
    expect("OPEN OUTPUT", decl.open(rtq::OpenMode::Output), 0);
    int status = 0;
    expect("abnormal end", rtq::recoverable([&] { status = decl.write("TOOLONG"); }), 0);
    expect("WRITE too long", status, 44);
    expect("WRITE", decl.write("OK"), 0);
    expect("CLOSE", decl.close(), 0);
    // Refused by the host itself: the abnormal end leaves the verb for good.
    expect("abnormal end", rtq::recoverable([&] { decl.write("LATE"); }), 1);
    expect("OPEN INPUT", decl.open(rtq::OpenMode::Input), 0);
    expect("READ", decl.read(), 0);
    expect("CLOSE", decl.close(), 0);

    one.join();
    two.join();
    // A child of this process traces under its own numbers.
    pid_t child = fork();
    if (child == 0) {
        rtq::File file(spec(dir + "/child.dat", 5));
        _exit(file.open(rtq::OpenMode::Output) == 0 && file.close() == 0 ? 0 : 1);
    }
    int childStatus = -1;
    expect("the child", child > 0 && waitpid(child, &childStatus, 0) == child ? childStatus : -1, 0);
    return failures == 0 ? 0 : 1;
}
