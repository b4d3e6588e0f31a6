/*
 * The external file handler entry rtqfh: what a GnuCOBOL program compiled
 * with -fcallfh=rtqfh calls for every file operation. A LINE SEQUENTIAL file
 * (fileOrg 0) is served through the host API of librtqrlib and the handler
 * it loads, one rtq::File per open file; any other organisation, and a
 * REPORT WRITER file, goes on to libcob's own EXTFH untouched.
 *
 * What the bridge adds on top of the handler:
 *  - the FCD's fields in and out: the name (mapped as libcob maps it), the
 *    record area and lengths, OPTIONAL, the open mode and the two status
 *    digits;
 *  - ADVANCING: libcob hands over the phrase of every WRITE, BEFORE included,
 *    while the handler's records can only say how a record's line is
 *    separated from the one before it. The bridge keeps what a BEFORE phrase
 *    still owes and settles it at the next WRITE or at CLOSE, so every
 *    record stands on the line a printer would put it on; a record written
 *    AFTER and one written BEFORE never share a line (see advanceFor);
 *  - KEYBOARD and DISPLAY: standard input is read where it stands; standard
 *    output is never opened by name (that would empty a file it is
 *    redirected to) but fed through a pipe whose bytes the bridge passes on
 *    to the C library's stdout after every record, in order with the
 *    program's DISPLAY statements;
 *  - the life of the file across FCDs: libcob frees a file's FCD after every
 *    CLOSE, REEL and UNIT included, and builds a new one for the next
 *    operation, so a file closed REEL (still open) is found again by its
 *    record area and name;
 *  - files still open when the program ends are closed at exit, as libcob
 *    closes its own;
 *  - CLOSE WITH LOCK: libcob leaves the refusal of a later OPEN (38) to
 *    whoever serves the file, so the bridge keeps the locked files;
 *  - the cost of a WRITE in a loop: a plain WRITE to a disk file goes
 *    straight into the handler's write slot, with the host's own checks
 *    made beforehand.
 *
 * GnuCOBOL programs are single-threaded; so is this entry.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bridge/names.h"
#include "handler/white_space.h"
#include "rtqrlib/rtq_host.h"

// libcob's header last: it defines field-name macros (recPtr, fileHandle).
#include "bridge/rtqfh.h"

namespace {

using rtqbridge::NameKind;

// Statuses the bridge gives itself, before or instead of the handler.
constexpr int kStatusBadFcd = 30;        // record area missing, host refused
constexpr int kStatusOutputLost = 30;    // DISPLAY: stdout did not take the bytes
constexpr int kStatusBadName = 31;       // the name cannot be mapped
constexpr int kStatusModeRefused = 37;   // KEYBOARD not INPUT, DISPLAY INPUT
constexpr int kStatusClosedLocked = 38;  // OPEN after CLOSE WITH LOCK
constexpr int kStatusNotOpen = 42;       // CLOSE of a file that is not open
constexpr int kStatusReadRefused = 47;   // READ of a file not open INPUT / I-O
constexpr int kStatusWriteRefused = 48;  // WRITE of a file not open OUTPUT / EXTEND
constexpr int kStatusUnknownOp = 91;     // an operation LINE SEQUENTIAL has not

// What a BEFORE phrase still owes after its record.
enum class Owed { Nothing, Lines, Page };

struct LsFile {
    std::unique_ptr<rtq::File> file;
    unsigned char *statusItem = nullptr;  // the File's status item (ASCII digits)
    unsigned char *diskItem = nullptr;    // the same, for a file that is not DISPLAY
    std::string assigned;          // the name as the FCD gave it (for REEL)
    unsigned char *recordKey = nullptr;
    bool reelClosed = false;       // its FCD was freed by a CLOSE REEL/UNIT
    Owed owed = Owed::Nothing;
    unsigned owedLines = 0;
    int relayRead = -1;            // DISPLAY: our end of the pipe
    std::size_t relayCapacity = 0;
    std::string lineEndSent;       // DISPLAY: line end sent ahead of the handler
    std::string carried;           // READ: bytes of a long line past the record
    bool carriedEndsLine = false;
    int owedReadStatus = 0;        // READ: an AT END met while bytes were carried
};

std::vector<LsFile *> &liveFiles()
{
    static auto *files = new std::vector<LsFile *>;
    return *files;
}

/*
 * Files closed WITH LOCK, for the rest of the run. libcob builds a new FCD
 * for every OPEN, so a file connector is known again only by what stays the
 * same: its record area and its assigned name (as for CLOSE REEL).
 */
