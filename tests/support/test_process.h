/*
 * Second processes for the tests: a program of ours started through the
 * build's emulator (qemu in the 32-bit build, nothing when native), with
 * its standard streams on descriptors the test chose, and its end awaited;
 * a piece of a test run in a forked child (other credentials or limits);
 * the holder program that keeps a file open from outside; and the count of
 * this process's open descriptors, where a leaked handle shows.
 */
#ifndef RTQ_TEST_PROCESS_H
#define RTQ_TEST_PROCESS_H

#include <sys/types.h>

#include <cstring>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

namespace testprocess {

/* The words the emulator command adds in front of a program; none when native. */
std::vector<std::string> emulatorWords();

/*
 * Starts `program` with `args` (through the emulator) with these descriptors
 * as its standard input, output and error (-1: keep the test's own); the
 * child keeps no other descriptor of the test's. `beforeExec` runs in the
 * child just before the program replaces it. Returns the pid, -1 if fork failed.
 */
pid_t start(const std::string &program, const std::vector<std::string> &args, int in, int out, int err = -1,
            const std::function<void()> &beforeExec = {});

/* A started program with a pipe to its standard input and one from its output. */
struct Piped {
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
};
Piped startPiped(const std::string &program, const std::vector<std::string> &args);

/* Waits for the process; its exit status, 128 + the signal that ended it,
 * or -1 when there is no such child. */
int finish(pid_t pid);

/*
 * Runs body in a forked child and returns what it returned, with a note
 * appended when the child did not end normally. The child leaves with
 * _exit, so nothing of the parent's (the test framework, open streams) is
 * wound up twice.
 */
std::string inChild(const std::function<std::string()> &body);

/* The same for a trivially copyable result; `trouble` receives a note when
 * the child did not hand one back whole. */
template <typename Result, typename Fn>
Result inChild(Fn fn, std::string &trouble)
{
    static_assert(std::is_trivially_copyable_v<Result>);
    const std::string bytes = inChild([&] {
        const Result r = fn();
        return std::string(reinterpret_cast<const char *>(&r), sizeof r);
    });
    Result r{};
    if (bytes.size() != sizeof r) {
        trouble = "the child handed back no result: " + bytes.substr(sizeof r < bytes.size() ? sizeof r : 0);
        return r;
    }
    std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}

/*
 * The holder program (tests/support/stream_holder.cpp), started and kept
 * until the object ends: it opens `path` through the stream layer in
 * `mode`, appends `hexBytes` and writes them out, and says "ready" (or
 * "failed N" with the stream layer's error number) before holding the file.
 */
class Holder {
public:
    Holder(const std::string &mode, const std::string &path, const std::string &hexBytes = "");
    ~Holder();
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool ready() const { return said_ == "ready"; }
    const std::string &said() const { return said_; }
    /* Lets go of the file and waits; the holder's exit status. */
    int finish();

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    std::string said_;
};

/* The holder program's other use: open PATH "w", hand it TEXT, and end
 * normally without closing the stream. Its exit status. */
int leaveUnclosed(const std::string &path, const std::string &text);

/* The holder program's third use: records handed over and exit() called
 * part-way (see its usage); its exit status, and its standard output in
 * *said. */
int endPartWay(const std::string &how, const std::string &path, unsigned long count, std::string *said);

/* Open descriptors of this process. */
int openDescriptorCount();

} // namespace testprocess

#endif
