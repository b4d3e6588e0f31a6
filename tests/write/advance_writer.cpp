/*
 * A second process for the mode switch tests: a COBOL-like program on the
 * replacement host run-time that opens one file and writes numbered records,
 * each AFTER ADVANCING a given number of lines, when told to.
 *
 *   rtq_advance_writer FILE LINES [output|extend]
 *
 * Says "open NN" after the OPEN (and ends there when it failed). Then each
 * line "w COUNT" on standard input writes the next COUNT records (the
 * record "record 000000" and on) and answers "wrote K NN": K records
 * written, NN the status of the last WRITE; it stops at the first failure.
 * At the end of its input it closes the file and says "close NN".
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "rtqrlib/rtq_host.h"

namespace {

std::string recordNumber(unsigned long n)
{
    char text[32];
    snprintf(text, sizeof text, "record %06lu", n);
    return text;
}

void say(const char *what, unsigned long count, int status, bool withCount)
{
    if (withCount)
        printf("%s %lu %02d\n", what, count, status);
    else
        printf("%s %02d\n", what, status);
    fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s FILE LINES [output|extend]\n", argv[0]);
        return 2;
    }
    const unsigned long lines = strtoul(argv[2], nullptr, 10);
    const bool extend = argc > 3 && strcmp(argv[3], "extend") == 0;

    rtq::FileSpec spec;
    spec.name = argv[1];
    spec.maxRecordLength = 32;
    rtq::File file(spec, &rtq::Handler::load(RTQ_HANDLER_SO));
    const int opened = file.open(extend ? rtq::OpenMode::Extend : rtq::OpenMode::Output);
    say("open", 0, opened, false);
    if (opened >= 10)
        return 1;

    unsigned long next = 0;
    char command[64];
    while (fgets(command, sizeof command, stdin) != nullptr) {
        if (command[0] != 'w')
            continue;
        const unsigned long count = strtoul(command + 1, nullptr, 10);
        unsigned long written = 0;
        int status = 0;
        while (written < count) {
            status = file.writeAfterLines(recordNumber(next), static_cast<uint32_t>(lines));
            if (status >= 10)
                break;
            ++next;
            ++written;
        }
        say("wrote", written, status, true);
    }
    say("close", 0, file.close(), false);
    return 0;
}
