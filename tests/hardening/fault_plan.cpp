/*
 * The shims behind FaultPlan: one per platform entry, each counting its
 * calls against the armed fault and otherwise passing through to the
 * back end's own entry.
 */
#include "fault_plan.h"

#include <dirent.h>

namespace hardening {

namespace {

// The platform entries a fault can hit, one for each shim below; hits() maps each Fault to the
// entry it counts.
enum class Entry { Open, Read, Write, Seek, Truncate, Lock, Kind, Exists, Close };

// Shared by every shim and by FaultPlan: table is where the shims are installed, real holds the
// entries they pass through to, nth is the 1-based call to fail (0 leaves the plan disarmed) and
// seen counts only the calls the armed fault hits.
struct State {
    LsPlatform *table = nullptr;
    LsPlatform real{};
    Fault fault = Fault::FailOpen;
    size_t nth = 0;
    size_t seen = 0;
    bool fired = false;
    bool full = false;       // after a short write: no byte fits any more
    int step = -1;
    int firedStep = -1;
} state;

bool hits(Fault fault, Entry entry)
{
    switch (fault) {
    case Fault::FailOpen: return entry == Entry::Open;
    case Fault::FailRead: return entry == Entry::Read;
    case Fault::FailWrite:
    case Fault::ShortWrite:
    case Fault::PartialWrite: return entry == Entry::Write;
    case Fault::FailSeek: return entry == Entry::Seek;
    case Fault::FailTruncate: return entry == Entry::Truncate;
    case Fault::FailLock: return entry == Entry::Lock;
    case Fault::FailKind: return entry == Entry::Kind;
    case Fault::FailExists: return entry == Entry::Exists;
    case Fault::FailClose: return entry == Entry::Close;
    // Interrupt counts across all nine entries, so with nth 4 the fourth platform call of any kind
    // fails.
    case Fault::Interrupt: return true;
    }
    return false;
}

// True when this call is the one to fail.
bool strikes(Entry entry)
{
    // With FailRead armed at nth 3, opens and writes leave seen alone and the third read fails;
    // since seen keeps growing past nth, the fault fires once per arm().
    if (state.nth == 0 || !hits(state.fault, entry))
        return false;
    if (++state.seen != state.nth)
        return false;
    state.fired = true;
    state.firedStep = state.step;
    return true;
}

// The error a struck call answers with (transfers and queries alike).
int errorOf(Fault fault)
{
    switch (fault) {
    // Codes come back negated, the form the shims return in place of a result.
    case Fault::Interrupt: return -LS_PE_INTR;
    case Fault::FailLock: return -LS_PE_INUSE;
    case Fault::FailOpen: return -LS_PE_REFUSED;
    default: return -LS_PE_IO;
    }
}

intptr_t shimOpen(const char *path, int how)
{
    return strikes(Entry::Open) ? errorOf(state.fault) : state.real.open(path, how);
}

intptr_t shimRead(intptr_t h, void *buffer, size_t size)
{
    return strikes(Entry::Read) ? errorOf(state.fault) : state.real.read(h, buffer, size);
}

intptr_t shimWrite(intptr_t h, const void *data, size_t size)
{
    // Checked before strikes(), so after a ShortWrite every later write fails without reaching the
    // file and without adding to seen.
    if (state.full)
        return -LS_PE_IO;
    if (!strikes(Entry::Write))
        return state.real.write(h, data, size);
    switch (state.fault) {
    case Fault::ShortWrite: {
        state.full = true;
        // A write of 7 bytes stores 3; a write of 1 byte stores nothing and answers 0.
        const size_t part = size / 2;
        return part == 0 ? 0 : state.real.write(h, data, part);
    }
    case Fault::PartialWrite: {
        const size_t part = size / 2;
        // A write of 7 bytes stores 3; a 1-byte write stores its byte, so every PartialWrite call
        // moves the file forward by at least one byte.
        return state.real.write(h, data, part == 0 ? size : part);
    }
    default:
        return errorOf(state.fault);
    }
}

int64_t shimSeek(intptr_t h, int64_t offset, int whence)
{
    return strikes(Entry::Seek) ? errorOf(state.fault) : state.real.seek(h, offset, whence);
}

int shimTruncate(intptr_t h, int64_t length)
{
    return strikes(Entry::Truncate) ? errorOf(state.fault) : state.real.truncate(h, length);
}

int shimLock(intptr_t h, int kind)
{
    return strikes(Entry::Lock) ? errorOf(state.fault) : state.real.lock(h, kind);
}

int shimKind(intptr_t h)
{
    return strikes(Entry::Kind) ? errorOf(state.fault) : state.real.kind(h);
}

int shimExists(const char *path)
{
    return strikes(Entry::Exists) ? errorOf(state.fault) : state.real.exists(path);
}

int shimClose(intptr_t h)
{
    // The handle is gone whatever a close answers, so the real close runs
    // first and only the answer is faulted.
    const int r = state.real.close(h);
    return strikes(Entry::Close) ? errorOf(state.fault) : r;
}

} // namespace

const char *nameOf(Fault fault)
{
    switch (fault) {
    case Fault::FailOpen: return "FailOpen";
    case Fault::FailRead: return "FailRead";
    case Fault::FailWrite: return "FailWrite";
    case Fault::ShortWrite: return "ShortWrite";
    case Fault::PartialWrite: return "PartialWrite";
    case Fault::FailSeek: return "FailSeek";
    case Fault::FailTruncate: return "FailTruncate";
    case Fault::FailLock: return "FailLock";
    case Fault::FailKind: return "FailKind";
    case Fault::FailExists: return "FailExists";
    case Fault::FailClose: return "FailClose";
    case Fault::Interrupt: return "Interrupt";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

bool isInvisible(Fault fault)
{
    return fault == Fault::Interrupt || fault == Fault::PartialWrite;
}

FaultPlan::FaultPlan(LsPlatform *table, const LsPlatform *defaults)
{
    // State is cleared first so counters and a full disk left by an earlier plan do not carry
    // over, and real is copied before the table is overwritten, which keeps the entries intact
    // even if defaults and table are the same object.
    state = State{};
    state.table = table;
    state.real = *defaults;
    *table = LsPlatform{shimOpen, shimRead, shimWrite, shimSeek, shimTruncate,
                        shimLock, shimKind, shimExists, shimClose};
}

FaultPlan::~FaultPlan()
{
    *state.table = state.real;
    // Cleared after the table is put back, leaving nth at 0 so no shim can strike until the next
    // plan.
    state = State{};
}

void FaultPlan::arm(Fault fault, size_t nth)
{
    state.fault = fault;
    state.nth = nth;
    state.seen = 0;
    state.fired = false;
    state.full = false;
    state.step = -1;
    // Every counter and the full flag go back to their starting values, so each armed position
    // starts from a clean disk and a fresh count; the step stays -1 until setStep().
    state.firedStep = -1;
}

void FaultPlan::setStep(int step) { state.step = step; }
bool FaultPlan::fired() const { return state.fired; }
int FaultPlan::firedAtStep() const { return state.firedStep; }
size_t FaultPlan::callsSeen() const { return state.seen; }

int openDescriptorCount()
{
    // Answers -1 where /proc is not mounted. The count includes the directory's dot entries and
    // its own open descriptor, so only a difference between two counts says anything.
    DIR *dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (readdir(dir) != nullptr)
        ++count;
    closedir(dir);
    return count;
}

} // namespace hardening
