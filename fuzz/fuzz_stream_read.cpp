/*
 * Differential fuzzing of reading: random contents, read back by random
 * buffer sizes (and single bytes), from a disk file or a pipe; every piece
 * must be the one the reference decoder gives for that size.
 *
 * Input: flags byte (bit 0: pipe), padding byte (puts the interesting bytes
 * across a 4096-byte refill boundary), 8 size bytes, then the contents.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "fuzz/fuzz_support.h"
#include "stream/ls_impl.h"
#include "stream/ls_stream.h"

namespace {
// 0: one byte by lsGetc; otherwise a buffer size of at least 2.
size_t sizeOf(uint8_t b)
{
    static const size_t large[] = {4094, 4095, 4096, 4097, 4098, 8191, 8192, 12289};
    if (b == 0)
        return 0;
    if (b >= 0xF8)
        return large[b - 0xF8];
    return 2 + b % 70;
}

void readAndCompare(LsStream *s, const std::string &expect, const uint8_t *sizes)
{
    size_t at = 0;
    std::vector<char> buffer(12290);
    for (unsigned turn = 0;; ++turn) {
        const size_t n = sizeOf(sizes[turn % 8]);
        if (n == 0) {
            const int c = lsGetc(s);
            if (at == expect.size()) {
                FUZZ_CHECK(c == -1, "byte %d past the end", c);
                break;
            }
            FUZZ_CHECK(c == static_cast<unsigned char>(expect[at]), "byte at %zu: %d, want %d", at, c,
                       static_cast<unsigned char>(expect[at]));
            ++at;
            continue;
        }
        // fgets' piece: up to n-1 bytes, ending after an LF.
        size_t want = 0;
        while (at + want < expect.size() && want < n - 1) {
            if (expect[at + want++] == '\n')
                break;
        }
        size_t stored = 12345;
        char *line = lsGets(buffer.data(), n, s, &stored);
        FUZZ_CHECK(stored == want, "size %zu at %zu: stored %zu, want %zu", n, at, stored, want);
        if (want == 0) {
            FUZZ_CHECK(line == nullptr, "a piece past the end");
            break;
        }
        FUZZ_CHECK(line == buffer.data() && buffer[want] == '\0', "no line at %zu", at);
        FUZZ_CHECK(memcmp(buffer.data(), expect.data() + at, want) == 0, "bytes at %zu differ", at);
        at += want;
    }
    FUZZ_CHECK(!lsError(s) && lsEof(s), "indicators: error %d eof %d", lsError(s), lsEof(s));
    char spare[4];
    FUZZ_CHECK(lsGets(spare, sizeof spare, s, nullptr) == nullptr, "more after the end");
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fuzzsupport;
    if (size < 10)
        return 0;
    const bool pipeInput = data[0] & 1;
    const uint8_t pad = data[1];
    std::string raw;
    if (pad & 0x80)
        raw.assign(4096 * (1 + ((pad >> 5) & 1)) - (pad & 31), 'a');
    raw.append(reinterpret_cast<const char *>(data + 10), size - 10);

    LsStream *s = nullptr;
    if (pipeInput) {
        if (raw.size() > 60000)  // what a pipe holds without a reader
            return 0;
        int p[2];
        FUZZ_CHECK(pipe(p) == 0, "pipe");
        FUZZ_CHECK(write(p[1], raw.data(), raw.size()) == static_cast<ssize_t>(raw.size()), "pipe full");
        // Opened while the original ends exist; afterwards only the stream
        // holds the pipe, so its end follows the contents.
        s = lsOpen(("/dev/fd/" + std::to_string(p[0])).c_str(), "r");
        close(p[0]);
        close(p[1]);
        FUZZ_CHECK(s != nullptr && lsKind(s) == LS_KIND_OTHER, "open pipe: %d", lsErrno());
    } else {
        const std::string file = scratchDir() + "/read";
        writeFile(file, raw);
        s = lsOpen(file.c_str(), "r");
        FUZZ_CHECK(s != nullptr && lsKind(s) == LS_KIND_DISK, "open file: %d", lsErrno());
    }
    readAndCompare(s, delivered(raw, !pipeInput), data + 2);
    FUZZ_CHECK(lsClose(s) == 0, "close");
    return 0;
}