struct LockedFile {
    const unsigned char *recordKey;
    std::string assigned;
};

std::vector<LockedFile> &lockedFiles()
{
    static auto *files = new std::vector<LockedFile>;
    return *files;
}

bool closedWithLock(const FCD3 *fcd, const std::string &assigned)
{
    for (const LockedFile &l : lockedFiles())
        if (l.recordKey == fcd->recPtr && l.assigned == assigned)
            return true;
    return false;
}

// The live file met last: a program writing or reading one file in a loop
// finds it without a walk of the list. Null, or always a live file.
LsFile *recentFile = nullptr;

void setStatus(FCD3 *fcd, int status)
{
    static const char digits[] =
        "0001020304050607080910111213141516171819"
        "2021222324252627282930313233343536373839"
        "4041424344454647484950515253545556575859"
        "6061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const unsigned pair = static_cast<unsigned>(status) % 100 * 2;
    fcd->fileStatus[0] = static_cast<unsigned char>(digits[pair]);
    fcd->fileStatus[1] = static_cast<unsigned char>(digits[pair + 1]);
}

unsigned load2(const unsigned char *f)
{
    return (unsigned(f[0]) << 8) | f[1];
}

unsigned load4(const unsigned char *f)
{
    return (unsigned(f[0]) << 24) | (unsigned(f[1]) << 16) | (unsigned(f[2]) << 8) | f[3];
}

void store4(unsigned value, unsigned char *f)
{
    f[0] = static_cast<unsigned char>(value >> 24);
    f[1] = static_cast<unsigned char>(value >> 16);
    f[2] = static_cast<unsigned char>(value >> 8);
    f[3] = static_cast<unsigned char>(value);
}

std::string assignedName(const FCD3 *fcd)
{
    if (fcd->fnamePtr == nullptr)
        return {};
    return std::string(fcd->fnamePtr, load2(fcd->fnameLen));
}

// The FCD's file, if it is one of ours: fileHandle is trusted only when it
// names a live file, so a stray value in a hand-made FCD is harmless.
LsFile *fileOf(FCD3 *fcd)
{
    void *handle = fcd->fileHandle;
    if (handle == nullptr)
        return nullptr;
    if (handle == recentFile)
        return recentFile;
    for (LsFile *f : liveFiles()) {
        if (f == handle) {
            recentFile = f;
            return f;
        }
    }
    return nullptr;
}

// A file whose FCD a CLOSE REEL or UNIT let libcob free, met again through
// the new FCD libcob built for it.
LsFile *adoptReelClosed(FCD3 *fcd)
{
    for (LsFile *f : liveFiles()) {
        if (f->reelClosed && f->recordKey == fcd->recPtr && f->assigned == assignedName(fcd)) {
            f->reelClosed = false;
            fcd->fileHandle = f;
            return f;
        }
    }
    return nullptr;
}

void forget(LsFile *f)
{
    if (recentFile == f)
        recentFile = nullptr;
    auto &files = liveFiles();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (*it == f) {
            files.erase(it);
            break;
        }
    }
    if (f->relayRead >= 0)
        close(f->relayRead);
    delete f;
}

/*
 * Everything the handler has handed to the DISPLAY pipe, on to stdout. The
 * handler ends a record's line only when the next record comes; on a screen
 * a DISPLAY statement in between would then run on into the record's line.
 * So after a record written BEFORE (a plain WRITE included) the bridge sends
 * the line end at once (endLineAhead) and drops the same bytes when the
 * handler hands them over later. False when stdout did not take everything
 * (a full device, a closed descriptor): the records are lost, and the WRITE
 * or CLOSE must not say otherwise.
 */
