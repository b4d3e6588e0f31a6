/*
 * The guarded call that every entry routine is: a per-thread recovery point
 * installed in the host's thread storage block around the verb's worker, the
 * previous one put back on both exits, and the abnormal end reported to the
 * host through rtqDebugStartMsg.
 */
#ifndef RTQ_GUARDED_CALL_H
#define RTQ_GUARDED_CALL_H

#include "host/rtq_records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*RtqWorker)(FileControlBlock *fcb, ProgramContext *ctx);

/* Runs worker(fcb, ctx) under a recovery point of the calling thread. */
void rtqGuardedCall(RtqWorker worker, FileControlBlock *fcb, ProgramContext *ctx);

#ifdef __cplusplus
}
#endif

#endif
