/*
 * OPEN and CLOSE of a LINE SEQUENTIAL file through the bridge: the name
 * mapped as libcob maps it, the devices, the handler's file, libcob's own
 * record of the file kept in step, CLOSE REEL and WITH LOCK, and what the
 * last BEFORE phrase still owes written at CLOSE.
 */
#include <libintl.h>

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
constexpr int kStatusNoDevice = 30;      // no pipe for the device, or none holds a record
constexpr int kStatusOutputLost = 30;    // DISPLAY: stdout did not take the bytes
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

/* An ASSIGN data item that was never given storage: libcob hands over the
 * text of its message in place of a name (GnuCOBOL's own OPEN gives 31). */
bool unallocatedName(std::string assigned)
{
    static const char message[] = "field with NULL address";
    while (!assigned.empty() && assigned.back() == ' ')
        assigned.pop_back();
    return assigned == message || assigned == dgettext("gnucobol", message);
}

/* The devices: the handler is given a pipe of the bridge's own to open. */
int prepareDevice(LsFile &f, NameKind kind, uint32_t longest, rtq::OpenMode &mode, std::string &name)
{
    if (kind == NameKind::StandardInput) {
        auto pipe = DevicePipe::make(true);
        // The handler must find a record's worth in the pipe at every READ.
        if (pipe == nullptr || std::size_t(longest) + 2 >= pipe->capacity())
            return kStatusNoDevice;
        f.keyboard = std::make_unique<Keyboard>(std::move(pipe));
        name = f.keyboard->name();
    } else if (kind == NameKind::StandardOutput) {
        auto pipe = DevicePipe::make(false);
        if (pipe == nullptr)
            return kStatusNoDevice;
        f.display = std::make_unique<Display>(std::move(pipe));
        name = f.display->name();
        mode = rtq::OpenMode::Output;  // a pipe: nothing there to empty
        std::fflush(stdout);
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
        return kStatusNoDevice;
    }
    if (status < 10 && !f.file->isOpen())
        return kStatusNoDevice;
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
    int closed = f->file->close();
    if (f->display && !f->display->relay() && closed < 10)
        closed = kStatusOutputLost;
    return status >= 10 && closed < 10 ? status : closed;
}

/*
 * CANCEL of a called program closes its files through libcob alone and
 * frees libcob's records of them, FCDs and all; the bridge hears nothing.
 * The program's next OPEN of such a file (a record libcob has closed, with
 * the same record area and name as a file the bridge still has open) is
 * where the bridge finds out: it closes its file as libcob's CLOSE would
 * have, so the OPEN finds the file as after that CLOSE.
 */
void settleCancelled(const OpenFields &in)
{
    while (LsFile *f = openWith(in.record, in.assigned)) {
        (void)closeWithOwed(f);
        forget(f);
    }
}

int openNew(FCD3 *fcd, const Operation &op, const OpenFields &in, cob_file *record)
{
    rtq::OpenMode mode = modeOf(op.variant);
    if (lockedFor(in.record, in.assigned))
        return kStatusClosedLocked;
    std::string name;
    const NameKind kind = mapAssignedName(in.assigned.data(), in.assigned.size(), name);
    if (kind == NameKind::Unmappable || unallocatedName(in.assigned))
        return kStatusBadName;
    if ((kind == NameKind::StandardInput && mode != rtq::OpenMode::Input) ||
        (kind == NameKind::StandardOutput && mode != rtq::OpenMode::Output && mode != rtq::OpenMode::Extend))
        return kStatusModeRefused;

    auto f = std::make_unique<LsFile>();
    f->assigned = in.assigned;
    f->recordKey = in.record;
    std::memcpy(f->longest, fcd->maxRecLen, sizeof f->longest);
    int status = prepareDevice(*f, kind, in.maxLength, mode, name);
    if (status == 0)
        status = openHandlerFile(*f, in, name, mode);
    if (status >= 10)
        return status;
    if (f->keyboard)
        f->keyboard->handedOver();
    if (f->display) {
        f->display->handedOver();
        // Each record goes out at once, as on a terminal, and blank lines
        // need no switch to binary mode on a pipe.
        f->file->fcb().stateFlags |= RTQ_STATE_INTERACTIVE;
    }
    closeAtExit(closeWithOwed);
    f->statusItem = f->file->statusItem();
    if (!f->display && !f->keyboard)
        f->diskItem = f->statusItem;
    if (record != nullptr && record->open_mode == COB_OPEN_CLOSED) {
        // What libcob's own last open of the file left (SORT GIVING) is
        // closed and gone; libcob's close at exit must not close it again.
        record->file = nullptr;
        record->fd = -1;
    }
    writeOpened(fcd, op.variant, adopt(std::move(f)));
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
    if (record != nullptr && record->open_mode == COB_OPEN_CLOSED)
        settleCancelled(in);
    if (LsFile *open = fileOf(fcd)) {
        // Opened twice: the host's answer, the open file untouched.
        return open->file->open(rtq::OpenMode::Input);
    }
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
    const bool locks = status < 10 && kind == CloseKind::Lock && !f->keyboard && !f->display;
    if (locks)
        lockFor(f->recordKey, f->assigned);
    writeClosed(fcd);
    // Closed for the bridge whatever the handler answered: so for libcob too.
    markClosed(record, locks);
    forget(f);
    return status;
}

}  // namespace rtqbridge
