/*
 * ADVANCING: from what the record before still owes and a WRITE's phrase to
 * the handler WRITEs that put the record where a printer would.
 *
 * The handler separates a record from the one before it by one line end (no
 * phrase), by k line ends (AFTER k LINES; k = 0 is a carriage return, the
 * next record overprints), or by a page (AFTER PAGE); the first record of a
 * file is preceded by nothing, by max(1, k - 1) empty lines, or by a form
 * feed. A printer prints a record AFTER n at n lines below the last one, and
 * moves on n lines (or a page) after a record written BEFORE n (GnuCOBOL
 * writes a WRITE without the phrase as BEFORE 1). So the distance to the
 * record before is what that record's BEFORE phrase still owes plus this
 * record's AFTER count; a record that follows an AFTER record, written
 * BEFORE, starts a line of its own (one line end), where GnuCOBOL's own line
 * sequential files put the two on one line. After a page still owed, AFTER n
 * needs a line count the handler cannot give in one record: an empty record
 * takes the page first.
 */
#ifndef RTQ_BRIDGE_ADVANCE_H
#define RTQ_BRIDGE_ADVANCE_H

#include <cstdint>

namespace rtqbridge {

/* What a BEFORE phrase still owes after its record. */
struct Owed {
    enum Kind : uint8_t { Nothing, Lines, Page } kind = Nothing;
    unsigned lines = 0;  // Lines: how many
    bool operator==(const Owed &) const = default;
};

/* A WRITE's phrase: AFTER or BEFORE (a WRITE without one is BEFORE 1), and
 * PAGE or a count of lines. */
struct Phrase {
    bool after = false;
    bool page = false;
    unsigned lines = 1;
};

/* One WRITE to the handler: the program's record, or an empty one (of the
 * shortest length allowed) that carries only its separation. */
struct HandlerWrite {
    bool empty = false;
    uint8_t flags = 0;   // RTQ_ADVANCE_* of the control block
    uint32_t count = 1;
    bool operator==(const HandlerWrite &) const = default;
};

struct AdvancePlan {
    HandlerWrite writes[2];
    int count = 0;
    Owed owedAfter;  // once every write has succeeded
};

/* The WRITE of a record. recordBefore: the file has a record already (its
 * line not yet ended). */
AdvancePlan planWrite(const Owed &owed, bool recordBefore, const Phrase &phrase);

/* The CLOSE: what the last BEFORE phrase still owes, written as an empty
 * record (none when nothing more than the final line end is owed). */
AdvancePlan planClose(const Owed &owed);

}  // namespace rtqbridge

#endif
