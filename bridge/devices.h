/*
 * ASSIGN KEYBOARD and ASSIGN DISPLAY: the process's own standard input and
 * output, shared with the program's ACCEPT and DISPLAY statements record by
 * record. The handler opens them by the names its stream layer keeps for
 * them, and reads and writes them through the C library's stdin and stdout,
 * as libcob's statements do: no byte of input is taken beyond what a READ
 * asks for, and records and statements leave in the order the program made
 * them.
 *
 * The handler ends a record's line only when the next record comes; on a
 * screen a DISPLAY statement in between would then run on into the
 * record's line. So after a record written BEFORE (a plain WRITE included)
 * the bridge sends that line end at once, in the very bytes the handler
 * would have sent, and the handler is told no line end is owed; the next
 * handler WRITE then leaves out what was sent.
 */
#ifndef RTQ_BRIDGE_DEVICES_H
#define RTQ_BRIDGE_DEVICES_H

#include "bridge/advance.h"
#include "bridge/files.h"
#include "bridge/names.h"

namespace rtqbridge {

/* The name the handler opens for a device kind (StandardInput or
 * StandardOutput). */
const char *deviceName(NameKind kind);

/* After a record written to DISPLAY: its owed line end sent at once.
 * False when stdout did not take it. */
bool endLineAhead(LsFile &f);

/* Before a plan of handler WRITEs (or a CLOSE's): a line end sent ahead is
 * left out of the plan's first WRITE. */
void leaveOutLineEndSent(LsFile &f, AdvancePlan &plan);

}  // namespace rtqbridge

#endif
