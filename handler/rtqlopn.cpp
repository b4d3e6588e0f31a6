/*
 * rtqlopn: OPEN. Chooses the stream mode from the request, the attribute
 * test and the OPTIONAL rules, opens the stream, maps an open failure to a
 * file status, marks interactive devices, and plants the other routines.
 */
#include "frame/file_status.h"
#include "frame/guarded_call.h"
#include "handler/handler.h"

extern "C" int fileExists(const char *name)
{
    // Same name rule as the stream open (trailing white space ignored), so a
    // blank-padded COBOL name field is found by both. Negative when the
    // system would not say.
    return lsExists(name);
}

extern "C" LsStream *openFileStream(FileControlBlock *fcb, const char *name, const char *mode)
{
    LsStream *stream = lsOpen(name, mode);
    if (stream == nullptr) {
        // The stream open records a number of its own for every failure, so
        // a number an earlier failure left behind (a read refused on a
        // writing stream) never decides this one: in use, or anything else.
        fcb->statusCode = lsErrno() == LS_EINUSE ? RTQ_ST_IN_USE : RTQ_ST_STREAM_FAILED;
    } else if (lsIsInteractive(stream)) {
        fcb->stateFlags |= RTQ_STATE_INTERACTIVE;
    }
    fcb->stream = stream;
    return stream;
}

extern "C" void plantRoutines(FileControlBlock *fcb)
{
    if (fcb->requestMode & (RTQ_MODE_OUTPUT | RTQ_MODE_EXTEND))
        fcb->writeRoutine = _rtqLineSeqWrite;
    if (fcb->requestMode & (RTQ_MODE_INPUT | RTQ_MODE_IO))
        fcb->readRoutine = _rtqLineSeqRead;
    fcb->closeRoutine = _rtqLineSeqClose;
}

extern "C" void openFile(FileControlBlock *fcb, ProgramContext *ctx)
{
    // Proved here once, so the verbs that follow need not ask again.
    const FileDescription *fd = ctx->programInfo != nullptr ? fileDescriptionFound(fcb, ctx) : nullptr;
    // Every READ and WRITE reaches the FILE STATUS item through statusBase's cell.
    if (fd == nullptr || fd->statusBase == nullptr) {
        fcb->statusCode = RTQ_ST_NO_RECORDS;
        return;
    }
    if (fd->fileAttributes & ~RTQ_ATTR_ACCEPTED & 0xFF) {
        fcb->statusCode = RTQ_ST_ATTRIBUTES;
        return;
    }

    const char *mode = nullptr;
    if (fcb->requestMode & RTQ_MODE_OUTPUT) {
        mode = "w";
    } else {
        const int exists = fileExists(fcb->fileName);
        if (exists < 0) {
            // Unknown is neither absent (an OPTIONAL file would be emptied)
            // nor present: the OPEN fails and nothing changes on disk.
            fcb->statusCode = RTQ_ST_STREAM_FAILED;
            return;
        }
        if (exists) {
            if (fcb->requestMode & RTQ_MODE_INPUT)
                mode = "r";
            else if (fcb->requestMode & RTQ_MODE_EXTEND)
                mode = "a";
            // I-O of an existing file is not a line sequential operation: no trace.
        } else if (fd->declFlags & RTQ_DECL_OPTIONAL) {
            fcb->statusCode = RTQ_ST_OPTIONAL_ABSENT;
            fcb->stateFlags |= RTQ_STATE_OPTIONAL_ABSENT;
            if (!(fcb->requestMode & RTQ_MODE_INPUT))
                mode = "w";
        } else {
            fcb->statusCode = RTQ_ST_NOT_FOUND;
        }
    }

    if (mode == nullptr)
        return;
    if (openFileStream(fcb, fcb->fileName, mode) != nullptr)
        plantRoutines(fcb);
}

extern "C" void _rtqLineSeqOpen(FileControlBlock *fcb, ProgramContext *ctx)
{
    rtqGuardedCall(openFile, fcb, ctx);
}
