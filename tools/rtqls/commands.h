/*
 * The subcommands of rtqls, each taking the arguments after its name and
 * returning the exit status, by one rule for all of them: 0 done; 1 a file
 * that cannot be used, a file operation that failed, or a status that was
 * not the one expected; 2 the command line or the script is wrong.
 */
#ifndef RTQLS_COMMANDS_H
#define RTQLS_COMMANDS_H

#include <string>
#include <vector>

namespace rtqls {

using Args = std::vector<std::string>;

enum Exit { exitOk = 0, exitFailed = 1, exitUsage = 2 };

int runCommand(const Args &args);
int writeCommand(const Args &args);
int readCommand(const Args &args);
int dumpCommand(const Args &args);
int checkCommand(const Args &args);
int convertCommand(const Args &args);

extern const char toolHelp[];
/* Prints a help text; exit status 1, with the message, when it cannot. */
int showHelp(const char *command, const char *text);
/* "rtqls VERSION", the project's version, the same way. */
int showVersion();

}  // namespace rtqls

#endif
