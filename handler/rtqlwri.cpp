/*
 * rtqlwri: WRITE. A record is written bare and its line end is owed; the
 * next WRITE (or the CLOSE) ends the line in the form its ADVANCING phrase
 * asks for. The blank lines of a multi-line advance go through binary append
 * mode so that each is a single LF on disk.
 */
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/file_status.h"
#include "frame/guarded_call.h"
#include "handler/handler.h"
#include "stream/ls_inline.h"

namespace {

bool putControl(LsStream *stream, const char *bytes, size_t count)
{
    return lsWriteInline(bytes, count, stream) == count;
}

bool isTrailingWhiteSpace(unsigned char byte, bool ebcdicData)
{
    // HT, LF, VT, FF, CR and the space, as bits of one word.
    constexpr uint64_t whiteBelow0x21 = (1ull << 0x09) | (1ull << 0x0A) | (1ull << 0x0B) | (1ull << 0x0C) |
                                        (1ull << 0x0D) | (1ull << 0x20);
    if (byte > 0x20)
        return byte == 0x40 && ebcdicData;
    return ((whiteBelow0x21 >> byte) & 1) != 0;
}

/*
 * Records are mostly padded with long runs of the space byte, so whole
 * runs of sixteen (with SSE2) or eight of it are dropped first, and the
 * first run that is not all spaces tells where its last other byte lies;
 * the exact test finishes from there (that byte may still be white space
 * of another kind).
 */
inline __attribute__((always_inline)) uint32_t trimmedLength(const unsigned char *record, uint32_t length,
                                                             unsigned char space)
{
    const bool ebcdicData = space == 0x40;
    const uint64_t spaces = 0x0101010101010101ull * space;
    bool found = false;
#if defined(__SSE2__)
    const __m128i spaces16 = _mm_set1_epi8(static_cast<char>(space));
    while (length >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(record + length - 16));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, spaces16))) & 0xFFFFu;
        if (other != 0) {
            // Bit i stands for byte i of the sixteen.
            length -= 16 - (32 - static_cast<uint32_t>(__builtin_clz(other)));
            found = true;
            break;
        }
        length -= 16;
    }
#endif
    while (!found && length >= 8) {
        uint64_t word;
        memcpy(&word, record + length - 8, sizeof word);
        const uint64_t other = word ^ spaces;
        if (other != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // The word's last byte in memory is its most significant.
            length -= static_cast<uint32_t>(__builtin_clzll(other)) / 8;
#endif
            break;
        }
        length -= 8;
    }
    while (length > 0 && isTrailingWhiteSpace(record[length - 1], ebcdicData))
        --length;
    return length;
}

/*
 * The blank lines of an advance of k >= 2 lines. A mode switch that cannot
 * write out what it holds releases the stream; the control block then
 * forgets it at once so that nothing touches it again. Returns the status
 * (0 or 30).
 */
unsigned writeBlankLines(FileControlBlock *fcb, LsStream *stream, uint32_t blankLines)
{
    unsigned status = RTQ_ST_OK;
    const bool interactive = (fcb->stateFlags & RTQ_STATE_INTERACTIVE) != 0;
    if (!interactive && lsReopen("ab", stream) == nullptr) {
        fcb->stream = nullptr;
        return RTQ_ST_STREAM_FAILED;
    }
    for (uint32_t i = 0; i < blankLines; ++i) {
        if (!putControl(stream, "\n", 1)) {
            status = RTQ_ST_STREAM_FAILED;
            break;
        }
    }
    if (!interactive && lsReopen("a", stream) == nullptr) {
        fcb->stream = nullptr;
        status = RTQ_ST_STREAM_FAILED;
    }
    return status;
}

