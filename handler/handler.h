/*
 * What the handler's source modules share: the entry routines, the workers
 * they guard, and the OPEN helpers. All of it is internal to the library;
 * only _IO_Init is exported.
 *
 * Each verb goes by three names, one per layer:
 *
 *   verb    module    entry routine (slot)                worker
 *   OPEN    rtqlopn   _rtqLineSeqOpen   (openRoutine)     openFile
 *   WRITE   rtqlwri   _rtqLineSeqWrite  (writeRoutine)    writeRecord
 *   READ    rtqlrd    _rtqLineSeqRead   (readRoutine)     readRecord
 *   CLOSE   rtqlcls   _rtqLineSeqClose  (closeRoutine)    closeFile
 *
 * and rtqlinit holds _IO_Init, which plants _rtqLineSeqOpen.
 */
#ifndef RTQ_HANDLER_H
#define RTQ_HANDLER_H

#include "host/rtq_records.h"
#include "stream/ls_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

void _rtqLineSeqOpen(FileControlBlock *fcb, ProgramContext *ctx);
void _rtqLineSeqRead(FileControlBlock *fcb, ProgramContext *ctx);
void _rtqLineSeqWrite(FileControlBlock *fcb, ProgramContext *ctx);
void _rtqLineSeqClose(FileControlBlock *fcb, ProgramContext *ctx);

void openFile(FileControlBlock *fcb, ProgramContext *ctx);
void readRecord(FileControlBlock *fcb, ProgramContext *ctx);
void writeRecord(FileControlBlock *fcb, ProgramContext *ctx);
void closeFile(FileControlBlock *fcb, ProgramContext *ctx);

int fileExists(const char *name);
LsStream *openFileStream(FileControlBlock *fcb, const char *name, const char *mode);
void plantRoutines(FileControlBlock *fcb);

static inline LsStream *streamOf(const FileControlBlock *fcb)
{
    return (LsStream *)fcb->stream;
}

#ifdef __cplusplus
}
#endif

#endif
