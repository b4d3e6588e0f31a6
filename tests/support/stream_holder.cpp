/*
 * The tests' second process on the stream layer.
 *   rtq_stream_holder hold MODE PATH [HEX]   opens PATH in MODE, appends the
 *       bytes given in hex and writes them out, says "ready" (or "failed N"
 *       with the layer's error number) on standard output, holds the file
 *       until standard input ends, then closes it.
 *   rtq_stream_holder leave PATH TEXT        opens PATH "w", hands TEXT to
 *       the stream and ends normally without closing it.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "stream/ls_stream.h"

namespace {

int hold(const char *mode, const char *path, const char *hexBytes)
{
    LsStream *stream = lsOpen(path, mode);
    if (stream == nullptr) {
        printf("failed %d\n", lsErrno());
        fflush(stdout);
        return 1;
    }
    if (hexBytes != nullptr) {
        std::string bytes;
        for (const char *p = hexBytes; p[0] && p[1]; p += 2) {
            const char pair[3] = {p[0], p[1], 0};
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

int leave(const char *path, const char *text)
{
    LsStream *s = lsOpen(path, "w");
    if (s == nullptr)
        return 2;
    const size_t n = strlen(text);
    return lsWrite(text, 1, n, s) == n ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "hold") == 0)
        return hold(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (argc == 4 && strcmp(argv[1], "leave") == 0)
        return leave(argv[2], argv[3]);
    fprintf(stderr, "usage: %s hold MODE PATH [HEX] | leave PATH TEXT\n", argv[0]);
    return 64;
}
