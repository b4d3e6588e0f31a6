/*
 * rtqlwri: WRITE. A record is written bare and its line end is owed; the
 * next WRITE (or the CLOSE) ends the line in the form its ADVANCING phrase
 * asks for. The blank lines of a multi-line advance go through binary append
 * mode so that each is a single LF on disk.
 */
#include "frame/file_status.h"
#include "frame/guarded_call.h"
#include "handler/handler.h"
#include "handler/white_space.h"
#include "stream/ls_fast.h"

namespace {

bool putControl(LsStream *stream, const char *bytes, size_t count)
{
    return lsWriteInline(bytes, count, stream) == count;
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
        const uint32_t kept = static_cast<uint32_t>(rtq::keptLength(record, length, recordSpaceOf(ctx)));
        // The record of a writing loop (one line end owed, no phrase, a disk
        // file) goes with its line end in one step; the rest a call at a time.
        const bool plain = !(fcb->stateFlags & RTQ_STATE_INTERACTIVE) && !(fcb->advanceFlags & RTQ_ADVANCE_PHRASE) &&
                           fcb->lineState == RTQ_LINE_END_OWED;
        // The one step hands over all or nothing; a call at a time needs the
        // stream told where the record begins, in case the process ends.
        if (plain && lsWriteLineEndThenRecord(record, kept, stream)) {
            flushOnLength(fcb, fd, stream);
        } else {
            lsBeginRecord(stream);
            status = writeLineAndRecord(fcb, fd, stream, record, kept);
            // A failed mode switch has released the stream.
            if (fcb->stream != nullptr)
                lsEndRecord(stream);
        }
    }

    fcb->statusCode = static_cast<uint16_t>(status);
    // The line end is owed after a success: the status as the declarative,
    // if one ran, left it.
    if (reportFileStatusInline(fcb, ctx, fd) || fcb->statusCode < RTQ_ST_AT_END)
        fcb->lineState = RTQ_LINE_END_OWED;
    fcb->lastOperation = RTQ_OP_WRITE;
    fcb->advanceCount = 1;
}

extern "C" void _rtqLineSeqWrite(FileControlBlock *fcb, ProgramContext *ctx)
{
    rtq::guardedCall([](FileControlBlock *f, ProgramContext *c) { writeRecord(f, c); }, fcb, ctx);
}
