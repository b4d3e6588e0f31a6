/*
 * The guarded call that every entry routine is: a per-thread recovery point
 * installed in the host's thread storage block around the verb's worker, the
 * previous one put back on both exits, and the abnormal end reported to the
 * host through rtqDebugStartMsg.
 */
#ifndef RTQ_GUARDED_CALL_H
#define RTQ_GUARDED_CALL_H

#include <setjmp.h>

#include "host/rtq_records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*RtqWorker)(FileControlBlock *fcb, ProgramContext *ctx);

/* Runs worker(fcb, ctx) under a recovery point of the calling thread. */
void rtqGuardedCall(RtqWorker worker, FileControlBlock *fcb, ProgramContext *ctx);

/* The report made once a recovery point has been resumed and put back. */
void rtqReportAbnormalEnd(void);

/* The answer to a call without a control block or a context. */
void rtqRefuseCall(FileControlBlock *fcb);

#ifdef __cplusplus
}

namespace rtq {

/*
 * The one frame, for a worker known when it is built as well as for one
 * passed at run time (rtqGuardedCall): READ and WRITE name theirs, so their
 * entry routines call it directly rather than through a pointer. The host
 * may resume the recovery point with longjmp from anywhere below the worker
 * (a declarative that ends abnormally), so nothing on this frame or the
 * workers' frames may need a destructor. The values read back after the
 * jump are set before setjmp and never changed, which keeps them determinate
 * without volatile; the abnormal end is out of line, so that the normal path
 * is the recovery point and the call alone, after one test that the host
 * handed the records at all (OPEN proves the rest of them once for the
 * verbs). A function that calls setjmp is never inlined, so each worker gets
 * one frame of its own.
 */
template <class Worker>
void guardedCall(Worker worker, FileControlBlock *fcb, ProgramContext *ctx)
{
    if (__builtin_expect((fcb == nullptr) | (ctx == nullptr), 0))
        return rtqRefuseCall(fcb);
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
    rtqReportAbnormalEnd();
}

}  // namespace rtq
#endif

#endif
