/*
 * The second program of the sharing tests: opens a file through the loaded
 * handler, as a program of its own would, and holds it until told to go.
 *
 *   share_peer MODE PATH [RECORD...]      MODE: input, output or extend
 *
 * Prints "open NN" after the OPEN; when it succeeded and the mode writes,
 * WRITEs the records and prints "write NN" (the last status); then waits
 * for a line on standard input, CLOSEs (only a file it opened) and prints
 * "close NN".
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "test_host.h"

using namespace testhost;

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    uint16_t mode = 0;
    if (std::strcmp(argv[1], "input") == 0)
        mode = RTQ_MODE_INPUT;
    else if (std::strcmp(argv[1], "output") == 0)
        mode = RTQ_MODE_OUTPUT;
    else if (std::strcmp(argv[1], "extend") == 0)
        mode = RTQ_MODE_EXTEND;
    else
        return 2;

    FileRecords file(argv[2], 80);
    file.init();
    file.open(mode);
    const int opened = file.fcb.statusCode;
    std::printf("open %02d\n", opened);
    std::fflush(stdout);
    if (opened == 0 && mode != RTQ_MODE_INPUT) {
        int last = 0;
        for (int i = 3; i < argc; ++i) {
            file.write(argv[i]);
            last = file.fcb.statusCode;
        }
        std::printf("write %02d\n", last);
        std::fflush(stdout);
    }
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        return 3;
    int closed = -1;
    if (opened < 10) {
        file.close();
        closed = file.fcb.statusCode;
    }
    std::printf("close %02d\n", closed);
    std::fflush(stdout);
    return 0;
}
