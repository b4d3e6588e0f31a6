/*
 * The guarded call for a worker passed at run time, the answer to a call
 * made without the records every verb reads, and the abnormal end's report:
 * word 1 of the thread's block and the locale's code set, handed to the host.
 */
#include "frame/guarded_call.h"

#include "frame/code_set.h"
#include "frame/file_status.h"

extern "C" __attribute__((noinline, cold)) void rtqReportAbnormalEnd(void)
{
    void *word1 = threadStorage()[1];
    char buffer[RTQ_CODE_SET_NAME_SIZE];
    const char *codeSet = rtqCodeSetName(buffer);
    (void)rtqDebugStartMsg(0, 1, 2, codeSet, word1);
}

// A call without the records every verb reads is answered, not run.
extern "C" __attribute__((noinline, cold)) void rtqRefuseCall(FileControlBlock *fcb)
{
    if (fcb != nullptr)
        fcb->statusCode = RTQ_ST_NO_RECORDS;
}

extern "C" void rtqGuardedCall(RtqWorker worker, FileControlBlock *fcb, ProgramContext *ctx)
{
    rtq::guardedCall(worker, fcb, ctx);
}
