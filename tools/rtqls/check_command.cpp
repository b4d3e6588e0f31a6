/*
 * rtqls check: what a program with records of N bytes will see of a file,
 * where a reader of its bytes may expect something else; exit status 0 when
 * the file reads back one record per line with nothing lost.
 */
#include <cstdio>

#include "check_report.h"
#include "check_scan.h"
#include "commands.h"
#include "io.h"
#include "options.h"
#include "script.h"
#include "status.h"

namespace rtqls {
namespace {

const char checkHelp[] =
    "usage: rtqls check [--record-length N] [--json] FILE\n"
    "\n"
    "Reads FILE as READ does, through the handler, with records of N bytes\n"
    "(default 80), reads its bytes beside it, and tells, with line numbers:\n"
    "lines longer than N (and how many records each becomes), the longest\n"
    "line, the line ends (CR LF, LF, a last line without one), trailing\n"
    "white space (a program writing the record back loses it), lone CR,\n"
    "Ctrl-Z and NUL bytes inside a line (kept in the record as data), a\n"
    "Ctrl-Z at the end (the end of the file), form feeds and tabs. Any size\n"
    "of file, in fixed memory; the first 10 lines of each finding are named.\n"
    "FILE must be a regular file (a link to one will do): a directory, a\n"
    "device, a FIFO or a socket is refused, and nothing waits for a writer.\n"
    "\n"
    "Exit status: 0 the file reads back one record per line with nothing lost;\n"
    "1 it does not (a long line, trailing white space), or it cannot be used;\n"
    "2 a bad command line.\n"
    "\n"
    "options:\n"
    "  --record-length N  the record length (default 80)\n"
    "  --json             the same report as one JSON object\n";

}  // namespace

int checkCommand(const Args &args)
{
    return guarded("check", [&] {
        // --json is the only flag and --record-length the only option taking a value; the file is
        // the one operand.
        Parsed parsed = parseOptions(args, {"--json"}, {"--record-length"}, "FILE");
        if (parsed.help)
            return showHelp("check", checkHelp);
        // The record length defaults to 80 and must lie between 1 and maxRecordLength.
        uint32_t n = numberOption(parsed, "--record-length", 80, 1, maxRecordLength);
        Findings f = checkFile(parsed.operand, n);
        // A failure is told on standard error even when the scan started, and the report then ends
        // with "not finished".
        if (!f.failure.empty())
            std::fprintf(stderr, "rtqls check: '%s': %s\n", parsed.operand.c_str(), f.failure.c_str());
        // With nothing scanned there is no report, only exitFailed.
        if (!f.started)
            return int(exitFailed);
        Output out(stdout);
        // --json gives the same findings as one JSON object instead of the text lines.
        if (parsed.flags.count("--json"))
            reportJson(f, out);
        else
            reportText(f, out);
        // A failed write of the report to standard output takes its own exit path, not the
        // verdict's.
        if (!out.finish())
            return standardOutputFailed("check", out);
        // exitOk only when the findings are clean, else exitFailed, the 1 of the help text.
        return int(f.clean() ? exitOk : exitFailed);
    });
}

}  // namespace rtqls
