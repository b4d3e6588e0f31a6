/*
 * READ and WRITE of a record through the bridge: long lines carried into
 * the next records, the ADVANCING plan carried out, the one WRITE through
 * the handler's slot; DISPLAY's records go to devices.cpp.
 */
#include <cstring>

#include "bridge/devices.h"
#include "bridge/fcd.h"
#include "bridge/slot.h"
#include "bridge/verbs.h"

namespace rtqbridge {

namespace {

constexpr int kStatusBadFcd = 30;        // no record area, or another record than at OPEN
constexpr int kStatusReadRefused = 47;   // READ of a file not open INPUT / I-O
constexpr int kStatusWriteRefused = 48;  // WRITE of a file not open OUTPUT / EXTEND

/* A record of the program's: its first length bytes, then spaces. */
void deliver(FCD3 *fcd, uint32_t max, const char *bytes, std::size_t length)
{
    const std::size_t n = length < max ? length : max;
    unsigned char *record = readRecordArea(fcd);
    std::memcpy(record, bytes, n);
    std::memset(record + n, ' ', max - n);
    writeRecordLength(fcd, static_cast<uint32_t>(n));
}

/* The handler delivers a line longer than the record as pieces: the first
 * M + 1 characters (one more than the record holds), then the rest of the
 * line at the next READ. The program's record has room for M, so the bridge
 * carries what is past it into the next record: a long line comes back as
 * records of M characters each, and nothing of it is lost. What the
 * handler's READ left (status and piece) when it is not a line that fits
 * with nothing carried; kept out of line, so that the READ of a line that
 * fits keeps a small frame. */
__attribute__((noinline)) int carryPiece(FCD3 *fcd, LsFile *f, uint32_t max, int status)
{
    if (status >= 10) {
        if (f->carried.empty() || status != 10)
            return status;
        // The line's last piece was the end of the file.
        f->owedReadStatus = status;
        return readRecord(fcd, f);
    }
    rtq::File &file = *f->file;
    const uint32_t length = file.fcb().readLength;
    f->carried.append(file.recordArea(), length);
    f->carriedEndsLine = length <= max;
    deliver(fcd, max, f->carried.data(), f->carried.size());
    f->carried.erase(0, max);
    return status;
}

/* What is still owed from an earlier READ: the rest of a carried line, or
 * the status its last piece met. */
__attribute__((noinline)) int readOwed(FCD3 *fcd, LsFile *f, uint32_t max)
{
    if (!f->carried.empty() && (f->carriedEndsLine || f->owedReadStatus != 0)) {
        deliver(fcd, max, f->carried.data(), f->carried.size());
        f->carried.erase(0, f->carried.size() < max ? f->carried.size() : max);
        return 0;
    }
    if (f->owedReadStatus != 0) {
        const int status = f->owedReadStatus;
        f->owedReadStatus = 0;
        return status;
    }
    return carryPiece(fcd, f, max, f->file->read());
}

}  // namespace

int readRecord(FCD3 *fcd, LsFile *f)
{
    if (f == nullptr)
        return kStatusReadRefused;
    if (!sameRecord(fcd, *f))
        return kStatusBadFcd;
    const uint32_t max = f->file->description().maxRecordLength;
    if (!f->carried.empty() || f->owedReadStatus != 0)
        return readOwed(fcd, f, max);
    rtq::File &file = *f->file;
    const int status = file.read();
    // A line that fits, with nothing carried: the record as the handler
    // padded it.
    const uint32_t length = file.fcb().readLength;
    if (status < 10 && length <= max && f->carried.empty()) {
        std::memcpy(readRecordArea(fcd), file.recordArea(), max);
        writeRecordLength(fcd, length);
        return status;
    }
    return carryPiece(fcd, f, max, status);
}

int writeRecord(FCD3 *fcd, LsFile *f, const Operation &op)
{
    if (f == nullptr)
        return kStatusWriteRefused;
    WriteFields in;
    if (readWrite(fcd, op.variant, in) != 0 || !sameLongest(fcd, *f))
        return kStatusBadFcd;
    // The record goes as it is, trailing spaces and all: the handler drops
    // trailing white space itself, a word at a time.
    if (f->display)
        return writeDisplay(*f, in.record, in.length, in.phrase);
    const bool recordBefore = f->file->fcb().lineState == RTQ_LINE_END_OWED;
    AdvancePlan plan = planWrite(f->owed, recordBefore, in.phrase);
    int status = 0;
    for (int i = 0; i < plan.count && status < 10; ++i)
        status = slotWrite(*f, in.record, in.length, plan.writes[i]);
    if (status < 10)
        f->owed = plan.owedAfter;
    return status;
}

}  // namespace rtqbridge
