/*
 * rtqls run: a script of file statements read whole, parsed, and run
 * statement by statement through the handler, in a work directory.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "commands.h"
#include "io.h"
#include "options.h"
#include "runner.h"
#include "script.h"
#include "workdir.h"

namespace rtqls {
namespace {

// The text showHelp prints for --help; it also documents the statement syntax that parseScript
// accepts.
const char runHelp[] =
    "usage: rtqls run [--dir DIR] [--keep] SCRIPT\n"
    "\n"
    "Runs SCRIPT, one statement a line, and prints each statement with its\n"
    "two-digit file status (and, for READ, the record and its length).\n"
    "\n"
    "  SELECT [OPTIONAL] F ASSIGN TO \"name\" [RECORD [min TO] max] [OPTIONAL]\n"
    "         [[FILE] STATUS [IS] ASCII|EBCDIC|NATIONAL|NONE] [EBCDIC-DATA] [FLUSH n].\n"
    "  OPEN INPUT|OUTPUT|I-O|EXTEND F.\n"
    "  WRITE F FROM \"text\" [& X\"0D0A\" ...] [AFTER [ADVANCING] n LINES | PAGE].\n"
    "  READ F.\n"
    "  CLOSE F [REEL|UNIT].\n"
    "  DUMP F.  or  DUMP \"name\".   a regular file's bytes, a line per LF\n"
    "  DISPLAY \"text\".\n"
    "\n"
    "Words are case-insensitive; the period is optional; *> starts a comment.\n"
    "A comment \"*> expect NN\" (for READ also \"*> expect 00 \"record\"\") states\n"
    "the outcome; a statement that does not meet it is marked MISMATCH and told\n"
    "on standard error. A statement with no expectation that gives 30 or above\n"
    "is told on standard error too. Either makes the exit status 1. RECORD n\n"
    "means 0 TO n; the default is RECORD 80. In records, <CR> <LF> <FF> <SUB>\n"
    "<NUL> and <xHH> stand for bytes that cannot be printed, and a quote is\n"
    "doubled. A script is read whole, up to 16 MiB.\n"
    "\n"
    "options:\n"
    "  --dir DIR  relative names are taken from DIR (created when absent);\n"
    "             without it, from a new temporary directory removed at the end\n"
    "  --keep     keep that temporary directory and tell its name on stderr\n";

// A script is source text; a larger one is a mistake (a wrong file name).
constexpr size_t longestScript = 16u << 20;

}  // namespace

int runCommand(const Args &args)
{
    return guarded("run", [&] {
        // --keep is taken as a flag and --dir as an option with a value; SCRIPT is the single
        // operand.
        Parsed parsed = parseOptions(args, {"--keep"}, {"--dir"}, "SCRIPT");
        if (parsed.help)
            return showHelp("run", runHelp);
        const std::string &origin = parsed.operand;
        std::string source;
        // A script may come from a FIFO whose writer is still to come.
        Input in(origin, platform::Wait::ForAWriter);
        // Both a failed open and a failed read are reported through in.error(), with the same
        // message and exit status.
        if (!in.ok() || !in.readAll(source, longestScript)) {
            // EFBIG gets its own wording naming the limit: 16u << 20 is 16777216 bytes. Any other
            // error number is reported with strerror.
            std::string why = in.error() == EFBIG ? "larger than " + std::to_string(longestScript) + " bytes"
                                                  : std::strerror(in.error());
            std::fprintf(stderr, "rtqls run: cannot read the script '%s': %s\n", origin.c_str(), why.c_str());
            return int(exitFailed);
        }
        // The whole script is parsed before any statement runs. A single parse error means nothing
        // at all runs.
        Script script = parseScript(source, origin);
        if (!script.errors.empty()) {
            for (const std::string &message : script.errors)
                std::fprintf(stderr, "rtqls run: %s\n", message.c_str());
            std::fprintf(stderr, "rtqls run: %s: nothing run\n", origin.c_str());
            // Parse errors give exitUsage instead of exitFailed, because the script was never run.
            return int(exitUsage);
        }
        // dir stays empty when --dir is absent. WorkDirectory is then given no name, and the help
        // says a temporary directory is used.
        std::optional<std::string> dir;
        if (auto given = parsed.values.find("--dir"); given != parsed.values.end())
            dir = given->second;
        // The work directory is set up before runScript. runScript takes relative external names
        // from the current directory, and work lives until the lambda returns.
        WorkDirectory work(dir, parsed.flags.count("--keep") > 0);
        Output out(stdout);
        RunResult result = runScript(script, origin, out, stderr);
        // If standard output failed, the command returns early, and neither the mismatch count nor
        // the failure count is reported.
        if (!out.finish())
            return standardOutputFailed("run", out);
        // The count chooses singular or plural: 1 gives "1 statement", 3 gives "3 statements".
        if (result.mismatches > 0)
            std::fprintf(stderr, "rtqls run: %s: %d statement%s did not give the expected outcome\n",
                         origin.c_str(), result.mismatches, result.mismatches == 1 ? "" : "s");
        if (result.failures > 0)
            std::fprintf(stderr, "rtqls run: %s: %d statement%s with no expectation failed\n", origin.c_str(),
                         result.failures, result.failures == 1 ? "" : "s");
        // Either kind of count above zero gives exitFailed, which the help text calls exit status
        // 1.
        return int(result.mismatches > 0 || result.failures > 0 ? exitFailed : exitOk);
    });
}

}  // namespace rtqls
