/*
 * bench_memory: a file whose single line is 256 MiB long, read through the
 * handler with maxRecordLength 80, i.e. in millions of READs of 81-byte
 * pieces. The process's peak resident memory during the reads must stay
 * within 2 MiB of its resident memory just before the OPEN: the handler and
 * its stream may not hold the line, only a fixed buffer.
 *
 *   bench_memory [--mib N]
 * Exit status: 0 within the limit, 1 over it, 2 the run itself failed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "bench/handler_side.h"

namespace {

/* The line, written a small block at a time so the writer's memory stays flat. */
void writeLongLine(const std::string &path, std::size_t bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        bench::fail("cannot create " + path);
    char block[4096];
    for (std::size_t i = 0; i < sizeof block; ++i)
        block[i] = static_cast<char>('A' + i % 26);
    std::size_t left = bytes;
    while (left > 0) {
        std::size_t n = left < sizeof block ? left : sizeof block;
        if (::write(fd, block, n) != static_cast<ssize_t>(n))
            bench::fail("cannot write " + path);
        left -= n;
    }
    if (::write(fd, "\r\n", 2) != 2 || ::close(fd) != 0)
        bench::fail("cannot write " + path);
}

} // namespace

int main(int argc, char **argv)
{
    long mib = 256;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--mib") == 0)
            mib = std::strtol(argv[i + 1], nullptr, 10);
    if (mib <= 0)
        bench::fail("--mib must be positive");
    const std::size_t lineBytes = static_cast<std::size_t>(mib) << 20;
    constexpr long kLimitKiB = 2048;

    bench::ScratchDir scratch;
    const std::string path = scratch.path("longline.dat");
    writeLongLine(path, lineBytes);

    const bench::MemoryFigures m = bench::handlerReadMeasuringMemory(path, bench::kRecordLength);
    const std::uint64_t pieces = (lineBytes + bench::kRecordLength) / (bench::kRecordLength + 1);
    if (m.bytes != lineBytes)
        bench::fail("the READs delivered " + std::to_string(m.bytes) + " bytes of a " +
                    std::to_string(lineBytes) + "-byte line");

    const long grown = m.peakKiB - m.beforeOpenKiB;
    std::printf("MEMORY one line of %ld MiB, maxRecordLength %zu: %llu READs (>= %llu pieces of %zu bytes)\n",
                mib, bench::kRecordLength, static_cast<unsigned long long>(m.reads),
                static_cast<unsigned long long>(pieces), bench::kRecordLength + 1);
    std::printf("  resident before OPEN %8ld KiB\n", m.beforeOpenKiB);
    std::printf("  peak during the READs %7ld KiB (%s)\n", m.peakKiB,
                m.peakWasReset ? "VmHWM, reset to VmRSS just before OPEN" : "VmHWM since start");
    const bool met = grown <= kLimitKiB;
    std::printf("  growth %ld KiB = %.2f MiB (target <= 2 MiB: %s)\n", grown, grown / 1024.0,
                met ? "met" : "MISSED");
    char figure[96];
    std::snprintf(figure, sizeof figure, "+%.2f MiB peak resident over %ld MiB line", grown / 1024.0, mib);
    bench::printSummary("MEMORY over-long line", figure, "<= 2 MiB", met);
    return met ? 0 : 1;
}
