/*
 * rtqlrd: READ. One line straight into the record area, its LF removed and
 * the rest padded with the space byte; a line longer than the record is
 * delivered a piece at a time. The line's length is what the stream stored,
 * so NUL bytes are data like any other.
 */
#include <string.h>

#include "frame/file_status.h"
#include "frame/guarded_call.h"
#include "handler/handler.h"
#include "stream/ls_fast.h"

extern "C" void readRecord(FileControlBlock *fcb, ProgramContext *ctx)
{
    const FileDescription *fd = fileDescriptionOf(fcb, ctx);
    const uint32_t max = fd->maxRecordLength;
    fcb->statusCode = RTQ_ST_OK;
    fcb->currentOperation = RTQ_OP_READ;

    LsStream *stream = streamOf(fcb);
    size_t stored;
    char *line = nullptr;
    if (stream != nullptr)
        line = lsGetsInline(fcb->recordArea, rtqRecordAreaSize(max), stream, &stored);

    if (line == nullptr || stored == 0) {
        if (stream == nullptr || lsError(stream)) {
            fcb->statusCode = RTQ_ST_STREAM_FAILED;
        } else if (fcb->stateFlags & RTQ_STATE_AT_END) {
            fcb->statusCode = RTQ_ST_PAST_END;
        } else {
            fcb->recordArea[0] = '\0';
            fcb->readLength = 0;
            fcb->statusCode = RTQ_ST_AT_END;
            fcb->stateFlags |= RTQ_STATE_AT_END;
        }
    } else {
        uint32_t length = static_cast<uint32_t>(stored);
        fcb->readLength = length;
        const bool endsWithLf = fcb->recordArea[length - 1] == '\n';
        if (endsWithLf || length < max) {
            if (endsWithLf)
                fcb->readLength = --length;
            memset(fcb->recordArea + length, recordSpaceOf(ctx), max - length);
        } else if (length == max) {
            // The record is full and no LF came with it: take the LF (or the
            // end of the file) that must follow so the next READ starts on
            // the next line.
            (void)lsGetc(stream);
        }
        // length == max + 1: an over-long line; its rest is the next record.
    }

    reportFileStatusInline(fcb, ctx, fd);
}

extern "C" void _rtqLineSeqRead(FileControlBlock *fcb, ProgramContext *ctx)
{
    rtq::guardedCall([](FileControlBlock *f, ProgramContext *c) { readRecord(f, c); }, fcb, ctx);
}