bool relay(LsFile *f)
{
    if (f->relayRead < 0)
        return true;
    bool passed = true;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(f->relayRead, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        std::size_t skip = 0;
        while (skip < std::size_t(got) && !f->lineEndSent.empty()) {
            if (buffer[skip] != f->lineEndSent[0]) {
                f->lineEndSent.clear();
                break;
            }
            f->lineEndSent.erase(0, 1);
            ++skip;
        }
        const std::size_t n = static_cast<std::size_t>(got) - skip;
        if (std::fwrite(buffer + skip, 1, n, stdout) != n)
            passed = false;
    }
    return std::fflush(stdout) == 0 && passed;
}

bool endLineAhead(LsFile *f)
{
    if (f->relayRead < 0 || (f->owed == Owed::Lines && f->owedLines == 0))
        return true;
    f->lineEndSent = f->owed == Owed::Page ? "\r\f" : "\r\n";
    const bool passed = std::fwrite(f->lineEndSent.data(), 1, f->lineEndSent.size(), stdout) == f->lineEndSent.size();
    return std::fflush(stdout) == 0 && passed;
}

/*
 * WRITE through the handler's slot, as the host's own WRITE calls it, minus
 * the host's per-call wrapping: whatever the host would refuse (a file not
 * open for writing, no routine in the slot) still goes to the host, so its
 * refusal stays its own; the status is read from the file's status item,
 * where the host reads it too.
 */
int slotWrite(LsFile *f, uint32_t length, uint8_t flags, uint32_t count)
{
    rtq::File &file = *f->file;
    FileControlBlock &fcb = file.fcb();
    const HandlerRoutine routine = fcb.writeRoutine;
    const unsigned char *item = f->statusItem;
    if (!file.isOpen() || !(fcb.openMode & (RTQ_MODE_OUTPUT | RTQ_MODE_EXTEND)) || routine == nullptr ||
        item == nullptr)
        return file.writeFromArea(length, flags, count);
    fcb.writeLength = length;
    fcb.advanceFlags = flags;
    fcb.advanceCount = count;
    routine(&fcb, &file.context());
    return (item[0] - '0') * 10 + (item[1] - '0');
}

int closeFile(LsFile *f)
{
    // A BEFORE phrase of the last record still owes its advance.
    int status = 0;
    rtq::File &file = *f->file;
    const uint32_t filler = file.description().minRecordLength;
    std::memset(file.recordArea(), ' ', filler);
    if (f->owed == Owed::Page)
        status = file.writeFromArea(filler, RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE, 1);
    else if (f->owed == Owed::Lines && f->owedLines >= 2)
        status = file.writeFromArea(filler, RTQ_ADVANCE_PHRASE, f->owedLines - 1);
    f->owed = Owed::Nothing;
    int closed = file.close();
    if (!relay(f) && closed < 10)
        closed = kStatusOutputLost;
    return status >= 10 && closed < 10 ? status : closed;
}

void closeAllAtExit()
{
    // Copy: closing removes files from the list.
    std::vector<LsFile *> files = liveFiles();
    for (LsFile *f : files) {
        if (f->file->isOpen())
            (void)closeFile(f);
        forget(f);
    }
}

/* DISPLAY: a pipe whose write end the handler opens by its /proc name;
 * returns our descriptor of that end (closed once the handler has its own),
 * or -1. */
int openRelay(LsFile *f, std::string &name)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    // With standard input or output closed the pipe would take its number,
    // and be read as KEYBOARD or written by DISPLAY statements.
    for (int &end : ends) {
        if (end > STDERR_FILENO)
            continue;
        const int moved = fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(end);
        end = moved;
    }
    if (ends[0] < 0 || ends[1] < 0) {
        for (int end : ends)
            if (end >= 0)
                close(end);
        return -1;
    }
    // Room for any one WRITE of a sane record; the bridge drains it after each.
    (void)fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    const int capacity = fcntl(ends[1], F_GETPIPE_SZ);
    f->relayCapacity = (capacity > 4096 ? static_cast<std::size_t>(capacity) : 4096) - 64;
    f->relayRead = ends[0];
    name = "/proc/self/fd/" + std::to_string(ends[1]);
    return ends[1];
}

