/*
 * The tests' second process on the stream layer.
 *   rtq_stream_holder hold MODE PATH [HEX]   opens PATH in MODE, appends the
 *       bytes given in hex and writes them out, says "ready" (or "failed N"
 *       with the layer's error number) on standard output, holds the file
 *       until standard input ends, then closes it.
 *   rtq_stream_holder leave PATH TEXT        opens PATH "w", hands TEXT to
 *       the stream and ends normally without closing it.
 *   rtq_stream_holder end HOW PATH COUNT     opens PATH "w", hands over
 *       COUNT records (see record()) and calls exit() part-way, as a signal
 *       handler of a run-time does, at the point HOW names:
 *         cut-record     inside the next record, handed over a call at a
 *                        time as the handler does, its line end and half
 *                        of it given
 *         cut-write-out  inside the first write-out, once the write has
 *                        taken half its bytes
 *         in-close       inside the close, once the handle is closed; each
 *                        close of a handle says "closed" on standard output
 *         holding-lock   with the registry's lock held by this thread
 *       A hang is ended by SIGALRM after 30 seconds.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "stream/ls_fast.h"
#include "stream/ls_platform.h"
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

// Record i: its number and a tail of a length that varies with it.
std::string record(unsigned long i)
{
    char head[24];
    snprintf(head, sizeof head, "R%05lu-", i);
    return head + std::string(i % 37, static_cast<char>('a' + i % 26));
}

intptr_t halfThenExit(intptr_t h, const void *data, size_t size)
{
    static bool struck = false;
    if (struck)
        return lsPlatformDefault.write(h, data, size);
    struck = true;
    (void)lsPlatformDefault.write(h, data, size / 2);
    exit(0);
}

int closeThenExit(intptr_t h)
{
    static bool struck = false;
    const int closed = lsPlatformDefault.close(h);
    if (write(1, "closed\n", 7) != 7)
        _exit(5);
    if (!struck) {
        struck = true;
        exit(0);
    }
    return closed;
}

// Hands record i over a call at a time: the line end owed by the record
// before it, then the record.
void handOver(LsStream *s, unsigned long i, size_t part)
{
    const std::string r = record(i);
    lsBeginRecord(s);
    if (i > 0)
        (void)lsWrite("\n", 1, 1, s);
    (void)lsWrite(r.data(), 1, part < r.size() ? part : r.size(), s);
}

int endPartWay(const char *how, const char *path, unsigned long count)
{
    alarm(30);
    LsStream *s = lsOpen(path, "w");
    if (s == nullptr)
        return 2;
    if (strcmp(how, "cut-write-out") == 0)
        lsPlatform.write = halfThenExit;
    else if (strcmp(how, "in-close") == 0)
        lsPlatform.close = closeThenExit;
    for (unsigned long i = 0; i < count; ++i) {
        handOver(s, i, ~size_t(0));
        lsEndRecord(s);
    }
    if (strcmp(how, "cut-record") == 0) {
        handOver(s, count, record(count).size() / 2);
        exit(0);
    }
    if (strcmp(how, "holding-lock") == 0) {
        (void)lsPlatformLockRegistry();
        exit(0);
    }
    return lsClose(s) == 0 ? 3 : 4;
}

} // namespace

int main(int argc, char **argv)
{
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "hold") == 0)
        return hold(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (argc == 4 && strcmp(argv[1], "leave") == 0)
        return leave(argv[2], argv[3]);
    if (argc == 5 && strcmp(argv[1], "end") == 0)
        return endPartWay(argv[2], argv[3], strtoul(argv[4], nullptr, 10));
    fprintf(stderr, "usage: %s hold MODE PATH [HEX] | leave PATH TEXT | end HOW PATH COUNT\n", argv[0]);
    return 64;
}
