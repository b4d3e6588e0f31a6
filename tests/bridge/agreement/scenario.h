/*
 * A scenario of the agreement test: the files a run starts with, the
 * standard input it is fed, and the script of file statements the driver
 * program (agree.cob) carries out. Its text form is what a difference
 * prints, and what a fixed row of the table test holds, so that a failure
 * is a reproducer.
 *
 * Text form, one item a line:
 *   seed S                 the generator's seed (a note only)
 *   file NAME END LEN PAT  a line of LEN bytes, PAT repeated ("_" a space),
 *                          ended by END (LF, CRLF or NONE), added to NAME
 *   stdin END LEN PAT      the same, added to standard input
 *   stdin-pipe             standard input is a pipe (else a file)
 *   dir NAME               a folder made before the run
 *   anything else          a script line (see agree.cob)
 */
#ifndef RTQ_AGREEMENT_SCENARIO_H
#define RTQ_AGREEMENT_SCENARIO_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace agreement {

struct Scenario {
    uint64_t seed = 0;
    std::map<std::string, std::string> files;  // relative name -> bytes
    std::vector<std::string> dirs;             // folders made first
    std::string input;                         // standard input
    bool inputOnPipe = false;                  // fed through a pipe, not a file
    std::vector<std::string> setup;            // the file/stdin lines as text
    std::vector<std::string> script;
};

/* LEN bytes of PAT repeated, "_" read as a space: the driver's own rule. */
std::string expand(const std::string &pattern, std::size_t length);

std::string toText(const Scenario &s);
Scenario fromText(const std::string &text);

/* The generator's choice of what goes into a scenario. */
struct Mix {
    // Constructs that meet the faults of the bridge still being mended
    // (a retried OPEN, CANCEL with a file open, SAME RECORD AREA on one
    // name, KEYBOARD after its CLOSE or on huge records, DISPLAY of
    // records past 1 MiB, standard input on a pipe).
    bool knownFaults = false;
    // Scripts run one after another in one process, each in a folder of
    // its own (c1, c2, ...): a process start costs more than a script.
    unsigned scripts = 8;
};

Scenario generate(uint64_t seed, const Mix &mix);

}  // namespace agreement

#endif
