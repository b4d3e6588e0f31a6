/*
 * The verbs on a LINE SEQUENTIAL file, each from the FCD's fields (read and
 * written in fcd.cpp) to the handler and back; each returns the status.
 */
#ifndef RTQ_BRIDGE_VERBS_H
#define RTQ_BRIDGE_VERBS_H

#include "bridge/advance.h"
#include "bridge/files.h"
#include "bridge/opcodes.h"

namespace rtqbridge {

int openFile(FCD3 *fcd, const Operation &op);
int closeFile(FCD3 *fcd, LsFile *f, const Operation &op);
int readRecord(FCD3 *fcd, LsFile *f);
int writeRecord(FCD3 *fcd, LsFile *f, const Operation &op);

/* The one WRITE through the handler's slot: the record (or, for an empty
 * one, the shortest record of spaces) with its separation, as the host's own
 * WRITE calls the slot, minus the host's per-call wrapping. Whatever the
 * host would refuse still goes to the host, so its refusal stays its own. */
int slotWrite(LsFile &f, const unsigned char *record, uint32_t length, const HandlerWrite &w);

/* Whether the FCD still describes the record the file was opened with. */
bool sameRecord(const FCD3 *fcd, const LsFile &f);

}  // namespace rtqbridge

#endif
