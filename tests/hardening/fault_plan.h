/*
 * Faults for whole-session sweeps: swaps the loaded handler's platform
 * table for shims that count the calls of one kind and make the Nth one
 * fail in a chosen way (refused, failed, short, partial, interrupted), and
 * note which step of the session was running when it happened. The shims
 * do the real call whenever they do not fail it, so the rest of the
 * session runs against the real file system.
 */
#ifndef RTQ_HARDENING_FAULT_PLAN_H
#define RTQ_HARDENING_FAULT_PLAN_H

#include <cstddef>

#include "stream/ls_platform.h"

namespace hardening {

enum class Fault {
    FailOpen,      // the open is refused
    FailRead,      // a read fails
    FailWrite,     // a write fails, nothing written
    ShortWrite,    // a write stores part of its bytes; the file is full from then on
    PartialWrite,  // a write stores part of its bytes; the next call carries on
    FailSeek,
    FailTruncate,
    FailLock,      // another opener holds the file
    FailKind,      // the kind of file cannot be told
    FailExists,    // the existence test fails
    FailClose,     // the handle is closed, but the close reports failure
    Interrupt      // any call: interrupted before doing anything (a close: after)
};

const char *nameOf(Fault fault);

/* Faults a caller must never see: the session runs as if there were none. */
bool isInvisible(Fault fault);

/*
 * Installed on construction over the table, put back on destruction. One
 * at a time per process: the shims are plain functions over shared state.
 */
class FaultPlan {
public:
    FaultPlan(LsPlatform *table, const LsPlatform *defaults);
    ~FaultPlan();
    FaultPlan(const FaultPlan &) = delete;
    FaultPlan &operator=(const FaultPlan &) = delete;

    /* From now on, the nth call (1-based) of the calls this fault hits fails. */
    void arm(Fault fault, size_t nth);
    /* The step of the session now running; recorded when the fault fires. */
    void setStep(int step);

    bool fired() const;
    int firedAtStep() const;
    /* Calls of the fault's kind since arm(), the failed one included. */
    size_t callsSeen() const;
};

/* Open descriptors of this process: a stream's handle left open shows here. */
int openDescriptorCount();

} // namespace hardening

#endif
