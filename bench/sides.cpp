/*
 * The handler, the fair C loop and the floor over one workload, for WRITE
 * and for READ, and the paired report of the three.
 *
 * Why the C loops are fair:
 *  - WRITE: fopen "wb", and per record what the handler does: the record
 *    copied into the program's record buffer (the host API copies it into
 *    the record area), trailing white space dropped by a trim of its own
 *    (word-wide, as plain C writes it), then one fwrite of the data and one of CR LF. Both leave the
 *    buffering to the library; stdio's buffer is the file's block size.
 *  - READ: fgets into a buffer of M + 3 (the record, CR LF, NUL), strlen,
 *    the LF and a CR before it dropped, then the library's memset pads the
 *    rest. M comes from the workload at run time, so the pad's length is
 *    never a compile-time constant that GCC would expand into an inline
 *    string store (slow for 30-byte pads); `objdump -d` of bench_read shows
 *    the call to memset.
 *  - Both tally each record with the same fingerprint as the handler side.
 * The floor moves the same bytes in 4096-byte pieces (the handler's stream
 * buffer size) with write and read, and does nothing per record.
 */
#include "bench/sides.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_support.h"
#include "rtqrlib/rtq_host.h"

namespace bench {

namespace {
constexpr std::size_t kPool = 64;
constexpr std::size_t kPiece = 4096;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isWhite(unsigned char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

rtq::FileSpec specFor(const std::string &path, std::size_t maxLength)
{
    rtq::FileSpec spec;
    spec.name = path;
    spec.maxRecordLength = static_cast<uint32_t>(maxLength);
    return spec;
}
} // namespace

std::uint64_t Workload::fileBytes() const
{
    std::uint64_t perPass = 0;
    for (std::size_t k : kept)
        perPass += k + 2;
    std::uint64_t total = perPass * (count / poolSize);
    for (std::size_t i = 0; i < count % poolSize; ++i)
        total += kept[i] + 2;
    return total;
}

FloorImage floorImage(const Workload &w)
{
    FloorImage image;
    for (std::size_t i = 0; i < w.poolSize; ++i) {
        const char *r = w.pool.data() + i * w.length;
        image.bytes.insert(image.bytes.end(), r, r + w.kept[i]);
        image.bytes.push_back('\r');
        image.bytes.push_back('\n');
    }
    image.period = image.bytes.size();
    while (image.bytes.size() < image.period + kPiece)
        image.bytes.insert(image.bytes.end(), image.bytes.begin(), image.bytes.begin() + image.period);
    return image;
}

std::size_t trimRecord(const char *record, std::size_t length)
{
    static const std::uint64_t spaces = 0x2020202020202020ull;
    while (length >= 8) {
        std::uint64_t word;
        std::memcpy(&word, record + length - 8, sizeof word);
        if (word != spaces)
            break;
        length -= 8;
    }
    while (length > 0 && isWhite(static_cast<unsigned char>(record[length - 1])))
        --length;
    return length;
}

Workload classicWorkload(std::size_t count)
{
    Workload w;
    w.length = kRecordLength;
    w.count = count;
    w.poolSize = count;
    w.pool = makeRecords(count);
    w.kept.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        w.kept[i] = recordDataLength(i + 1);
    return w;
}

Workload sweepWorkload(std::size_t length, bool padded, std::size_t count)
{
    Workload w;
    w.length = length;
    w.count = count;
    w.poolSize = count < kPool ? count : kPool;
    w.pool.assign(w.poolSize * length, ' ');
    w.kept.resize(w.poolSize);
    for (std::size_t i = 0; i < w.poolSize; ++i) {
        // Padded: data over roughly the first half, varying by record.
        std::size_t data = padded ? (length / 2 + i % (length / 4 + 1)) : length;
        if (padded && data >= length)
            data = length - 1;
        char *r = w.pool.data() + i * length;
        for (std::size_t j = 0; j < data; ++j)
            r[j] = kLetters[(i + j) % (sizeof kLetters - 1)];
        w.kept[i] = data;
        if (trimRecord(r, length) != data)
            fail("a sweep record trims to another length than planned");
    }
    return w;
}

Workload workloadFromArgs(int argc, char **argv, std::size_t count)
{
    bool padded = false;
    long length = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--padded") == 0)
            padded = true;
        else if (std::strcmp(argv[i], "--length") == 0 && i + 1 < argc)
            length = std::strtol(argv[i + 1], nullptr, 10);
    }
    if (length < 0)
        fail("the record length must be positive");
    return length > 0 ? sweepWorkload(static_cast<std::size_t>(length), padded, count) : classicWorkload(count);
}

void handlerWrite(const Workload &w, const std::string &path)
{
    rtq::File file(specFor(path, w.length));
    if (file.open(rtq::OpenMode::Output) != 0)
        fail("OPEN OUTPUT " + path);
    const char *r = w.pool.data();
    const char *end = w.poolEnd();
    for (std::size_t i = 0; i < w.count; ++i) {
        if (file.write(std::string_view(r, w.length)) != 0)
            fail("WRITE " + path);
        r += w.length;
        if (r == end)
            r = w.pool.data();
    }
    if (file.close() != 0)
        fail("CLOSE " + path);
}

void fairCWrite(const Workload &w, const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        fail("fopen " + path);
    std::vector<char> area(w.length);
    const char *r = w.pool.data();
    const char *end = w.poolEnd();
    for (std::size_t i = 0; i < w.count; ++i) {
        std::memcpy(area.data(), r, w.length);
        const std::size_t n = trimRecord(area.data(), w.length);
        if (std::fwrite(area.data(), 1, n, f) != n || std::fwrite("\r\n", 1, 2, f) != 2)
            fail("fwrite " + path);
        r += w.length;
        if (r == end)
            r = w.pool.data();
    }
    if (std::fclose(f) != 0)
        fail("fclose " + path);
}

void floorWrite(const Workload &w, const FloorImage &image, const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("open " + path);
    const std::uint64_t total = w.fileBytes();
    std::size_t at = 0;
    for (std::uint64_t done = 0; done < total;) {
        const std::size_t piece = total - done < kPiece ? static_cast<std::size_t>(total - done) : kPiece;
        if (::write(fd, image.bytes.data() + at, piece) != static_cast<ssize_t>(piece))
            fail("write " + path);
        done += piece;
        at += piece;
        if (at >= image.period)
            at %= image.period;
    }
    if (::close(fd) != 0)
        fail("close " + path);
}

ReadTally handlerRead(const Workload &w, const std::string &path, bool fullHash)
{
    return handlerReadAll(path, w.length, fullHash);
}

ReadTally fairCRead(const Workload &w, const std::string &path, bool fullHash)
{
    const std::size_t M = w.length;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        fail("fopen " + path);
    std::vector<char> buffer(M + 3);
    char *record = buffer.data();
    const int size = static_cast<int>(M + 3);
    ReadTally tally;
    while (std::fgets(record, size, f) != nullptr) {
        std::size_t n = std::strlen(record);
        if (n > 0 && record[n - 1] == '\n')
            --n;
        if (n > 0 && record[n - 1] == '\r')
            --n;
        if (n > M)
            fail("a line longer than the record in " + path);
        std::memset(record + n, ' ', M - n);
        tallyRecord(tally, record, n, M, fullHash);
    }
    if (std::ferror(f))
        fail("fgets " + path);
    std::fclose(f);
    return tally;
}

std::uint64_t floorRead(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("open " + path);
    char buffer[kPiece];
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0)
            fail("read " + path);
        if (r == 0)
            break;
        total += static_cast<std::uint64_t>(r);
    }
    ::close(fd);
    return total;
}

