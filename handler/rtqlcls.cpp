/*
 * rtqlcls: CLOSE. REEL/UNIT answers 07 and leaves the file open; the
 * ordinary close ends an owed line, closes the stream, forgets it, and hands
 * the file to the host's common close processing.
 */
#include <atomic>

#include "frame/file_status.h"
#include "frame/guarded_call.h"
#include "handler/handler.h"
#include "stream/ls_fast.h"

extern "C" void closeFile(FileControlBlock *fcb, ProgramContext *ctx)
{
    const FileDescription *fd = fileDescriptionOf(fcb, ctx);
    fcb->currentOperation = RTQ_OP_CLOSE;
    fcb->statusCode = RTQ_ST_OK;

    if (fcb->requestOptions & RTQ_OPTION_REEL_OR_UNIT) {
        fcb->statusCode = RTQ_ST_REEL_UNIT;
        writeStatusItem(fd, RTQ_ST_REEL_UNIT);
        fcb->lastOperation = RTQ_OP_CLOSE;
        return;
    }

    bool absentOptionalInput = (fcb->stateFlags & RTQ_STATE_OPTIONAL_ABSENT) &&
                               (fcb->openMode & RTQ_MODE_INPUT);
    if (!absentOptionalInput) {
        LsStream *stream = streamOf(fcb);
        if (stream == nullptr) {
            // Already closed, never opened, or released by a failed mode
            // switch: there is nothing left to end or close.
            fcb->statusCode = RTQ_ST_STREAM_FAILED;
        } else {
            // A record cut short by the end of the process gets no line end:
            // it would read back as a whole, shorter record.
            if ((fcb->openMode & (RTQ_MODE_OUTPUT | RTQ_MODE_EXTEND)) &&
                fcb->lineState == RTQ_LINE_END_OWED && !lsCutShort(stream))
                (void)lsWrite("\n", 1, 1, stream);
            // Forgotten before it is freed: a CLOSE that cuts in from the
            // process's exit (a host closing its files at exit, after a
            // signal landed inside this one) finds the file closed, never a
            // stream being freed.
            fcb->stream = nullptr;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (lsClose(stream) != 0)
                fcb->statusCode = RTQ_ST_STREAM_FAILED;
        }
    }
    _rtqGenericClose(fcb, ctx, 0);
}

extern "C" void _rtqLineSeqClose(FileControlBlock *fcb, ProgramContext *ctx)
{
    rtqGuardedCall(closeFile, fcb, ctx);
}
