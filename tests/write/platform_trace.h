/*
 * A recorder and fault injector over the stream layer's platform table of
 * the loaded fault-injection handler: every primitive call is journalled
 * (with the bytes of each write), and the Nth call after arming can be made
 * to fail, so a test can sweep a fault over every call an operation makes.
 */
#ifndef RTQ_WRITE_PLATFORM_TRACE_H
#define RTQ_WRITE_PLATFORM_TRACE_H

#include <string>
#include <vector>

#include "test_host.h"

namespace platformtrace {

enum class Entry { Open, Read, Write, Seek, Truncate, Lock, Kind, Exists, Close };
const char *nameOf(Entry e);

struct Call {
    Entry entry;
    std::string bytes;   // what a write was asked to write
    bool failed;         // this call was the injected fault
};

/* Swaps every entry of the handler's table for a recording one; restores on destruction. */
class Recorder {
public:
    explicit Recorder(testhost::Handler &h);
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    /* Forget the journal; fail the failAt-th call from now on (1-based, 0 = none). */
    void arm(size_t failAt = 0);
    /* Forget the journal; fail the nth call of one entry from now on (1-based). */
    void armEntry(Entry entry, size_t nth);
    const std::vector<Call> &calls() const;
    /* How many calls were journalled since arm(). */
    size_t count() const { return calls().size(); }
    /* Was the injected fault reached? */
    bool faultFired() const;

private:
    testhost::Handler &h_;
};

/* Number of open file descriptors of this process. */
int openDescriptors();

} // namespace platformtrace

#endif
