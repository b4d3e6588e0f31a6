/*
 * rtqls_sides: the programs bench_rtqls times against `rtqls read` and
 * `rtqls write`, each a whole process like the tool:
 *
 *   read-c FILE LENGTH    fopen(FILE, "r") with the C library's own input
 *                         buffer (st_blksize, 4096 B here); fgets into a
 *                         LENGTH + 3 byte array; the CR LF dropped; fwrite of
 *                         the record, then fwrite of "\n", to stdout, fully
 *                         buffered in 64 KiB (setvbuf), the tool's own size.
 *   write-c FILE LENGTH   stdin fully buffered in 64 KiB (setvbuf), getline;
 *                         the LF dropped and trailing spaces trimmed as the
 *                         handler trims them; then the handler's very write
 *                         calls: open(O_WRONLY|O_CREAT|O_TRUNC), every
 *                         4096 handed-over bytes (a line end counting one)
 *                         written at once as stored (LF as CR LF), the rest
 *                         at the end.
 *   floor-read FILE       FILE read in 4096-byte pieces, written to stdout
 *                         as they are in 64 KiB writes: no per-record work.
 *   floor-write FILE      stdin read in 64 KiB pieces, written to FILE in
 *                         4096-byte pieces as they are.
 * A floor moves the input's bytes unchanged, so one byte a record more
 * (read) or fewer (write) than the tool's output: a CR.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/sides.h"

namespace {

[[noreturn]] void die(const char *what)
{
    std::perror(what);
    std::exit(2);
}

void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            die("write");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

int readC(const char *path, std::size_t length)
{
    std::FILE *in = std::fopen(path, "r");
    if (in == nullptr)
        die(path);
    static char out[65536];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);
    std::vector<char> line(length + 3);
    while (std::fgets(line.data(), static_cast<int>(line.size()), in) != nullptr) {
        std::size_t n = std::strlen(line.data());
        if (n > 0 && line[n - 1] == '\n')
            --n;
        if (n > 0 && line[n - 1] == '\r')
            --n;
        if (std::fwrite(line.data(), 1, n, stdout) != n || std::fwrite("\n", 1, 1, stdout) != 1)
            die("fwrite");
    }
    if (std::ferror(in) || std::fflush(stdout) != 0)
        die("read-c");
    return 0;
}

/* The handler's write-out: 4096 handed-over bytes, stored with LF as CR LF. */
struct HandlerWrites {
    explicit HandlerWrites(int file) : fd(file) {}
    int fd;
    char stored[8192];
    std::size_t len = 0, raw = 0;

    void flush()
    {
        writeAll(fd, stored, len);
        len = raw = 0;
    }
    void put(const char *data, std::size_t n)
    {
        while (n > 0) {
            const std::size_t take = n < 4096 - raw ? n : 4096 - raw;
            std::memcpy(stored + len, data, take);
            len += take;
            raw += take;
            data += take;
            n -= take;
            if (raw == 4096)
                flush();
        }
    }
    void lineEnd()
    {
        stored[len++] = '\r';
        stored[len++] = '\n';
        if (++raw == 4096)
            flush();
    }
};

int writeC(const char *path, std::size_t length)
{
    static char in[65536];
    std::setvbuf(stdin, in, _IOFBF, sizeof in);
    HandlerWrites out(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.fd < 0)
        die(path);
    char *line = nullptr;
    std::size_t capacity = 0;
    ssize_t got;
    bool first = true;
    while ((got = getline(&line, &capacity, stdin)) >= 0) {
        std::size_t n = static_cast<std::size_t>(got);
        if (n > 0 && line[n - 1] == '\n')
            --n;
        if (n > length)
            die("line longer than the record");
        // The line end of a record is handed over with the next one.
        if (!first)
            out.lineEnd();
        first = false;
        out.put(line, bench::trimRecord(line, n));
    }
    if (!first)
        out.lineEnd();
    out.flush();
    std::free(line);
    if (std::ferror(stdin) || ::close(out.fd) != 0)
        die("write-c");
    return 0;
}

/* The file in 4096-byte reads, the bytes to stdout in 64 KiB writes. */
int floorRead(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        die(path);
    static char buffer[65536];
    std::size_t held = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer + held, 4096)) > 0) {
        held += static_cast<std::size_t>(n);
        if (held + 4096 > sizeof buffer) {
            writeAll(1, buffer, held);
            held = 0;
        }
    }
    if (n < 0)
        die("read");
    writeAll(1, buffer, held);
    return 0;
}

/* stdin in 64 KiB reads, the bytes to the file in 4096-byte writes. */
int floorWrite(const char *path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        die(path);
    static char buffer[65536];
    ssize_t n;
    while ((n = ::read(0, buffer, sizeof buffer)) > 0)
        for (ssize_t at = 0; at < n; at += 4096)
            writeAll(fd, buffer + at, static_cast<std::size_t>(n - at < 4096 ? n - at : 4096));
    if (n < 0 || ::close(fd) != 0)
        die("floor-write");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "read-c") == 0)
        return readC(argv[2], std::strtoul(argv[3], nullptr, 10));
    if (argc >= 4 && std::strcmp(argv[1], "write-c") == 0)
        return writeC(argv[2], std::strtoul(argv[3], nullptr, 10));
    if (argc >= 3 && std::strcmp(argv[1], "floor-read") == 0)
        return floorRead(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "floor-write") == 0)
        return floorWrite(argv[2]);
    std::fprintf(stderr, "usage: rtqls_sides read-c|write-c FILE LENGTH | floor-read|floor-write FILE\n");
    return 2;
}
