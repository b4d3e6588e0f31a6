/*
 * Fuzzing the write side: a random program of writes, flushes and mode
 * switches on a stream opened "w", "a" or "ab" over random earlier
 * contents; the file must hold exactly what a model of the mode rules
 * says, and reading it back must give what the reference decoder gives
 * (the written bytes themselves when no CR or Ctrl-Z was among them).
 *
 * Input: mode byte, length byte of the earlier contents, those contents,
 * then operations: 0 write (length byte, bytes; a length of 0xF0 or more
 * repeats the next byte into a long run), 1 switch "ab", 2 switch "a",
 * 3 flush.
 */
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "fuzz/fuzz_support.h"
#include "stream/ls_stream.h"

namespace {
std::string translated(const std::string &data, bool binary)
{
    return binary ? data : fuzzsupport::encodeText(data);
}

void cutFinalCtrlZ(std::string &disk)
{
    if (!disk.empty() && disk.back() == '\x1a')
        disk.pop_back();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fuzzsupport;
    if (size < 2)
        return 0;
    static const char *const modes[] = {"w", "a", "ab"};
    const char *mode = modes[data[0] % 3];
    size_t at = 1;
    const size_t earlierLength = data[at++];
    if (size - at < earlierLength)
        return 0;
    const std::string earlier(reinterpret_cast<const char *>(data + at), earlierLength);
    at += earlierLength;

    const std::string file = scratchDir() + "/roundtrip";
    writeFile(file, earlier);
    std::string disk = mode[0] == 'w' ? std::string() : earlier;
    if (mode[0] == 'a' && mode[1] == '\0')
        cutFinalCtrlZ(disk);
    bool binary = mode[1] == 'b';
    bool plain = mode[0] == 'w';  // read-back is the written bytes themselves
    std::string handed;

    LsStream *s = lsOpen(file.c_str(), mode);
    FUZZ_CHECK(s != nullptr, "open %s: %d", mode, lsErrno());
    while (at < size) {
        switch (data[at++] % 4) {
        case 0: {
            if (at >= size)
                break;
            size_t n = data[at++];
            std::string bytes;
            if (n >= 0xF0 && at < size) {
                bytes.assign((n - 0xEF) * 1500, static_cast<char>(data[at++]));
            } else {
                n = n < size - at ? n : size - at;
                bytes.assign(reinterpret_cast<const char *>(data + at), n);
                at += n;
            }
            FUZZ_CHECK(lsWrite(bytes.data(), 1, bytes.size(), s) == bytes.size(), "write of %zu", bytes.size());
            disk += translated(bytes, binary);
            handed += bytes;
            if (bytes.find_first_of(std::string("\r\x1a", 2)) != std::string::npos)
                plain = false;
            break;
        }
        case 1:
            FUZZ_CHECK(lsReopen("ab", s) == s, "switch to ab: %d", lsErrno());
            binary = true;
            break;
        case 2:
            FUZZ_CHECK(lsReopen("a", s) == s, "switch to a: %d", lsErrno());
            binary = false;
            cutFinalCtrlZ(disk);
            break;
        case 3:
            FUZZ_CHECK(lsFlush(s) == 0, "flush");
            break;
        }
    }
    FUZZ_CHECK(!lsError(s), "error indicator");
    FUZZ_CHECK(lsClose(s) == 0, "close");
    const std::string onDisk = getFile(file);
    FUZZ_CHECK(onDisk == disk, "file of %zu bytes, model %zu", onDisk.size(), disk.size());

    s = lsOpen(file.c_str(), "r");
    FUZZ_CHECK(s != nullptr, "open r: %d", lsErrno());
    std::string back;
    std::vector<char> buffer(4099);
    size_t stored = 0;
    while (lsGets(buffer.data(), buffer.size(), s, &stored) != nullptr)
        back.append(buffer.data(), stored);
    FUZZ_CHECK(!lsError(s) && lsClose(s) == 0, "read back");
    FUZZ_CHECK(back == delivered(disk, true), "read back %zu bytes", back.size());
    if (plain)
        FUZZ_CHECK(back == handed, "round trip of %zu bytes gave %zu", handed.size(), back.size());
    return 0;
}
