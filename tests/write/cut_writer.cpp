/*
 * A writer program on the replacement host run-time, for the tests that
 * end it part-way: it writes records to FILE without end, and says on its
 * standard output how many it has written, every 64 records, so that the
 * test can send its signal while it writes. With "exit" it ends by exit()
 * from a handler of SIGTERM and SIGHUP, as a COBOL run-time's handler does,
 * so every at-exit close runs (its File is static for that); otherwise the
 * signal's own action ends it.
 *
 * With "cycle" it ends by exit() from its handler too, but opens, writes
 * and closes FILE over and over, each cycle a record and then its count on
 * standard output, so that the signal lands inside OPEN and CLOSE.
 *
 *   rtq_cut_writer FILE exit|plain|cycle
 */
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "rtqrlib/rtq_host.h"

// exit() from a signal handler is not safe, and is here on purpose: it is
// the ending this writer stands for. ThreadSanitizer would stop on it.
extern "C" const char *__tsan_default_options()
{
    return "report_signal_unsafe=0";
}

namespace {
void endByExit(int)
{
    std::exit(3);
}

// Records of many lengths, so that buffers end at every place in them.
// Made without the heap: exit() from the handler frees memory, and a signal
// that lands inside the allocator would leave the exit waiting on its lock.
std::string_view recordAt(unsigned long i, char (&buffer)[80])
{
    const int head = std::snprintf(buffer, sizeof buffer, "R%07lu-", i);
    const std::size_t length = static_cast<std::size_t>(head) + i % 53;
    std::memset(buffer + head, 'a' + static_cast<int>(i % 26), i % 53);
    return std::string_view(buffer, length);
}
bool say(unsigned long count)
{
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lu\n", count);
    return write(STDOUT_FILENO, line, static_cast<size_t>(n)) == n;
}

int openAndCloseForEver(rtq::File &file, char (&record)[80])
{
    for (unsigned long i = 0;; ++i) {
        if (file.open(i % 2 ? rtq::OpenMode::Extend : rtq::OpenMode::Output) != 0 ||
            file.write(recordAt(i, record)) != 0 || file.close() != 0 || !say(i + 1))
            return 1;
    }
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const bool cycle = std::strcmp(argv[2], "cycle") == 0;
    if (cycle || std::strcmp(argv[2], "exit") == 0) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = endByExit;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }
    rtq::FileSpec spec;
    spec.name = argv[1];
    spec.maxRecordLength = 80;
    static rtq::File file(spec, &rtq::Handler::load(RTQ_HANDLER_SO));
    static char record[80];
    if (cycle)
        return openAndCloseForEver(file, record);
    if (file.open(rtq::OpenMode::Output) != 0)
        return 1;
    for (unsigned long i = 0; i < 50000000; ++i) {
        if (file.write(recordAt(i, record)) != 0)
            return 1;
        if (i % 64 == 63 && !say(i + 1))
            return 1;
    }
    return 0;
}
