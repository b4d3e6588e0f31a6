/*
 * The external file handler entry rtqfh: what a GnuCOBOL program compiled
 * with -fcallfh=rtqfh calls for every file operation. A LINE SEQUENTIAL file
 * (fileOrg 0) is served through the host API of librtqrlib and the handler
 * it loads, one rtq::File per open file; any other organisation, and a
 * REPORT WRITER file, goes on to libcob's own EXTFH untouched.
 *
 * Where the rest lives: the op codes in opcodes.cpp, the FCD's fields in
 * and out in fcd.cpp, OPEN and CLOSE in open.cpp, READ and WRITE in
 * records.cpp, the ADVANCING plan in advance.cpp, KEYBOARD and DISPLAY in
 * devices.cpp and devices_posix.cpp, the open files in files.cpp, libcob's
 * own record of a file in libcob_record.cpp (the stand-in that tells of
 * CANCEL in standin_linux.cpp), the names in names.cpp.
 *
 * GnuCOBOL programs are single-threaded; so is this entry.
 */
#include <cerrno>

#include "bridge/fcd.h"
#include "bridge/opcodes.h"
#include "bridge/platform.h"
#include "bridge/slot.h"
#include "bridge/verbs.h"

// libcob's header last: it defines field-name macros (recPtr, fileHandle).
#include "bridge/rtqfh.h"

namespace {

using namespace rtqbridge;

constexpr int kStatusUnknownOp = 91;  // an operation LINE SEQUENTIAL has not

int serveLineSequential(FCD3 *fcd, const Operation &op)
{
    if (op.verb == Verb::Open)
        return openFile(fcd, op);
    LsFile *f = fileOf(fcd);
    if (f == nullptr)
        f = adoptReelClosed(fcd);
    switch (op.verb) {
    case Verb::Close:
        return closeFile(fcd, f, op);
    case Verb::Read:
        return readRecord(fcd, f);
    case Verb::Write:
        return writeRecord(fcd, f, op);
    case Verb::NoOp:
        return 0;
    default:
        return kStatusUnknownOp;
    }
}

/*
 * The steady state of a writing loop, on a road of its own: a WRITE without
 * ADVANCING (libcob's BEFORE 1 LINE) to a disk file whose last record owes
 * one plain line end, or that has no record yet. Its plan is the one the
 * general road makes in that case (one WRITE, no phrase), through the same
 * slotWrite; anything else (another phrase, an advance still owed, a device,
 * an FCD that no longer describes the record opened) returns false
 * untouched and takes the general road.
 */
bool plainWrite(FCD3 *fcd, LsFile *f)
{
    constexpr unsigned plain = COB_WRITE_BEFORE | COB_WRITE_LINES | 1;
    const unsigned char *item = f->diskItem;
    const Owed &owed = f->owed;
    if (static_cast<unsigned>(LDCOMPX4(fcd->opt)) != plain || item == nullptr ||
        !((owed.kind == Owed::Lines && owed.lines == 1) || owed.kind == Owed::Nothing) || !sameRecord(fcd, *f))
        return false;
    (void)slotWrite(*f, fcd->recPtr, static_cast<uint32_t>(LDCOMPX4(fcd->curRecLen)), HandlerWrite{});
    // The item holds the status as the two ASCII digits the FCD wants.
    fcd->fileStatus[0] = item[0];
    fcd->fileStatus[1] = item[1];
    if (item[0] == '0')
        f->owed = Owed{Owed::Lines, 1};
    return true;
}

/* A line sequential verb's status into the FCD, and errno as libcob leaves
 * it after its own operations. */
inline void answer(FCD3 *fcd, int status, int callersErrno)
{
    writeStatus(fcd, status);
    errno = status < 10 ? 0 : callersErrno;
}

/* Everything but a plain WRITE or READ in a loop; the entry's answer. */
__attribute__((noinline)) int serve(unsigned char *opcode, FCD3 *fcd)
{
    holdClosedStandardDescriptors();
    if (fcd == nullptr)
        return 0;
    if (opcode == nullptr) {
        writeStatus(fcd, kStatusUnknownOp);
        return 0;
    }
    // A report file (LINE ADVANCING: REPORT WRITER) stays with libcob: cobc
    // 3.1.2 writes its GENERATEd lines into libcob's own file connector,
    // past any external handler, so only libcob can have it open.
    if (fcd->fileOrg != ORG_LINE_SEQ || (fcd->otherFlags & OTH_LINE_ADVANCE))
        return EXTFH(opcode, fcd);
    // libcob reads errno after some of its own operations (DELETE FILE takes
    // an ENOENT left behind for "no file"): an operation that succeeded
    // leaves none, as libcob's own do, one that failed the caller's. (A
    // plain WRITE that succeeds makes no failed system call to leave one.)
    const int callersErrno = errno;
    answer(fcd, serveLineSequential(fcd, operationOf(opcode)), callersErrno);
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

/* A READ of a file the bridge has open, on a road of its own: the same
 * READ and answer as serve's, without its look-up of the operation. The
 * standard descriptors were held by the OPEN that went through serve. */
__attribute__((noinline)) int serveRead(unsigned char *opcode, FCD3 *fcd)
{
    LsFile *f = fileOf(fcd);
    if (f == nullptr)
        return serve(opcode, fcd);
    const int callersErrno = errno;
    answer(fcd, readRecord(fcd, f), callersErrno);
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int rtqfh(unsigned char *opcode, FCD3 *fcd)
{
    // The same tests as serve's, first, for the two cases worth a road of
    // their own: a WRITE or a READ of a file the bridge has open.
    if (fcd != nullptr && opcode != nullptr && fcd->fileOrg == ORG_LINE_SEQ && !(fcd->otherFlags & OTH_LINE_ADVANCE) &&
        fcd->fileHandle != nullptr) {
        if (opcode[0] == (OP_WRITE >> 8) && opcode[1] == (OP_WRITE & 0xFF))
            return serveWrite(opcode, fcd);
        if (opcode[0] == (OP_READ_SEQ >> 8) && opcode[1] == (OP_READ_SEQ & 0xFF))
            return serveRead(opcode, fcd);
    }
    return serve(opcode, fcd);
}
