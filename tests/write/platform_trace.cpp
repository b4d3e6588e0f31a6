/*
 * The platform-table recorder: one forwarding function per entry, sharing a
 * process-wide journal and countdown.
 */
#include "platform_trace.h"

#include <dirent.h>

namespace platformtrace {

namespace {

// The shared state: real is the handler's own table that every forwarding function calls through,
// calls is the journal, failAt is the 1-based position that fails (0 for none), and when byEntry
// is set only calls of entry are counted, in seenOfEntry.
struct State {
    const LsPlatform *real = nullptr;
    std::vector<Call> calls;
    size_t failAt = 0;
    bool byEntry = false;
    Entry entry = Entry::Open;
    size_t seenOfEntry = 0;
};

State &state()
{
    // A function-local static, because the table's entries are plain function pointers with no
    // context, so they all reach the same State through here.
    static State s;
    return s;
}

/* Journals the call; true when this one is to fail. */
bool record(Entry e, std::string bytes = {})
{
    State &s = state();
    s.calls.push_back({e, std::move(bytes), false});
    // Without byEntry a call's position is its place in the journal: after arm(3) the third call
    // of any entry fails. With byEntry, other entries are still journalled but never fail:
    // armEntry(Write, 2) fails the second write whatever comes between.
    size_t position = s.calls.size();
    if (s.byEntry) {
        if (e != s.entry)
            return false;
        position = ++s.seenOfEntry;
    }
    if (s.failAt != 0 && position == s.failAt) {
        s.calls.back().failed = true;
        return true;
    }
    return false;
}

intptr_t tOpen(const char *path, int how)
{
    // A refused open never reaches the real table, so no handle is made for it.
    return record(Entry::Open) ? -LS_PE_REFUSED : state().real->open(path, how);
}

intptr_t tRead(intptr_t handle, void *buffer, size_t size)
{
    return record(Entry::Read) ? -LS_PE_IO : state().real->read(handle, buffer, size);
}

intptr_t tWrite(intptr_t handle, const void *data, size_t size)
{
    // The bytes are journalled even for the write that is made to fail, which writes nothing.
    if (record(Entry::Write, std::string(static_cast<const char *>(data), size)))
        return -LS_PE_IO;
    return state().real->write(handle, data, size);
}

int64_t tSeek(intptr_t handle, int64_t offset, int whence)
{
    return record(Entry::Seek) ? -LS_PE_IO : state().real->seek(handle, offset, whence);
}

int tTruncate(intptr_t handle, int64_t length)
{
    return record(Entry::Truncate) ? -LS_PE_IO : state().real->truncate(handle, length);
}

int tLock(intptr_t handle, int kind)
{
    return record(Entry::Lock) ? -LS_PE_REFUSED : state().real->lock(handle, kind);
}

int tKind(intptr_t handle)
{
    return record(Entry::Kind) ? -LS_PE_IO : state().real->kind(handle);
}

int tExists(const char *path)
{
    return record(Entry::Exists) ? -LS_PE_IO : state().real->exists(path);
}

int tClose(intptr_t handle)
{
    // The handle is gone either way, so a failed close still releases it.
    bool fail = record(Entry::Close);
    int rc = state().real->close(handle);
    return fail ? -LS_PE_IO : rc;
}

} // namespace

const char *nameOf(Entry e)
{
    static const char *const names[] = {"open", "read", "write", "seek", "truncate",
                                        "lock", "kind", "exists", "close"};
    // Indexed by the enum's value, so these names must stay in the order Entry declares.
    return names[static_cast<int>(e)];
}

Recorder::Recorder(testhost::Handler &h) : h_(h)
{
    // The real table is kept before the handler's table is overwritten, and arm(0) starts with an
    // empty journal and no fault.
    state().real = h.platformDefault;
    arm(0);
    *h.platform = LsPlatform{tOpen, tRead, tWrite, tSeek, tTruncate, tLock, tKind, tExists, tClose};
}

Recorder::~Recorder()
{
    h_.restorePlatform();
}

void Recorder::arm(size_t failAt)
{
    state().calls.clear();
    state().failAt = failAt;
    state().byEntry = false;
}

void Recorder::armEntry(Entry entry, size_t nth)
{
    // arm() clears byEntry, so the entry fields are set only after it.
    arm(nth);
    state().byEntry = true;
    state().entry = entry;
    state().seenOfEntry = 0;
}

const std::vector<Call> &Recorder::calls() const
{
    return state().calls;
}

bool Recorder::faultFired() const
{
    for (const Call &c : state().calls)
        if (c.failed)
            return true;
    return false;
}

int openDescriptors()
{
    int n = 0;
    // Every entry is counted, "." and ".." and the directory's own descriptor among them, so the
    // figure serves for comparing two counts; it is 0 when the directory cannot be opened.
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr)
            ++n;
        closedir(d);
    }
    return n;
}

} // namespace platformtrace
