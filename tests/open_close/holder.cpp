/*
 * A second process for the sharing tests: opens a file through the stream
 * layer in the mode given, optionally appends bytes (given in hex) and writes
 * them out, says "ready" on stdout, and holds the file until its stdin ends.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "stream/ls_stream.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s r|w|a path [hex-bytes]\n", argv[0]);
        return 2;
    }
    LsStream *stream = lsOpen(argv[2], argv[1]);
    if (stream == nullptr) {
        printf("failed %d\n", lsErrno());
        fflush(stdout);
        return 1;
    }
    if (argc > 3) {
        std::string bytes;
        for (const char *p = argv[3]; p[0] && p[1]; p += 2) {
            char pair[3] = {p[0], p[1], 0};
            bytes += static_cast<char>(strtol(pair, nullptr, 16));
        }
        if (lsWrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || lsFlush(stream) != 0) {
            printf("failed to write\n");
            fflush(stdout);
            return 1;
        }
    }
    fputs("ready\n", stdout);
    fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }
    return lsClose(stream) == 0 ? 0 : 1;
}