/*
 * A program started with standard input, output or error closed (`<&-`):
 * the first file opened would take the free number, and KEYBOARD would read
 * that file, DISPLAY statements and the DISPLAY file write into it. So at the
 * first call, before any file of the program is open, each closed one is
 * held by /dev/null opened for reading only: KEYBOARD reads an empty file,
 * as with GnuCOBOL's own, and writes to the other two still fail.
 */
void holdClosedStandardDescriptors()
{
    static bool held = false;
    if (held)
        return;
    held = true;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            (void)dup2(null, fd);
            close(null);
        }
    }
}

/*
 * KEYBOARD on a file (`< file`). The handler opens standard input by its
 * /proc name, which for a file is a fresh open at byte 0; but standard input
 * may have been read from already, by a reader before the program or by an
 * ACCEPT through the C library's stdin. So the handler's new descriptor is
 * moved to where standard input stands, as GnuCOBOL's own KEYBOARD reads on
 * from there. The descriptors on the same file before the open tell the new
 * one apart.
 */
class InputPlace {
public:
    InputPlace()
    {
        struct stat st;
        if (fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
            return;
        // What stdin has buffered but not handed out goes back to the file.
        std::fflush(stdin);
        offset_ = lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (offset_ <= 0)
            return;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        before_ = descriptorsOnFile();
    }

    // Called once the handler holds its descriptor on standard input.
    void moveNewDescriptor() const
    {
        if (offset_ <= 0)
            return;
        for (int fd : descriptorsOnFile()) {
            bool seen = false;
            for (int old : before_)
                seen = seen || old == fd;
            if (!seen)
                (void)lseek(fd, offset_, SEEK_SET);
        }
    }

private:
    std::vector<int> descriptorsOnFile() const
    {
        std::vector<int> fds;
        DIR *dir = opendir("/proc/self/fd");
        if (dir == nullptr)
            return fds;
        const int own = dirfd(dir);
        while (const dirent *entry = readdir(dir)) {
            char *end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            struct stat st;
            if (end == entry->d_name || *end != '\0' || fd == own)
                continue;
            if (fstat(static_cast<int>(fd), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
                fds.push_back(static_cast<int>(fd));
        }
        closedir(dir);
        return fds;
    }

    off_t offset_ = 0;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::vector<int> before_;
};

int doOpen(FCD3 *fcd, unsigned op)
{
    if (LsFile *open = fileOf(fcd)) {
        // Opened twice: the host's answer, the open file untouched.
        return open->file->open(rtq::OpenMode::Input);
    }
    rtq::OpenMode mode = rtq::OpenMode::Input;
    unsigned char fcdMode = OPEN_INPUT;
    switch (op) {
    case OP_OPEN_OUTPUT:
    case OP_OPEN_OUTPUT_NOREWIND:
        mode = rtq::OpenMode::Output;
        fcdMode = OPEN_OUTPUT;
        break;
    case OP_OPEN_IO:
        mode = rtq::OpenMode::InputOutput;
        fcdMode = OPEN_IO;
        break;
    case OP_OPEN_EXTEND:
        mode = rtq::OpenMode::Extend;
        fcdMode = OPEN_EXTEND;
        break;
    default:
        break;
    }

    std::string name;
    const std::string assigned = assignedName(fcd);
    if (closedWithLock(fcd, assigned))
        return kStatusClosedLocked;
    const NameKind kind = rtqbridge::mapAssignedName(assigned.data(), assigned.size(), name);
    if (kind == NameKind::Unmappable)
        return kStatusBadName;
    if ((kind == NameKind::StandardInput && mode != rtq::OpenMode::Input) ||
        (kind == NameKind::StandardOutput && mode != rtq::OpenMode::Output && mode != rtq::OpenMode::Extend))
        return kStatusModeRefused;

    auto f = std::make_unique<LsFile>();
    f->assigned = assigned;
    int relayWrite = -1;
    if (kind == NameKind::StandardInput) {
        name = "/proc/self/fd/0";
    } else if (kind == NameKind::StandardOutput) {
        relayWrite = openRelay(f.get(), name);
        if (relayWrite < 0)
            return kStatusBadFcd;
        mode = rtq::OpenMode::Output;  // a pipe: nothing there to empty
        std::fflush(stdout);
    }
    f->recordKey = fcd->recPtr;

    rtq::FileSpec spec;
    spec.name = name;
    spec.maxRecordLength = load4(fcd->maxRecLen);
    spec.minRecordLength = load4(fcd->minRecLen);
    spec.optional = (fcd->otherFlags & OTH_OPTIONAL) != 0;
    int status;
    try {
        f->file = std::make_unique<rtq::File>(spec);
        if (kind == NameKind::StandardInput) {
            const InputPlace place;
            // Opening a named pipe for reading waits for a writer; the one
            // that fed standard input may be gone for good. A writer of our
            // own, there only during the open, lets it through; what is in
            // the pipe is read, then the end.
            struct stat st;
            const int partner = fstat(STDIN_FILENO, &st) == 0 && S_ISFIFO(st.st_mode)
                                    ? open("/proc/self/fd/0", O_WRONLY | O_NONBLOCK | O_CLOEXEC)
                                    : -1;
            status = f->file->open(mode);
            if (partner >= 0)
                close(partner);
            if (status < 10 && f->file->isOpen())
                place.moveNewDescriptor();
        } else {
            status = f->file->open(mode);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "rtqfh: %s\n", e.what());
        status = kStatusBadFcd;
    }
    if (relayWrite >= 0)
        close(relayWrite);
    if (status >= 10 || f->file == nullptr || !f->file->isOpen()) {
        if (f->relayRead >= 0)
            close(f->relayRead);
        return status >= 10 ? status : kStatusBadFcd;
    }
    if (f->relayRead >= 0) {
        // Each record goes out at once, as on a terminal, and blank lines
        // need no switch to binary mode on a pipe.
        f->file->fcb().stateFlags |= RTQ_STATE_INTERACTIVE;
    }
    static bool atExitSet = false;
    if (!atExitSet)
        atExitSet = std::atexit(closeAllAtExit) == 0;
    f->statusItem = f->file->statusItem();
    if (f->relayRead < 0)
        f->diskItem = f->statusItem;
    fcd->openMode = fcdMode;
    fcd->fileHandle = f.get();
    liveFiles().push_back(f.release());
    return status;
}

int doClose(FCD3 *fcd, LsFile *f, unsigned op)
{
    if (f == nullptr)
        return kStatusNotOpen;
    const unsigned opt = load4(reinterpret_cast<unsigned char *>(fcd->opt));
    const bool reel = op == OP_CLOSE_REEL || op == OP_CLOSE_REMOVE ||
                      (op == OP_CLOSE && (opt == COB_CLOSE_UNIT || opt == COB_CLOSE_UNIT_REMOVAL));
    if (reel) {
        int status = f->file->closeReel();
        // libcob frees this FCD when we return; the file lives on.
        f->reelClosed = true;
        fcd->fileHandle = nullptr;
        return status;
    }
    int status = closeFile(f);
    if (status < 10 && (op == OP_CLOSE_LOCK || (op == OP_CLOSE && opt == COB_CLOSE_LOCK)))
        lockedFiles().push_back({fcd->recPtr, f->assigned});
    fcd->fileHandle = nullptr;
    fcd->openMode = OPEN_NOT_OPEN;
    forget(f);
    return status;
}

/*
 * READ. The handler delivers a line longer than the record as pieces: the
 * first M + 1 characters (one more than the record holds), then the rest of
 * the line at the next READ. The program's record has room for M, so the
 * bridge carries what is past it into the next record: a long line comes
 * back as records of M characters each, and nothing of it is lost.
 */
void deliver(FCD3 *fcd, uint32_t max, const char *bytes, std::size_t length)
{
    const std::size_t n = length < max ? length : max;
    std::memcpy(fcd->recPtr, bytes, n);
    std::memset(fcd->recPtr + n, ' ', max - n);
    store4(static_cast<unsigned>(n), fcd->curRecLen);
}

int doRead(FCD3 *fcd, LsFile *f)
{
    if (f == nullptr)
        return kStatusReadRefused;
    rtq::File &file = *f->file;
    const uint32_t max = file.description().maxRecordLength;
    if (fcd->recPtr == nullptr && max > 0)
        return kStatusBadFcd;
    if (!f->carried.empty() && (f->carriedEndsLine || f->owedReadStatus != 0)) {
        deliver(fcd, max, f->carried.data(), f->carried.size());
        f->carried.erase(0, f->carried.size() < max ? f->carried.size() : max);
        return 0;
    }
    if (f->owedReadStatus != 0) {
        const int status = f->owedReadStatus;
        f->owedReadStatus = 0;
        return status;
    }
    const int status = file.read();
    if (status >= 10) {
        if (f->carried.empty() || status != 10)
            return status;
        // The line's last piece was the end of the file.
        f->owedReadStatus = status;
        return doRead(fcd, f);
    }
    const uint32_t length = file.fcb().readLength;
    if (f->carried.empty() && length <= max) {
        std::memcpy(fcd->recPtr, file.recordArea(), max);
        store4(length, fcd->curRecLen);
        return status;
    }
    f->carried.append(file.recordArea(), length);
    f->carriedEndsLine = length <= max;
    deliver(fcd, max, f->carried.data(), f->carried.size());
    f->carried.erase(0, max);
    return status;
}

/*
 * ADVANCING. The handler separates a record from the one before it by one
 * line end (no phrase), by k line ends (AFTER k LINES; k = 0 is a carriage
 * return, the next record overprints), or by a page (AFTER PAGE); the first
 * record of a file is preceded by nothing, by max(1, k - 1) empty lines, or
 * by a form feed. A printer prints a record AFTER n at n lines below the
 * last one, and moves on n lines (or a page) after a record written BEFORE
 * n (GnuCOBOL writes a WRITE without the phrase as BEFORE 1). So the
 * distance to the record before is what that record's BEFORE phrase still
 * owes plus this record's AFTER count; a record that follows an AFTER
 * record, written BEFORE, starts a line of its own (one line end), where
 * GnuCOBOL's own line sequential files put the two on one line. After a page
 * still owed, AFTER n needs a line count the handler cannot give in one
 * record: an empty record takes the page first.
 */
int writeControlled(LsFile *f, unsigned char *record, uint32_t length, bool after, bool page, unsigned lines)
{
    rtq::File &file = *f->file;
    const bool lineOwed = file.fcb().lineState == RTQ_LINE_END_OWED;
    const uint8_t pageFlags = RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE;
    // The record goes to the handler straight from the program's record
    // area; the control block points there for this one call.
    auto put = [&](uint8_t flags, uint32_t count) {
        char *own = file.fcb().recordArea;
        file.fcb().recordArea = reinterpret_cast<char *>(record);
        const int status = slotWrite(f, length, flags, count);
        file.fcb().recordArea = own;
        return status;
    };
    // An empty record (of the shortest length allowed) that carries only
    // its separation from the record before.
    auto filler = [&](uint8_t flags, uint32_t count) {
        const uint32_t min = file.description().minRecordLength;
        std::memset(file.recordArea(), ' ', min);
        return slotWrite(f, min, flags, count);
    };

    int status;
    if (after) {
        if (page) {
            if (f->owed == Owed::Page && (status = filler(pageFlags, 1)) >= 10)
                return status;
            status = put(pageFlags, 1);
        } else if (f->owed == Owed::Page) {
            if (lines == 0) {
                status = put(pageFlags, 1);
            } else {
                if ((status = filler(pageFlags, 1)) >= 10)
                    return status;
                status = put(RTQ_ADVANCE_PHRASE, lines);
            }
        } else if (f->owed == Owed::Lines) {
            status = put(RTQ_ADVANCE_PHRASE, f->owedLines + lines);
        } else {
            // Nothing owed: with no line to end, k >= 2 gives k - 1 empty lines.
            const unsigned k = (!lineOwed && lines >= 2) ? lines + 1 : lines;
            status = put(RTQ_ADVANCE_PHRASE, k);
        }
        if (status < 10)
            f->owed = Owed::Nothing;
        return status;
    }

    if (f->owed == Owed::Page)
        status = put(pageFlags, 1);
    else if (f->owed == Owed::Lines && f->owedLines != 1)
        status = put(RTQ_ADVANCE_PHRASE, f->owedLines);
    else
        status = put(0, 1);
    if (status < 10) {
        f->owed = page ? Owed::Page : Owed::Lines;
        f->owedLines = page ? 0 : lines;
    }
    return status;
}

int doWrite(FCD3 *fcd, LsFile *f, unsigned op)
{
    if (f == nullptr)
        return kStatusWriteRefused;
    const uint32_t length = load4(fcd->curRecLen);
    if (fcd->recPtr == nullptr && length > 0)
        return kStatusBadFcd;

    bool after = false;
    bool page = false;
    unsigned lines = 1;
    if (op == OP_WRITE) {
        const unsigned opt = load4(reinterpret_cast<unsigned char *>(fcd->opt));
        after = (opt & COB_WRITE_AFTER) != 0;
        page = (opt & (COB_WRITE_PAGE | COB_WRITE_CHANNEL)) != 0;
        if (opt & COB_WRITE_LINES)
            lines = opt & COB_WRITE_MASK;
    } else {
        after = op == OP_WRITE_AFTER || op == OP_WRITE_AFTER_TAB || op == OP_WRITE_AFTER_PAGE;
        page = op != OP_WRITE_BEFORE && op != OP_WRITE_AFTER;
        lines = load2(fcd->lineCount);
    }

    if (f->relayRead >= 0 && length <= f->file->description().maxRecordLength) {
        // What reaches the pipe: the record without the trailing white
        // space the handler drops, and its line ends. More than one pass
        // through the pipe can hold is refused whole. (A length past the
        // record is the handler's to refuse, unread.)
        const std::size_t kept = rtq::keptLength(reinterpret_cast<const unsigned char *>(fcd->recPtr), length, 0x20);
        if (kept + 2 * (std::size_t(lines) + f->owedLines) > f->relayCapacity)
            return kStatusBadFcd;
    }

    // The record goes as it is, trailing spaces and all: the handler drops
    // trailing white space itself, a word at a time.
    const int status = writeControlled(f, fcd->recPtr, length, after, page, lines);
    bool passed = relay(f);
    if (status < 10 && !after)
        passed = endLineAhead(f) && passed;
    return status < 10 && !passed ? kStatusOutputLost : status;
}

int serveLineSequential(FCD3 *fcd, unsigned op)
{
    switch (op) {
    case OP_OPEN_INPUT:
    case OP_OPEN_INPUT_NOREWIND:
    case OP_OPEN_INPUT_REVERSED:
    case OP_OPEN_OUTPUT:
    case OP_OPEN_OUTPUT_NOREWIND:
    case OP_OPEN_IO:
    case OP_OPEN_EXTEND:
        return doOpen(fcd, op);
    default:
        break;
    }

    LsFile *f = fileOf(fcd);
    if (f == nullptr)
        f = adoptReelClosed(fcd);
    switch (op) {
    case OP_CLOSE:
    case OP_CLOSE_LOCK:
    case OP_CLOSE_NO_REWIND:
    case OP_CLOSE_NOREWIND:
    case OP_CLOSE_REEL:
    case OP_CLOSE_REMOVE:
        return doClose(fcd, f, op);
    case OP_READ_SEQ:
    case OP_READ_SEQ_NO_LOCK:
    case OP_READ_SEQ_LOCK:
    case OP_READ_SEQ_KEPT_LOCK:
        return doRead(fcd, f);
    case OP_WRITE:
    case OP_WRITE_BEFORE:
    case OP_WRITE_BEFORE_TAB:
    case OP_WRITE_BEFORE_PAGE:
    case OP_WRITE_AFTER:
    case OP_WRITE_AFTER_TAB:
    case OP_WRITE_AFTER_PAGE:
        return doWrite(fcd, f, op);
    case OP_GETINFO:
    case OP_UNLOCK:
    case OP_UNLOCK_REC:
    case OP_COMMIT:
    case OP_ROLLBACK:
    case OP_FLUSH:
        // No locks, no transactions; records are with the handler's stream.
        return 0;
    default:
        return kStatusUnknownOp;
    }
}

/*
 * The steady state of a writing loop, on a road of its own: a WRITE without
 * ADVANCING (libcob's BEFORE 1 LINE) to a disk file whose last record owes
 * one plain line end, or that has no record yet. It does
 * what doWrite does in that case and nothing less; anything else (another
 * phrase, an advance still owed, DISPLAY, a file the host would refuse, a
 * missing record area) returns false untouched and takes the general road.
 */
bool plainWrite(FCD3 *fcd, LsFile *f)
{
    constexpr unsigned plain = COB_WRITE_BEFORE | COB_WRITE_LINES | 1;
    unsigned char *item = f->diskItem;
    if (load4(reinterpret_cast<unsigned char *>(fcd->opt)) != plain || item == nullptr ||
        !((f->owed == Owed::Lines && f->owedLines == 1) || f->owed == Owed::Nothing))
        return false;
    unsigned char *record = fcd->recPtr;
    rtq::File &file = *f->file;
    FileControlBlock &fcb = file.fcb();
    const HandlerRoutine routine = fcb.writeRoutine;
    if (record == nullptr || routine == nullptr || !file.isOpen() ||
        !(fcb.openMode & (RTQ_MODE_OUTPUT | RTQ_MODE_EXTEND)))
        return false;
    char *own = fcb.recordArea;
    fcb.recordArea = reinterpret_cast<char *>(record);
    fcb.writeLength = load4(fcd->curRecLen);
    fcb.advanceFlags = 0;
    fcb.advanceCount = 1;
    routine(&fcb, &file.context());
    fcb.recordArea = own;
    // The item holds the status as the two ASCII digits the FCD wants.
    std::memcpy(fcd->fileStatus, item, 2);
    if (item[0] == '0') {
        f->owed = Owed::Lines;
        f->owedLines = 1;
    }
    return true;
}

/* Everything but a plain WRITE in a loop; the entry's answer. */
__attribute__((noinline)) int serve(unsigned char *opcode, FCD3 *fcd)
{
    holdClosedStandardDescriptors();
    if (fcd == nullptr)
        return 0;
    if (opcode == nullptr) {
        setStatus(fcd, kStatusUnknownOp);
        return 0;
    }
    // A report file (LINE ADVANCING: REPORT WRITER) stays with libcob: cobc
    // 3.1.2 writes its GENERATEd lines into libcob's own file connector,
    // past any external handler, so only libcob can have it open.
    if (fcd->fileOrg != ORG_LINE_SEQ || (fcd->otherFlags & OTH_LINE_ADVANCE))
        return EXTFH(opcode, fcd);
    // Two kinds of op code: 0xFA and the operation, or 0 and a service.
    const unsigned op = opcode[0] == 0xFA ? 0xFA00u + opcode[1] : opcode[0] == 0 ? opcode[1] : 0xFFFFu;
    setStatus(fcd, serveLineSequential(fcd, op));
    return 0;
}

/* A WRITE on a LINE SEQUENTIAL file: the plain road when it fits, serve
 * otherwise. */
__attribute__((noinline)) int serveWrite(unsigned char *opcode, FCD3 *fcd)
{
    LsFile *f = fileOf(fcd);
    if (f != nullptr && plainWrite(fcd, f))
        return 0;
    return serve(opcode, fcd);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int rtqfh(unsigned char *opcode, FCD3 *fcd)
{
    // The same tests as serve's, first, for the one case worth a road of its
    // own: a WRITE to a file the bridge has open.
    if (fcd != nullptr && opcode != nullptr && opcode[0] == (OP_WRITE >> 8) && opcode[1] == (OP_WRITE & 0xFF) &&
        fcd->fileOrg == ORG_LINE_SEQ && !(fcd->otherFlags & OTH_LINE_ADVANCE) && fcd->fileHandle != nullptr)
        return serveWrite(opcode, fcd);
    return serve(opcode, fcd);
}
