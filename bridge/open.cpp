/*
 * OPEN and CLOSE of a LINE SEQUENTIAL file through the bridge: the name
 * mapped as libcob maps it, the devices, the handler's file, libcob's own
 * record of the file kept in step, CLOSE REEL and WITH LOCK, and what the
 * last BEFORE phrase still owes written at CLOSE.
 */
#include <cstdio>
#include <cstring>
#include <exception>

#include "bridge/devices.h"
#include "bridge/fcd.h"
#include "bridge/libcob_record.h"
#include "bridge/names.h"
#include "bridge/platform.h"
#include "bridge/slot.h"
#include "bridge/verbs.h"

namespace rtqbridge {

namespace {

// Statuses the bridge gives itself, before or instead of the handler.
constexpr int kStatusNoHandler = 30;     // the handler could not be reached
constexpr int kStatusBadName = 31;       // the name cannot be mapped
constexpr int kStatusModeRefused = 37;   // KEYBOARD not INPUT, DISPLAY INPUT
constexpr int kStatusClosedLocked = 38;  // OPEN after CLOSE WITH LOCK
constexpr int kStatusNotOpen = 42;       // CLOSE of a file that is not open

rtq::OpenMode modeOf(Variant variant)
{
    switch (variant) {
    case Variant::OpenOutput:
        return rtq::OpenMode::Output;
    case Variant::OpenInputOutput:
        return rtq::OpenMode::InputOutput;
    case Variant::OpenExtend:
        return rtq::OpenMode::Extend;
    default:
        return rtq::OpenMode::Input;
    }
}

/* An ASSIGN data item that was never given storage, as an FCD without
 * libcob's record shows it: libcob puts the text of its message (never
 * translated) in place of a name. GnuCOBOL's own OPEN gives 31. */
bool unallocatedName(std::string assigned)
{
    static const char message[] = "field with NULL address";
    while (!assigned.empty() && assigned.back() == ' ')
        assigned.pop_back();
    return assigned == message;
}

/* The devices: the handler opens the process's own standard streams. */
int prepareDevice(LsFile &f, NameKind kind, rtq::OpenMode &mode, std::string &name)
{
    if (kind == NameKind::StandardInput) {
        f.keyboard = true;
        name = deviceName(kind);
    } else if (kind == NameKind::StandardOutput) {
        f.display = true;
        name = deviceName(kind);
        mode = rtq::OpenMode::Output;  // nothing there to empty or append to
    }
    return 0;
}

int openHandlerFile(LsFile &f, const OpenFields &in, const std::string &name, rtq::OpenMode mode)
{
    rtq::FileSpec spec;
    spec.name = name;
    spec.maxRecordLength = in.maxLength;
    spec.minRecordLength = in.minLength;
    spec.optional = in.optional;
    int status;
    try {
        shareHostRuntime();
        f.file = std::make_unique<rtq::File>(spec);
        status = f.file->open(mode);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "rtqfh: %s\n", e.what());
        return kStatusNoHandler;
    }
    if (status < 10 && !f.file->isOpen())
        return kStatusNoHandler;
    return status;
}

/* What the last BEFORE phrase still owes, then the handler's CLOSE. */
int closeWithOwed(LsFile *f)
{
    const AdvancePlan plan = planClose(f->owed);
    int status = 0;
    for (int i = 0; i < plan.count && status < 10; ++i)
        status = slotWrite(*f, nullptr, 0, plan.writes[i]);
    f->owed = Owed{};
    const int closed = f->file->close();
    return status >= 10 && closed < 10 ? status : closed;
}

/*
 * CANCEL of a called program closes its files through libcob alone (no
 * call reaches the bridge) and frees libcob's records of them. libcob's
 * close fcloses the stand-in the record holds, which lands here: the
 * bridge closes that file as libcob's CLOSE would have, or ends the lock
 * of a file closed WITH LOCK.
 */
void releasedByLibcob(uintptr_t key)
{
    if (LsFile *f = fileWithHandle(key)) {
        (void)closeWithOwed(f);
        forget(f);
    } else {
        unlock(key);
    }
}

const void *lockOwner(const cob_file *record, const OpenFields &in)
{
    return record != nullptr ? static_cast<const void *>(record) : in.record;
}

int openNew(FCD3 *fcd, const Operation &op, const OpenFields &in, cob_file *record)
{
    rtq::OpenMode mode = modeOf(op.variant);
    if (lockedFor(lockOwner(record, in), in.assigned))
        return kStatusClosedLocked;
    std::string name;
    const NameKind kind = mapAssignedName(in.assigned.data(), in.assigned.size(), name);
    if (kind == NameKind::Unmappable || (record == nullptr && unallocatedName(in.assigned)))
        return kStatusBadName;
    if ((kind == NameKind::StandardInput && mode != rtq::OpenMode::Input) ||
        (kind == NameKind::StandardOutput && mode != rtq::OpenMode::Output && mode != rtq::OpenMode::Extend))
        return kStatusModeRefused;

    auto f = std::make_unique<LsFile>();
    f->assigned = in.assigned;
    f->recordKey = in.record;
    f->lockOwner = lockOwner(record, in);
    std::memcpy(f->longest, fcd->maxRecLen, sizeof f->longest);
    int status = prepareDevice(*f, kind, mode, name);
    if (status == 0)
        status = openHandlerFile(*f, in, name, mode);
    if (status >= 10)
        return status;
    if (f->display) {
        // Each record goes out at once, as on a terminal, and blank lines
        // need no switch to binary mode, which a standard stream cannot make.
        f->file->fcb().stateFlags |= RTQ_STATE_INTERACTIVE;
    }
    closeAtExit(closeWithOwed);
    f->statusItem = f->file->statusItem();
    if (!f->display && !f->keyboard)
        f->diskItem = f->statusItem;
    void *handle = adopt(std::move(f));
    markOpened(record, reinterpret_cast<uintptr_t>(handle), releasedByLibcob);
    writeOpened(fcd, op.variant, handle);
    return status;
}

/* GnuCOBOL's own CLOSE of a KEYBOARD or DISPLAY file that is not open
 * succeeds: the device is never the program's to lose. */
bool namesDevice(const FCD3 *fcd)
{
    OpenFields in;
    std::string name;
    if (readOpen(fcd, in) != 0)
        return false;
    const NameKind kind = mapAssignedName(in.assigned.data(), in.assigned.size(), name);
    return kind == NameKind::StandardInput || kind == NameKind::StandardOutput;
}

}  // namespace

