/*
 * libcob's own record of a file (its cob_file), kept in the state libcob
 * itself would give it.
 *
 * libcob 3.1.2 hands a file's OPEN and CLOSE to an external handler and
 * afterwards copies the open mode from the FCD into its record after an
 * OPEN, but never after a CLOSE: its record stays "open" when the handler
 * has closed the file. Every libcob feature that later works on the file
 * itself then goes wrong: SORT and MERGE USING see it open and read
 * nothing, GIVING writes nothing, DELETE FILE refuses with 41, and at STOP
 * RUN libcob closes it once more through the stale pointers its own last
 * open left (a double free). libcob's own EXTFH serves a CLOSE through
 * cob_close on that same record, which marks it closed. The bridge does the
 * same for the files it serves: it finds the record the FCD stands for and
 * marks it closed (or locked) when the handler has closed the file.
 *
 * The record also holds, while the bridge serves the file, a stand-in FILE
 * (standin.h): libcob's own close of the record (at CANCEL) fcloses it, and
 * so tells the bridge which file it has let go.
 */
#ifndef RTQ_BRIDGE_LIBCOB_RECORD_H
#define RTQ_BRIDGE_LIBCOB_RECORD_H

#include <cstdint>
#include <string>

// libcob last: it defines field-name macros (recPtr, fileHandle).
#include "bridge/rtqfh.h"

namespace rtqbridge {

/* libcob's record of the file the FCD stands for; null for an FCD libcob
 * did not make (a C caller's), or when libcob is not running. */
cob_file *libcobRecordOf(FCD3 *fcd);

/* The name the program's ASSIGN item (or, without one, its SELECT) holds
 * now, as libcob reads it when it builds an FCD. libcob builds the FCD's
 * name once and keeps it until a CLOSE frees the FCD, so after a refused
 * OPEN the FCD still holds the name that was refused. False: the item has
 * no storage (a BASED item never allocated, an OMITTED parameter). */
bool currentAssignment(const cob_file *record, std::string &name);

/* libcob lets a record go: key is the one its stand-in was made with. */
using Released = void (*)(uintptr_t key);

/* After the bridge's OPEN: what libcob's own last open of the file left
 * (SORT GIVING) is closed and gone, and the record holds the stand-in of
 * the file with this key. */
void markOpened(cob_file *record, uintptr_t key, Released released);

/* The file is closed (locked: CLOSE WITH LOCK, whose lock then lasts as
 * long as the record, through a stand-in of its own with this key). */
void markClosed(cob_file *record, bool locked, uintptr_t key, Released released);

/* An OPEN that failed: libcob's record must not take the FCD's mode. */
void markOpenRefused(FCD3 *fcd);

}  // namespace rtqbridge

#endif
