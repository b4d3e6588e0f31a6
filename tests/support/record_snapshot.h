/*
 * Byte-pattern snapshots of one file's host records: fill every byte the
 * host would not have set for the call with a pattern, take a snapshot, run
 * a handler routine, and list every byte it changed outside the fields it
 * may write. Header-only, on top of FileRecords.
 */
#ifndef RTQ_RECORD_SNAPSHOT_H
#define RTQ_RECORD_SNAPSHOT_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_host.h"

namespace testhost {

/* A run of bytes of the control block a routine may write. */
struct FieldRange {
    size_t offset;
    size_t size;
};
#define RTQ_FCB_FIELD(field) \
    ::testhost::FieldRange{offsetof(FileControlBlock, field), sizeof(((FileControlBlock *)0)->field)}

/*
 * Overwrites the records with a pattern that depends on seed, keeping the
 * fields a host sets before calling a routine (modes, options, flags, the
 * pointers, lengths, the ADVANCING fields, lineState, the slots, and every
 * field of the description and the program records the handler reads).
 * statusCode, lastOperation, currentOperation, readLength, the record area
 * and the FILE STATUS item with its guard bytes get the pattern too.
 */
inline void fillPattern(FileRecords &r, unsigned seed)
{
    auto fill = [seed](void *p, size_t n, unsigned salt) {
        auto *b = static_cast<unsigned char *>(p);
        for (size_t i = 0; i < n; ++i)
            b[i] = static_cast<unsigned char>((i * 37u + seed * 11u + salt) | 0x01u);
    };
    const FileControlBlock fcb = r.fcb;
    const FileDescription fd = r.fd;
    const ProgramInfo info = r.info;
    const ProgramContext ctx = r.ctx;
    fill(&r.fcb, sizeof r.fcb, 1);
    fill(&r.fd, sizeof r.fd, 2);
    fill(&r.info, sizeof r.info, 3);
    fill(&r.ctx, sizeof r.ctx, 4);
    fill(r.recordArea.data(), r.recordArea.size(), 5);
    fill(r.item, sizeof r.item, 6);

    r.fcb.fileIndex = fcb.fileIndex;
    r.fcb.requestMode = fcb.requestMode;
    r.fcb.openMode = fcb.openMode;
    r.fcb.requestOptions = fcb.requestOptions;
    r.fcb.stateFlags = fcb.stateFlags;
    r.fcb.fileDesc = fcb.fileDesc;
    r.fcb.stream = fcb.stream;
    r.fcb.fileName = fcb.fileName;
    r.fcb.recordArea = fcb.recordArea;
    r.fcb.writeLength = fcb.writeLength;
    r.fcb.advanceCount = fcb.advanceCount;
    r.fcb.advanceFlags = fcb.advanceFlags;
    r.fcb.lineState = fcb.lineState;
    r.fcb.readRoutine = fcb.readRoutine;
    r.fcb.writeRoutine = fcb.writeRoutine;
    r.fcb.closeRoutine = fcb.closeRoutine;
    r.fcb.openRoutine = fcb.openRoutine;

    r.fd.fileAttributes = fd.fileAttributes;
    r.fd.declFlags = fd.declFlags;
    r.fd.maxRecordLength = fd.maxRecordLength;
    r.fd.minRecordLength = fd.minRecordLength;
    r.fd.flushLength = fd.flushLength;
    r.fd.flushFlags = fd.flushFlags;
    r.fd.statusEncoding = fd.statusEncoding;
    r.fd.statusOffset = fd.statusOffset;
    r.fd.statusBase = fd.statusBase;

    r.info.optionFlags = info.optionFlags;
    r.info.fileTable = info.fileTable;
    r.ctx.programInfo = ctx.programInfo;
}

/* The bytes of all records of one file at one moment. */
class RecordSnapshot {
public:
    explicit RecordSnapshot(const FileRecords &r)
        : fcb_(bytes(&r.fcb, sizeof r.fcb)), fd_(bytes(&r.fd, sizeof r.fd)), info_(bytes(&r.info, sizeof r.info)),
          ctx_(bytes(&r.ctx, sizeof r.ctx)), area_(r.recordArea.begin(), r.recordArea.end()),
          item_(bytes(r.item, sizeof r.item))
    {
    }

    /*
     * Every byte that differs from the snapshot outside what the routine may
     * write: the listed control block fields, the record area when
     * areaMayChange, and the item's own bytes (2 or 4) when itemMayChange.
     * Empty when the routine kept to its fields.
     */
    std::vector<std::string> changesOutside(const FileRecords &r, const std::vector<FieldRange> &fcbFields,
                                            bool areaMayChange = false, bool itemMayChange = false) const
    {
        std::vector<std::string> out;
        compare(out, "fcb", fcb_, bytes(&r.fcb, sizeof r.fcb), [&](size_t i) {
            for (const FieldRange &f : fcbFields)
                if (i >= f.offset && i < f.offset + f.size)
                    return true;
            return false;
        });
        compare(out, "fd", fd_, bytes(&r.fd, sizeof r.fd), [](size_t) { return false; });
        compare(out, "info", info_, bytes(&r.info, sizeof r.info), [](size_t) { return false; });
        compare(out, "ctx", ctx_, bytes(&r.ctx, sizeof r.ctx), [](size_t) { return false; });
        compare(out, "recordArea", area_, std::vector<unsigned char>(r.recordArea.begin(), r.recordArea.end()),
                [&](size_t) { return areaMayChange; });
        const size_t itemSize = r.statusItem().size();
        compare(out, "item", item_, bytes(r.item, sizeof r.item), [&](size_t i) {
            return itemMayChange && i >= FileRecords::kItemOffset && i < FileRecords::kItemOffset + itemSize;
        });
        return out;
    }

private:
    static std::vector<unsigned char> bytes(const void *p, size_t n)
    {
        auto *b = static_cast<const unsigned char *>(p);
        return std::vector<unsigned char>(b, b + n);
    }

    template <typename Allowed>
    static void compare(std::vector<std::string> &out, const char *what, const std::vector<unsigned char> &before,
                        const std::vector<unsigned char> &after, Allowed allowed)
    {
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            if (before[i] != after[i] && !allowed(i)) {
                char buf[64];
                snprintf(buf, sizeof buf, "%s+0x%zX: %02X -> %02X", what, i, before[i], after[i]);
                out.emplace_back(buf);
            }
        }
    }

    std::vector<unsigned char> fcb_, fd_, info_, ctx_, area_, item_;
};

} // namespace testhost

#endif
