/*
 * One run of a build of the driver program on a scenario, in a fresh
 * directory of its own: what it printed, how it ended, and every file and
 * folder it left in its working directory.
 */
#ifndef RTQ_AGREEMENT_RUN_H
#define RTQ_AGREEMENT_RUN_H

#include <map>
#include <string>

#include "scenario.h"

namespace agreement {

struct Run {
    int exit = -1;          // exit status, 128 + signal, or -1 if it never ended
    bool hung = false;      // still running after the limit, then killed
    std::string out;        // standard output
    std::string err;        // standard error
    std::map<std::string, std::string> files;  // relative path -> bytes; folders end in "/"
};

Run runScenario(const std::string &program, const Scenario &s, int limitSeconds = 60);

}  // namespace agreement

#endif
