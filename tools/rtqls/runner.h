/*
 * Running a parsed script through the host API and the loaded handler, and
 * the line each statement prints.
 */
#ifndef RTQLS_RUNNER_H
#define RTQLS_RUNNER_H

#include <cstdio>
#include <string_view>

#include "script.h"

namespace rtqls {

/* Runs every statement in order, printing to out; each unmet expectation is
 * also told on err, as origin:line. Relative external names are taken from the
 * current directory. Returns the number of unmet expectations. */
int runScript(const Script &script, std::string_view origin, std::FILE *out, std::FILE *err);

/* A few words on what a status means to a COBOL program; empty for 00. */
std::string_view statusMeaning(int status);

}  // namespace rtqls

#endif
