/*
 * Running a parsed script through the host API and the loaded handler, and
 * the line each statement prints.
 */
#ifndef RTQLS_RUNNER_H
#define RTQLS_RUNNER_H

#include <cstdio>
#include <string_view>

#include "io.h"
#include "script.h"

namespace rtqls {

struct RunResult {
    int mismatches = 0;  // statements that did not meet their expectation
    int failures = 0;    // statements without one that gave 30 or above
    int statementsRun = 0;
};

/* Runs every statement in order, printing to out, until out fails; each
 * mismatch and each failure is also told on err, as origin:line. Relative
 * external names are taken from the current directory. */
RunResult runScript(const Script &script, std::string_view origin, Output &out, std::FILE *err);

}  // namespace rtqls

#endif
