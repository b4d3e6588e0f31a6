/*
 * The bridge entry rtqfh called as a hostile C caller would: two FCDs with
 * any record lengths (shortest and longest unconstrained, the length of a
 * WRITE too), record areas present or not, handles of any value, any op
 * code with any phrase, fields changed between calls. The entry must answer
 * every call with two status digits and never touch a byte outside the
 * buffers the caller owns (AddressSanitizer watches), nor leave the FCD's
 * other fields changed.
 *
 * The record area the caller gives is as long as the longest record its
 * FCD claims, as a real caller's is: up to 64 KiB, or an area of a few
 * bytes where the claim is one no record can have, past libcob's largest
 * field (the bridge must refuse that before touching it).
 *
 * Input: per step, 12 bytes: the FCD (bit 0), an op choice, a field to
 * change and its new value (4 bytes), the opt word (4 bytes), a line count.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

// libcob's header last: it defines field-name macros.
#include "bridge/rtqfh.h"

namespace {

const unsigned kOps[] = {OP_OPEN_INPUT, OP_OPEN_OUTPUT, OP_OPEN_IO, OP_OPEN_EXTEND, OP_OPEN_INPUT_NOREWIND,
                         OP_OPEN_OUTPUT_NOREWIND, OP_OPEN_INPUT_REVERSED, OP_CLOSE, OP_CLOSE_LOCK,
                         OP_CLOSE_NO_REWIND, OP_CLOSE_REEL, OP_CLOSE_REMOVE, OP_CLOSE_NOREWIND, OP_READ_SEQ,
                         OP_READ_SEQ_NO_LOCK, OP_WRITE, OP_WRITE_BEFORE, OP_WRITE_AFTER, OP_WRITE_BEFORE_TAB,
                         OP_WRITE_AFTER_TAB, OP_WRITE_BEFORE_PAGE, OP_WRITE_AFTER_PAGE, OP_UNLOCK, OP_FLUSH,
                         OP_GETINFO, OP_REWRITE, OP_DELETE, OP_START_EQ, 0xFA83, 0x1234};
constexpr size_t kOpCount = sizeof kOps / sizeof kOps[0];
constexpr uint32_t kLargestArea = 1u << 16;

struct Caller {
    FCD3 fcd{};
    std::string name;
    std::vector<unsigned char> area;  // exactly as long as the FCD's claim, or a few bytes

    Caller(const std::string &fileName) : name(fileName)
    {
        fcd.fcdVer = FCD_VER_64Bit;
        fcd.fileOrg = ORG_LINE_SEQ;
        fcd.openMode = OPEN_NOT_OPEN;
        fcd.fnamePtr = name.data();
        STCOMPX2(name.size(), fcd.fnameLen);
        setLongest(80);
    }
    // The area follows the claim, as a caller's record area would.
    void setLongest(uint32_t max)
    {
        // A claim a record can have (up to libcob's largest field) comes
        // with a real area of that size; past 64 KiB the caller claims 64 KiB
        // instead, to keep each step cheap.
        if (max > kLargestArea && max <= COB_MAX_FIELD_SIZE)
            max = kLargestArea;
        STCOMPX4(max, fcd.maxRecLen);
        // A new allocation of exactly that size, so a byte past it is one
        // AddressSanitizer sees.
        std::vector<unsigned char>(max <= kLargestArea ? max : 4, ' ').swap(area);
        fcd.recPtr = area.empty() ? nullptr : area.data();
    }
    std::string call(unsigned op)
    {
        unsigned char code[2];
        STCOMPX2(op, code);
        const FCD3 before = fcd;
        const int result = rtqfh(code, &fcd);
        FUZZ_CHECK(result == 0, "op %04x returned %d", op, result);
        const unsigned char *s = fcd.fileStatus;
        FUZZ_CHECK(s[0] >= '0' && s[0] <= '9' && s[1] >= '0' && s[1] <= '9', "op %04x status %02x %02x", op,
                   s[0], s[1]);
        // Only the status, the open mode, the handle and the record length
        // are the entry's to change.
        FCD3 same = fcd;
        memcpy(same.fileStatus, before.fileStatus, sizeof same.fileStatus);
        same.openMode = before.openMode;
        same.fileHandle = before.fileHandle;
        memcpy(same.curRecLen, before.curRecLen, sizeof same.curRecLen);
        FUZZ_CHECK(memcmp(&same, &before, sizeof same) == 0, "op %04x changed another field", op);
        return std::string(reinterpret_cast<const char *>(s), 2);
    }
};

uint32_t word(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void change(Caller &c, uint8_t field, uint32_t value)
{
    switch (field % 8) {
    case 0:  // the longest record: small, up to the area limit, or any value
        c.setLongest(field & 0x80 ? value : value % (field & 0x40 ? kLargestArea + 1 : 40));
        break;
    case 1:
        STCOMPX4(field & 0x80 ? value : value % 48, c.fcd.minRecLen);
        break;
    case 2:
        STCOMPX4(field & 0x80 ? value : value % 96, c.fcd.curRecLen);
        break;
    case 3:
        c.fcd.recPtr = c.fcd.recPtr == nullptr && !c.area.empty() ? c.area.data() : nullptr;
        break;
    case 4:  // a handle of any value (the bridge compares it, never follows it)
        c.fcd.fileHandle = reinterpret_cast<void *>(uintptr_t(value) << (field & 0x80 ? 32 : 0) | value);
        break;
    case 5:
        c.fcd.otherFlags ^= OTH_OPTIONAL;
        break;
    case 6:  // the record's bytes
        if (!c.area.empty())
            c.area[value % c.area.size()] = static_cast<unsigned char>(value >> 8);
        break;
    default:
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string dir = fuzzsupport::scratchDir();
    fuzzsupport::writeFile(dir + "/a.txt", "one\r\ntwo\r\n" + std::string(100, 'x') + "\r\n");
    unlink((dir + "/b.txt").c_str());
    Caller callers[2] = {Caller(dir + "/a.txt"), Caller(dir + "/b.txt")};
    for (size_t at = 0; at + 12 <= size && at < 12 * 64; at += 12) {
        const uint8_t *step = data + at;
        Caller &c = callers[step[0] & 1];
        change(c, step[2], word(step + 3));
        STCOMPX4(word(step + 7), c.fcd.opt);
        STCOMPX2(step[11] % 8, c.fcd.lineCount);
        (void)c.call(kOps[step[1] % kOpCount]);
    }
    // Every file this input opened is closed again (a file closed REEL is
    // found by its record area and name), so the next input starts afresh.
    for (Caller &c : callers) {
        for (int round = 0; round < 2; ++round) {
            c.fcd.recPtr = c.area.empty() ? nullptr : c.area.data();
            if (round == 1)
                c.fcd.fileHandle = nullptr;
            STCOMPX4(COB_CLOSE_NORMAL, c.fcd.opt);
            (void)c.call(OP_CLOSE);
        }
    }
    return 0;
}
