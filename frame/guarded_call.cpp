/*
 * The guarded call. The host may resume our recovery point with longjmp from
 * anywhere below the worker (a declarative that ends abnormally), so nothing
 * on this frame or the workers' frames may need a destructor. The values
 * read back after the jump are set before setjmp and never changed, which
 * keeps them determinate without volatile; the abnormal end is kept out of
 * line, so that the normal path is the recovery point and the call alone,
 * after one test that the host handed the records at all.
 */
#include "frame/guarded_call.h"

#include <setjmp.h>

#include "frame/code_set.h"
#include "frame/file_status.h"

namespace {
__attribute__((noinline, cold)) void reportAbnormalEnd()
{
    void *word1 = threadStorage()[1];
    char buffer[RTQ_CODE_SET_NAME_SIZE];
    const char *codeSet = rtqCodeSetName(buffer);
    (void)rtqDebugStartMsg(0, 1, 2, codeSet, word1);
}

// A call without the records every verb reads is answered, not run.
__attribute__((noinline, cold)) void refuseCall(FileControlBlock *fcb)
{
    if (fcb != nullptr)
        fcb->statusCode = RTQ_ST_NO_RECORDS;
}
}

extern "C" void rtqGuardedCall(RtqWorker worker, FileControlBlock *fcb, ProgramContext *ctx)
{
    // One branch: OPEN proves the rest of the records once for the verbs.
    if (__builtin_expect((fcb == nullptr) | (ctx == nullptr), 0))
        return refuseCall(fcb);
    void **const block = threadStorage();
    void *const previous = block[0];
    jmp_buf recoveryPoint;
    block[0] = &recoveryPoint;
    if (setjmp(recoveryPoint) == 0) {
        worker(fcb, ctx);
        block[0] = previous;
        return;
    }
    block[0] = previous;
    reportAbnormalEnd();
}
