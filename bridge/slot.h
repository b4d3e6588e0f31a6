/*
 * The one WRITE through the handler's slot: the record (or, for an empty
 * one, the shortest record of spaces) with its separation, as the host's own
 * WRITE calls the slot, minus the host's per-call wrapping. Whatever the
 * host would refuse (a file not open for writing, no routine in the slot)
 * still goes to the host, so its refusal stays its own; the status is read
 * from the file's status item, where the host reads it too. Every WRITE of
 * the bridge comes here: the plain road of a writing loop, a phrase's plan,
 * what a CLOSE still owes.
 */
#ifndef RTQ_BRIDGE_SLOT_H
#define RTQ_BRIDGE_SLOT_H

#include <cstring>

#include "bridge/advance.h"
#include "bridge/files.h"

namespace rtqbridge {

inline int slotWrite(LsFile &f, const unsigned char *record, uint32_t length, const HandlerWrite &w)
{
    rtq::File &file = *f.file;
    FileControlBlock &fcb = file.fcb();
    char *const own = fcb.recordArea;
    if (w.empty) {
        // The shortest record allowed, of spaces, in the host's own area.
        length = file.description().minRecordLength;
        std::memset(own, ' ', length);
        record = reinterpret_cast<const unsigned char *>(own);
    }
    // The record goes to the handler straight from where it is; the control
    // block points there for this one call.
    fcb.recordArea = reinterpret_cast<char *>(const_cast<unsigned char *>(record));
    const HandlerRoutine routine = fcb.writeRoutine;
    const unsigned char *item = f.statusItem;
    int status;
    // A traced WRITE goes through the host, which writes the trace line.
    if (!file.isOpen() || !(fcb.openMode & (RTQ_MODE_OUTPUT | RTQ_MODE_EXTEND)) || routine == nullptr ||
        item == nullptr || rtq::traceEnabled()) {
        status = file.writeFromArea(length, w.flags, w.count);
    } else {
        fcb.writeLength = length;
        fcb.advanceFlags = w.flags;
        fcb.advanceCount = w.count;
        routine(&fcb, &file.context());
        status = (item[0] - '0') * 10 + (item[1] - '0');
    }
    fcb.recordArea = own;
    return status;
}

}  // namespace rtqbridge

#endif
