/*
 * A second process for the stream tests.
 *   ls_helper hold PATH MODE   opens PATH, says "ok" or "err N" on standard
 *                              output, holds the stream until standard input
 *                              ends, then closes it.
 *   ls_helper leave PATH TEXT  opens PATH "w", hands TEXT to the stream and
 *                              ends normally without closing it.
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "stream/ls_stream.h"

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "hold") == 0) {
        LsStream *s = lsOpen(argv[2], argv[3]);
        if (s == nullptr)
            printf("err %d\n", lsErrno());
        else
            printf("ok\n");
        fflush(stdout);
        char c;
        while (read(0, &c, 1) > 0) {
        }
        return s != nullptr && lsClose(s) != 0 ? 1 : 0;
    }
    if (argc == 4 && strcmp(argv[1], "leave") == 0) {
        LsStream *s = lsOpen(argv[2], "w");
        if (s == nullptr)
            return 2;
        const size_t n = strlen(argv[3]);
        return lsWrite(argv[3], 1, n, s) == n ? 0 : 3;
    }
    fprintf(stderr, "usage: ls_helper hold PATH MODE | leave PATH TEXT\n");
    return 64;
}
