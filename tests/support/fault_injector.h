/*
 * The tests' one fault injector over the stream layer's platform table:
 * every entry swapped for a shim that journals the call, counts it, and
 * makes a chosen one fail (the Nth call of a named entry, or of any entry,
 * and optionally every Kth after it) in a chosen way; the real entry runs
 * for every call it does not fail, and the table is put back at the end.
 * It serves the statically linked stream layer (lsPlatform) and the table
 * the fault-injection build of the handler exports alike.
 */
#ifndef RTQ_FAULT_INJECTOR_H
#define RTQ_FAULT_INJECTOR_H

#include <cstddef>
#include <string>
#include <vector>

#include "stream/ls_platform.h"

namespace faults {

enum class Entry { Open, Read, Write, Seek, Truncate, Kind, Exists, Close };
const char *nameOf(Entry entry);

/* A set of entries, for faults that hit more than one. */
constexpr unsigned only(Entry entry) { return 1u << static_cast<unsigned>(entry); }
constexpr unsigned kAnyEntry = (1u << 8) - 1;

/* What a struck call does instead of its work. */
enum class Effect {
    Error,         // answers the error and does nothing (a close: closes, then answers it)
    ShortWrite,    // a write stores the first half of its bytes; the file is full from then on
    PartialWrite   // a write stores the first half of its bytes; the next call carries on
};

struct Fault {
    unsigned entries = kAnyEntry;  // the entries whose calls are counted
    Effect effect = Effect::Error;
    int error = 0;                 // a negative LsPlatformError; 0: the entry's usual one
};

/* One journalled call. */
struct Call {
    Entry entry;
    std::string bytes;  // what a write was asked to write
    bool failed;        // this call was struck
};

/*
 * Installed over the table on construction, put back on destruction. One at
 * a time per process: the shims are plain functions over shared state.
 */
class Injector {
public:
    Injector(LsPlatform *table, const LsPlatform *real);
    ~Injector();
    Injector(const Injector &) = delete;
    Injector &operator=(const Injector &) = delete;

    /*
     * Forget the journal and the counts; from now on the nth (1-based) of the
     * calls the fault counts is struck, and when `every` is not 0 every
     * every-th counted call after it too. nth 0: nothing is struck.
     */
    void arm(const Fault &fault, size_t nth, size_t every = 0);
    /* The nth call of one entry fails with its usual error. */
    void failNth(Entry entry, size_t nth) { arm(Fault{only(entry)}, nth); }
    /* The nth call of whatever entry fails with its usual error. */
    void failCall(size_t nth) { arm(Fault{}, nth); }
    /* Journal and count only. */
    void watch() { arm(Fault{}, 0); }

    /* The step of a scripted session now running; noted when a call is struck. */
    void setStep(int step);
    int firedAtStep() const;
    bool fired() const;

    /* Calls since arm(): all, of one entry, and those the fault counts. */
    size_t count() const;
    size_t count(Entry entry) const;
    size_t counted() const;
    const std::vector<Call> &calls() const;
};

/* Calls as "open write! close" ('!' marks a struck call). */
std::string describe(const std::vector<Call> &calls);

} // namespace faults

#endif
