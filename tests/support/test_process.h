/*
 * Second processes for the tests: a program of ours started through the
 * build's emulator (qemu in the 32-bit build, nothing when native), with
 * its standard streams on descriptors the test chose, and its end awaited.
 */
#ifndef RTQ_TEST_PROCESS_H
#define RTQ_TEST_PROCESS_H

#include <sys/types.h>

#include <functional>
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

} // namespace testprocess

#endif