/* Line control in front of the record; returns the status (0 or 30). */
unsigned writeLineControl(FileControlBlock *fcb, LsStream *stream)
{
    const bool owed = fcb->lineState == RTQ_LINE_END_OWED;
    if (!(fcb->advanceFlags & RTQ_ADVANCE_PHRASE))
        return (!owed || putControl(stream, "\n", 1)) ? RTQ_ST_OK : RTQ_ST_STREAM_FAILED;

    if (fcb->advanceFlags & RTQ_ADVANCE_PAGE) {
        bool ok = owed ? putControl(stream, "\r\f", 2) : putControl(stream, "\f", 1);
        return ok ? RTQ_ST_OK : RTQ_ST_STREAM_FAILED;
    }

    const uint32_t lines = fcb->advanceCount;
    if (lines == 0)
        return (!owed || putControl(stream, "\r", 1)) ? RTQ_ST_OK : RTQ_ST_STREAM_FAILED;
    if (lines == 1)
        return putControl(stream, "\n", 1) ? RTQ_ST_OK : RTQ_ST_STREAM_FAILED;

    // A failure of the owed LF is reported but the blank lines still follow.
    unsigned status = RTQ_ST_OK;
    if (owed && !putControl(stream, "\n", 1))
        status = RTQ_ST_STREAM_FAILED;
    unsigned blank = writeBlankLines(fcb, stream, lines - 1);
    return status != RTQ_ST_OK ? status : blank;
}

/*
 * The flush rule's second half: a record of the declared flush length goes
 * to the file at once. Its result is not used.
 */
void flushOnLength(const FileControlBlock *fcb, const FileDescription *fd, LsStream *stream)
{
    if ((fd->flushFlags & RTQ_FLUSH_ON_LENGTH) && fd->flushLength == fcb->writeLength)
        (void)lsFlush(stream);
}

/*
 * Line control and the record (its trailing white space already dropped),
 * every case; returns the status. On a terminal the line control and the
 * record leave together, in the flush that follows every record there; a
 * WRITE still fails where the line it handed over did not reach the device.
 */
unsigned writeLineAndRecord(FileControlBlock *fcb, const FileDescription *fd, LsStream *stream,
                            const unsigned char *record, uint32_t length)
{
    const bool interactive = (fcb->stateFlags & RTQ_STATE_INTERACTIVE) != 0;
    if (interactive)
        lsHoldLines(stream, 1);
    unsigned status = writeLineControl(fcb, stream);
    if (status == RTQ_ST_OK) {
        if (length > 0 && lsWriteInline(record, length, stream) != length)
            status = RTQ_ST_STREAM_FAILED;
        if (interactive) {
            if (lsFlush(stream) != 0 && !lsHeldLinesOut(stream))
                status = RTQ_ST_STREAM_FAILED;
        } else {
            flushOnLength(fcb, fd, stream);
        }
    } else if (interactive) {
        lsHoldLines(stream, 0);
    }
    return status;
}

} // namespace

extern "C" void writeRecord(FileControlBlock *fcb, ProgramContext *ctx)
{
    const uint32_t length = fcb->writeLength;
    fcb->statusCode = RTQ_ST_OK;
    const FileDescription *fd = fileDescriptionOf(fcb, ctx);
    fcb->currentOperation = RTQ_OP_WRITE;

    LsStream *stream = streamOf(fcb);
    unsigned status = RTQ_ST_OK;
    if (length < fd->minRecordLength || length > fd->maxRecordLength) {
        status = RTQ_ST_BAD_LENGTH;
    } else if (stream == nullptr) {
        // Closed, or released by a failed mode switch: nothing to write to.
        status = RTQ_ST_STREAM_FAILED;
    } else {
        const unsigned char *record = reinterpret_cast<const unsigned char *>(fcb->recordArea);
        // Trimmed once: a record too long for the one-step path would
        // otherwise be scanned again on the long way.
        const uint32_t trimmed = trimmedLength(record, length, recordSpaceOf(ctx));
        // The record of a writing loop (one line end owed, no phrase, a disk
        // file) goes with its line end in one step; the rest the long way.
        const bool plain = !(fcb->stateFlags & RTQ_STATE_INTERACTIVE) && !(fcb->advanceFlags & RTQ_ADVANCE_PHRASE) &&
                           fcb->lineState == RTQ_LINE_END_OWED;
        if (plain && lsWriteLineEndAndInline(record, trimmed, stream))
            flushOnLength(fcb, fd, stream);
        else
            status = writeLineAndRecord(fcb, fd, stream, record, trimmed);
    }

    fcb->statusCode = static_cast<uint16_t>(status);
    reportFileStatusInline(fcb, ctx, fd);
    if (fcb->statusCode < RTQ_ST_AT_END)
        fcb->lineState = RTQ_LINE_END_OWED;
    fcb->lastOperation = RTQ_OP_WRITE;
    fcb->advanceCount = 1;
}

extern "C" void _rtqLineSeqWrite(FileControlBlock *fcb, ProgramContext *ctx)
{
    rtqGuardedCall(writeRecord, fcb, ctx);
}