int openFile(FCD3 *fcd, const Operation &op)
{
    OpenFields in;
    int status = readOpen(fcd, in);
    cob_file *record = status == 0 ? libcobRecordOf(fcd) : nullptr;
    if (LsFile *open = fileOf(fcd)) {
        // Opened twice: the host's answer, the open file untouched.
        return open->file->open(rtq::OpenMode::Input);
    }
    if (record != nullptr && !currentAssignment(record, in.assigned))
        status = kStatusBadName;
    if (status == 0)
        status = openNew(fcd, op, in, record);
    if (status >= 10)
        markOpenRefused(fcd);
    return status;
}

int closeFile(FCD3 *fcd, LsFile *f, const Operation &op)
{
    if (f == nullptr)
        return namesDevice(fcd) ? 0 : kStatusNotOpen;
    const CloseKind kind = readClose(fcd, op.variant);
    if (kind == CloseKind::Reel) {
        const int status = f->file->closeReel();
        // libcob frees this FCD when we return; the file lives on.
        f->reelClosed = true;
        fcd->fileHandle = nullptr;
        return status;
    }
    cob_file *record = libcobRecordOf(fcd);
    const int status = closeWithOwed(f);
    // A device is never locked: GnuCOBOL's own opens it again after LOCK.
    const bool locked = status < 10 && kind == CloseKind::Lock && !f->keyboard && !f->display;
    const uintptr_t key = reinterpret_cast<uintptr_t>(handleOf(f));
    if (locked)
        lockFor(f->lockOwner, f->assigned, key);
    writeClosed(fcd);
    // Closed for the bridge whatever the handler answered: so for libcob too.
    markClosed(record, locked, key, releasedByLibcob);
    forget(f);
    return status;
}

}  // namespace rtqbridge