ThreeWay runThreeWay(int rounds, std::size_t records, const std::function<void()> &handler,
                     const std::function<void()> &fairC, const std::function<void()> &floor)
{
    ThreeWay t;
    auto times = rotate(rounds, {handler, fairC, floor});
    t.handler = times[0];
    t.fairC = times[1];
    t.floor = times[2];
    const double perRecord = 1e9 / static_cast<double>(records);
    t.handlerNs = median(t.handler) * perRecord;
    t.fairCNs = median(t.fairC) * perRecord;
    t.floorNs = median(t.floor) * perRecord;
    t.vsFairC = pairedRatio(t.handler, t.fairC);
    t.vsFloor = pairedRatio(t.handler, t.floor);
    t.fairCVsFloor = pairedRatio(t.fairC, t.floor);
    return t;
}

bool reportThreeWay(const char *name, const char *cLabel, const ThreeWay &t, std::uint64_t fileBytes,
                    double floorTarget, double cTarget)
{
    const double records = 1e9 / t.handlerNs * median(t.handler);
    const double bytesPerRecord = static_cast<double>(fileBytes) / records;
    auto side = [&](const char *label, double ns, const std::vector<double> &times) {
        std::printf("  %-30s median %7.2f ns/record  %6.3f ns/byte  (rounds %.4f-%.4f s)\n", label, ns,
                    ns / bytesPerRecord, best(times), *std::max_element(times.begin(), times.end()));
    };
    side("handler (host API)", t.handlerNs, t.handler);
    side(cLabel, t.fairCNs, t.fairC);
    side("floor (4096-byte pieces)", t.floorNs, t.floor);
    const bool floorMet = t.vsFloor.median <= floorTarget;
    const bool cMet = t.vsFairC.median <= cTarget;
    std::printf("  %-30s %s  (target <= %.2f x: %s)\n", "handler / floor", ratioRange(t.vsFloor).c_str(),
                floorTarget, floorMet ? "met" : "MISSED");
    std::printf("  %-30s %s  (target <= %.2f x: %s)\n", "handler / fair C", ratioRange(t.vsFairC).c_str(), cTarget,
                cMet ? "met" : "MISSED");
    std::printf("  %-30s %s\n", "fair C / floor", ratioRange(t.fairCVsFloor).c_str());
    char target[32];
    std::snprintf(target, sizeof target, "<= %.2f x", floorTarget);
    printSummary((std::string(name) + " vs floor").c_str(), ratioRange(t.vsFloor) + " the floor's time", target,
                 floorMet);
    std::snprintf(target, sizeof target, "<= %.2f x", cTarget);
    printSummary((std::string(name) + " vs fair C").c_str(), ratioRange(t.vsFairC) + " the C loop's time", target,
                 cMet);
    return floorMet && cMet;
}

void expectSameRecords(const char *what, const ReadTally &a, const ReadTally &b, bool full)
{
    if (a.records != b.records)
        fail(std::string(what) + ": record counts differ: " + std::to_string(a.records) + " vs " +
             std::to_string(b.records));
    if (a.fingerprint != b.fingerprint || (full && a.hash != b.hash))
        fail(std::string(what) + ": the records delivered differ");
}

} // namespace bench
