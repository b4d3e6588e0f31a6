/*
 * The verb trace, private to librtqrlib: with RTQ_TRACE set when the library
 * is loaded, every verb of a File writes one line (see trace.cpp for its
 * format); without it a verb pays one test of a constant flag.
 *
 * A traced verb runs through traced(), out of line, which keeps the verb's
 * facts in the thread's one slot and runs the verb's body. One slot is
 * enough: the only code that runs inside a verb is its declarative, and the
 * verb's line is written, and the slot emptied, before that runs. So a
 * declarative's own verbs find the slot free, and one that ends abnormally
 * (leaving its verb by longjmp, never to return to traced()) leaves nothing
 * behind.
 */
#ifndef RTQ_TRACE_H
#define RTQ_TRACE_H

#include <cstddef>
#include <cstdint>

namespace rtq {

class File;

namespace trace {

enum class Verb : uint8_t { Open, Read, Write, WriteFromArea, Close, CloseReel, CloseUnit };

struct Call {
    File *file;
    uint32_t length;   // WRITE: the length asked
    uint32_t count;    // WRITE: ADVANCING count; OPEN: the mode
    uint8_t flags;     // WRITE: advanceFlags
    Verb verb;
};

// Set once, while the library is loaded, and never again.
extern bool on;

/* True on the thread while traced() runs a verb once more. */
bool inVerb();

/* At a verb's entry: the verb is to go through traced(). */
inline bool wanted()
{
    return on && !inVerb();
}

/* The verb again, untraced inside, with its line written around it: OPEN
 * in mode `count`; WRITE of data (its length `size`) with the ADVANCING
 * fields `flags` and `count`, or of the record area's first `length` bytes
 * (WriteFromArea); READ; CLOSE. */
int traced(File *file, Verb verb, uint32_t length = 0, uint32_t count = 0, uint8_t flags = 0,
           const char *data = nullptr, size_t size = 0);

/* Writes the line of the verb in progress on this file, marked as having
 * run its declarative, and empties the slot. */
void declarativeRuns(File *file);

}  // namespace trace
}  // namespace rtq

#endif
