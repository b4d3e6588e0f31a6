/*
 * The injector's shims: one per platform entry, each journalling its call,
 * asking whether this call is the one to strike, and otherwise passing it
 * to the back end's own entry.
 */
#include "fault_injector.h"

namespace faults {

namespace {

struct State {
    LsPlatform *table = nullptr;
    LsPlatform real{};
    Fault fault{};
    size_t nth = 0;
    size_t every = 0;
    size_t counted = 0;
    bool fired = false;
    bool full = false;  // after a short write: no byte fits any more
    int step = -1;
    int firedStep = -1;
    std::vector<Call> calls;
} state;

// Journals the call; true when it is to be struck.
bool strikes(Entry entry, const void *data = nullptr, size_t size = 0)
{
    state.calls.push_back(
        {entry, data != nullptr ? std::string(static_cast<const char *>(data), size) : std::string(), false});
    if (state.nth == 0 || !(state.fault.entries & only(entry)))
        return false;
    const size_t n = ++state.counted;
    const bool struck = n == state.nth || (state.every != 0 && n > state.nth && (n - state.nth) % state.every == 0);
    if (!struck)
        return false;
    state.calls.back().failed = true;
    if (!state.fired)
        state.firedStep = state.step;
    state.fired = true;
    return true;
}

// The answer of a struck call: the error asked for, or the entry's usual one
// (the system refuses an open; anything else is an input/output failure).
int errorOf(Entry entry)
{
    if (state.fault.error != 0)
        return state.fault.error;
    switch (entry) {
    case Entry::Open: return -LS_PE_REFUSED;
    default: return -LS_PE_IO;
    }
}

intptr_t shimOpen(const char *path, int how)
{
    return strikes(Entry::Open) ? errorOf(Entry::Open) : state.real.open(path, how);
}

intptr_t shimRead(intptr_t h, void *buffer, size_t size)
{
    return strikes(Entry::Read) ? errorOf(Entry::Read) : state.real.read(h, buffer, size);
}

intptr_t shimWrite(intptr_t h, const void *data, size_t size)
{
    if (state.full)
        return -LS_PE_IO;
    if (!strikes(Entry::Write, data, size))
        return state.real.write(h, data, size);
    const size_t half = size / 2;
    switch (state.fault.effect) {
    case Effect::ShortWrite:
        state.full = true;
        return half == 0 ? 0 : state.real.write(h, data, half);
    case Effect::PartialWrite:
        return state.real.write(h, data, half == 0 ? size : half);
    case Effect::Error:
        break;
    }
    return errorOf(Entry::Write);
}

int64_t shimSeek(intptr_t h, int64_t offset, int whence)
{
    return strikes(Entry::Seek) ? errorOf(Entry::Seek) : state.real.seek(h, offset, whence);
}

int shimTruncate(intptr_t h, int64_t length)
{
    return strikes(Entry::Truncate) ? errorOf(Entry::Truncate) : state.real.truncate(h, length);
}

int shimKind(intptr_t h)
{
    return strikes(Entry::Kind) ? errorOf(Entry::Kind) : state.real.kind(h);
}

int shimExists(const char *path)
{
    return strikes(Entry::Exists) ? errorOf(Entry::Exists) : state.real.exists(path);
}

int shimClose(intptr_t h)
{
    // The handle is gone whatever a close answers, so the real close runs
    // first and only the answer is struck.
    const bool struck = strikes(Entry::Close);
    const int r = state.real.close(h);
    return struck ? errorOf(Entry::Close) : r;
}

} // namespace

const char *nameOf(Entry entry)
{
    static const char *const names[] = {"open", "read", "write", "seek", "truncate", "kind", "exists", "close"};
    return names[static_cast<int>(entry)];
}

Injector::Injector(LsPlatform *table, const LsPlatform *real)
{
    state = State{};
    state.table = table;
    state.real = *real;
    *table = LsPlatform{shimOpen, shimRead, shimWrite, shimSeek, shimTruncate, shimKind, shimExists, shimClose};
}

Injector::~Injector()
{
    *state.table = state.real;
    state = State{};
}

void Injector::arm(const Fault &fault, size_t nth, size_t every)
{
    state.fault = fault;
    state.nth = nth;
    state.every = every;
    state.counted = 0;
    state.fired = false;
    state.full = false;
    state.firedStep = -1;
    state.calls.clear();
}

void Injector::setStep(int step) { state.step = step; }
int Injector::firedAtStep() const { return state.firedStep; }
bool Injector::fired() const { return state.fired; }
size_t Injector::count() const { return state.calls.size(); }
size_t Injector::counted() const { return state.counted; }
const std::vector<Call> &Injector::calls() const { return state.calls; }

size_t Injector::count(Entry entry) const
{
    size_t n = 0;
    for (const Call &c : state.calls)
        n += c.entry == entry;
    return n;
}

std::string describe(const std::vector<Call> &calls)
{
    std::string s;
    for (const Call &c : calls)
        s += std::string(s.empty() ? "" : " ") + nameOf(c.entry) + (c.failed ? "!" : "");
    return s;
}

} // namespace faults
