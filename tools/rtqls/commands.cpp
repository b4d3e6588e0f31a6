/*
 * The tool's own help and version, and the one way every command prints
 * its help: a help text that cannot be written is a failure like any
 * other output's.
 */
#include "commands.h"

#include "io.h"

namespace rtqls {

const char toolHelp[] =
    "usage: rtqls COMMAND [OPTIONS] ARGUMENT\n"
    "\n"
    "Drives the LINE SEQUENTIAL file handler through the host run-time, the way\n"
    "a COBOL program's OPEN, WRITE, READ and CLOSE statements do.\n"
    "\n"
    "commands:\n"
    "  run SCRIPT   run a script of file statements, print each one's status\n"
    "  write FILE   write each line of standard input as one record\n"
    "  read FILE    read the file's records, one line each to standard output\n"
    "  dump FILE    show the file's bytes, line controls made visible\n"
    "  check FILE   what a program will read of the file, and what it may lose\n"
    "  convert IN OUT  write IN's lines as the handler writes them\n"
    "\n"
    "rtqls COMMAND --help tells more; rtqls --version tells the version.\n"
    "\n"
    "Exit status, for every command: 0 done; 1 a file that cannot be used (not\n"
    "there, a directory, a device or a FIFO where a file is wanted), a file\n"
    "operation that failed, a status that was not the one expected, or an\n"
    "input or output that failed; 2 a bad command line or script. A reader of\n"
    "standard output that goes away (| head) ends the command quietly.\n";

int showHelp(const char *command, const char *text)
{
    // Help that is lost is a failure like any other output's.
    Output out(stdout);
    out.put(text);
    return out.finish() ? int(exitOk) : standardOutputFailed(command, out);
}

int showVersion()
{
    return showHelp("--version", "rtqls " RTQLS_VERSION "\n");
}

}  // namespace rtqls
