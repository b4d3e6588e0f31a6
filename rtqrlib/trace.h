/*
 * The verb trace, private to librtqrlib: with RTQ_TRACE set when the library
 * is loaded, every verb of a File writes one line (see trace.cpp for its
 * format); without it a verb pays one test of a constant flag.
 *
 * A verb keeps its Call on its own frame and links it into the thread's
 * chain of verbs in progress, so that a declarative run inside it (which may
 * itself run verbs) is told to the right one. The line is written before the
 * declarative runs: a declarative that ends abnormally leaves the verb by
 * longjmp, which a Call survives (it has no destructor) but whose end it
 * never sees.
 */
#ifndef RTQ_TRACE_H
#define RTQ_TRACE_H

#include <cstdint>

namespace rtq {

class File;

namespace trace {

enum class Verb : uint8_t { Open, Read, Write, Close, CloseReel, CloseUnit };

struct Call {
    File *file;
    Call *outer;
    uint32_t length;   // WRITE: the length asked
    uint32_t count;    // WRITE: ADVANCING count; OPEN: the mode
    uint8_t flags;     // WRITE: advanceFlags
    Verb verb;
    bool written;
};

// Set once, while the library is loaded, and never again.
extern bool on;

void start(Call &call);
void finish(Call &call);

inline void begin(Call &call, File *file, Verb verb, uint32_t length = 0, uint32_t count = 0, uint8_t flags = 0)
{
    if (on) {
        call = Call{file, nullptr, length, count, flags, verb, false};
        start(call);
    }
}

/* The verb's status, passed through once its line is written. */
inline int end(Call &call, int status)
{
    if (on)
        finish(call);
    return status;
}

/* Writes the line of the thread's innermost verb on this file, marked as
 * having run its declarative, and takes it off the chain. */
void declarativeRuns(File *file);

}  // namespace trace
}  // namespace rtq

#endif
