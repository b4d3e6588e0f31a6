/*
 * ASSIGN KEYBOARD and ASSIGN DISPLAY: the process's own standard input and
 * output, shared with the program's ACCEPT and DISPLAY statements record by
 * record. The handler opens them by the names its stream layer keeps for
 * them, and reads and writes them through the C library's stdin and stdout,
 * as libcob's statements do: no byte of input is taken beyond what a READ
 * asks for, and records and statements leave in the order the program made
 * them.
 *
 * A disk file's line end is owed until its next record or its CLOSE. On
 * standard output the program's DISPLAY statements come in between, so a
 * DISPLAY record goes out as libcob's own DISPLAY file puts it: an AFTER
 * phrase's motion, the record, a BEFORE phrase's motion (a WRITE without
 * a phrase is BEFORE 1), each at once; nothing is owed after a record, and
 * the CLOSE and the end of the program add nothing. After an AFTER record
 * the line stays open: the next DISPLAY statement or BEFORE record runs on
 * into it, as with libcob's.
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

/* The WRITE of a record to DISPLAY; its status (30 when stdout did not
 * take the phrase's bytes). */
int writeDisplay(LsFile &f, const unsigned char *record, uint32_t length, const Phrase &phrase);

}  // namespace rtqbridge

#endif
