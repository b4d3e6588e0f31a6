/*
 * The subcommands run, write, read and dump: their options, their help, and
 * the messages for what goes wrong. Every file operation goes through
 * rtq::File, so through the loaded handler, except dump, which shows the raw
 * bytes on disk.
 */
#include "commands.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "io.h"
#include "lines.h"
#include "options.h"
#include "rtqrlib/rtq_host.h"
#include "runner.h"
#include "script.h"
#include "status.h"
#include "visible.h"
#include "workdir.h"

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
    "rtqls COMMAND --help tells more. Exit status: 0 done; 1 a file operation\n"
    "failed, a status was not the one expected, or an input or output failed;\n"
    "2 bad command line or script. A reader of standard output that goes away\n"
    "(| head) ends the command quietly.\n";

namespace {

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

const char writeHelp[] =
    "usage: rtqls write [OPTIONS] FILE\n"
    "\n"
    "OPEN OUTPUT FILE, one WRITE per line of standard input (the LF removed),\n"
    "CLOSE. Standard input is read before the OPEN: when it cannot be read at\n"
    "all, FILE is left as it was. A WRITE that fails (status 44 for a line\n"
    "longer than the record length, 30 for a failing disk), or standard input\n"
    "failing part of the way, is told on standard error with its line number;\n"
    "the lines after it are not written, the file is closed, and the exit\n"
    "status is 1.\n"
    "\n"
    "options:\n"
    "  --record-length N  the longest record (default 80)\n"
    "  --extend           OPEN EXTEND: add to the end of an existing file\n"
    "  --optional         the file is OPTIONAL: --extend creates it when absent\n"
    "  --advance N        each WRITE ... AFTER ADVANCING N LINES (0 to 4294967295)\n"
    "  --page             each WRITE ... AFTER ADVANCING PAGE\n";

const char readHelp[] =
    "usage: rtqls read [OPTIONS] FILE\n"
    "\n"
    "OPEN INPUT FILE, READ until AT END, CLOSE. Each record goes to standard\n"
    "output as one line: the bytes READ found in the file's line, without the\n"
    "spaces READ pads the record with. A line longer than the record length\n"
    "comes out over several records, as a program would see it.\n"
    "\n"
    "options:\n"
    "  --record-length N  the record length (default 80)\n"
    "  --padded           print the whole record, padded to the record length\n";

const char dumpHelp[] =
    "usage: rtqls dump [--hex] FILE\n"
    "\n"
    "Shows the bytes of FILE as they are on disk, a line per LF: CR, LF, FF,\n"
    "0x1A and NUL as <CR> <LF> <FF> <SUB> <NUL>, '<' and every other byte that\n"
    "cannot be printed as <xHH>. FILE is named as the handler names it:\n"
    "trailing white space is not part of the name. A FIFO or a socket is\n"
    "refused without being opened: dump never waits for a writer.\n"
    "\n"
    "options:\n"
    "  --hex   each line's bytes in hexadecimal in front of it; a line longer\n"
    "          than 64 KiB is shown in pieces of 64 KiB\n";

// A script is source text; a larger one is a mistake (a wrong file name).
constexpr size_t longestScript = 16u << 20;

/* What is on disk under the name after a failed write: its bytes and its
 * whole lines (each ended by LF). */
std::string whatReachedTheDisk(const std::string &name)
{
    Input in(handlerName(name));
    if (!in.ok())
        return "'" + name + "' cannot be read back: " + std::strerror(in.error());
    uint64_t bytes = 0, lines = 0;
    char buffer[65536];
    ssize_t got;
    while ((got = in.read(buffer, sizeof buffer)) > 0) {
        bytes += uint64_t(got);
        for (ssize_t i = 0; i < got; ++i)
            lines += buffer[i] == '\n';
    }
    if (got < 0)
        return "'" + name + "' cannot be read back: " + std::strerror(in.error());
    return "'" + name + "' holds " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") + " in " +
           std::to_string(lines) + (lines == 1 ? " whole line" : " whole lines");
}

}  // namespace

int showHelp(const char *command, const char *text)
{
    // Help that is lost is a failure like any other output's.
    Output out(stdout);
    out.put(text);
    return out.finish() ? int(exitOk) : standardOutputFailed(command, out);
}

int runCommand(const Args &args)
{
    return guarded("run", [&] {
        Parsed parsed = parseOptions(args, {"--keep"}, {"--dir"}, "SCRIPT");
        if (parsed.help)
            return showHelp("run", runHelp);
        const std::string &origin = parsed.operand;
        std::string source;
        Input in(origin);
        if (!in.ok() || !in.readAll(source, longestScript)) {
            std::string why = in.error() == EFBIG ? "larger than " + std::to_string(longestScript) + " bytes"
                                                  : std::strerror(in.error());
            std::fprintf(stderr, "rtqls run: cannot read the script '%s': %s\n", origin.c_str(), why.c_str());
            return int(exitUsage);
        }
        Script script = parseScript(source, origin);
        if (!script.errors.empty()) {
            for (const std::string &message : script.errors)
                std::fprintf(stderr, "rtqls run: %s\n", message.c_str());
            std::fprintf(stderr, "rtqls run: %s: nothing run\n", origin.c_str());
            return int(exitUsage);
        }
        std::optional<std::string> dir;
        if (auto given = parsed.values.find("--dir"); given != parsed.values.end())
            dir = given->second;
        WorkDirectory work(dir, parsed.flags.count("--keep") > 0);
        Output out(stdout);
        RunResult result = runScript(script, origin, out, stderr);
        if (!out.finish())
            return standardOutputFailed("run", out);
        if (result.mismatches > 0)
            std::fprintf(stderr, "rtqls run: %s: %d statement%s did not give the expected outcome\n",
                         origin.c_str(), result.mismatches, result.mismatches == 1 ? "" : "s");
        if (result.failures > 0)
            std::fprintf(stderr, "rtqls run: %s: %d statement%s with no expectation failed\n", origin.c_str(),
                         result.failures, result.failures == 1 ? "" : "s");
        return int(result.mismatches > 0 || result.failures > 0 ? exitFailed : exitOk);
    });
}

int writeCommand(const Args &args)
{
    return guarded("write", [&] {
        Parsed parsed =
            parseOptions(args, {"--extend", "--optional", "--page"}, {"--record-length", "--advance"}, "FILE");
        if (parsed.help)
            return showHelp("write", writeHelp);
        if (parsed.flags.count("--page") && parsed.values.count("--advance"))
            throw UsageError("--advance and --page exclude each other");
        rtq::FileSpec spec;
        spec.name = parsed.operand;
        spec.maxRecordLength = numberOption(parsed, "--record-length", 80, 1, maxRecordLength);
        spec.optional = parsed.flags.count("--optional") > 0;
        bool page = parsed.flags.count("--page") > 0;
        bool advance = parsed.values.count("--advance") > 0;
        uint32_t lines = numberOption(parsed, "--advance", 1, 0, maxAdvanceLines);
        bool extend = parsed.flags.count("--extend") > 0;
        const char *openText = extend ? "OPEN EXTEND" : "OPEN OUTPUT";

        // An input that cannot be read at all must not empty the file.
        LineReader input(spec.maxRecordLength);
        if (!input.start()) {
            std::fprintf(stderr, "rtqls write: cannot read standard input: %s; '%s' not opened, left as it was\n",
                         std::strerror(input.error()), spec.name.c_str());
            return int(exitFailed);
        }
        rtq::File file(spec);
        int status = file.open(extend ? rtq::OpenMode::Extend : rtq::OpenMode::Output);
        if (unsuccessful(status)) {
            std::fprintf(stderr, "rtqls write: cannot open '%s': %s gave %s%s\n", spec.name.c_str(), openText,
                         described(status).c_str(),
                         status == statusNotFound ? "; --optional creates an absent file" : "");
            return int(exitFailed);
        }
        int result = exitOk;
        bool diskFailed = false;
        // Each line is read straight into the record area, so its WRITE
        // takes it from there.
        char *area = file.recordArea();
        const uint8_t advanceFlags = page ? RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE : advance ? RTQ_ADVANCE_PHRASE : 0;
        const uint32_t advanceCount = advance ? lines : 1;
        long lineNo = 1;
        for (;; ++lineNo) {
            uint32_t length = 0;
            LineReader::Kind kind = input.next(area, length);
            if (kind == LineReader::End)
                break;
            if (kind == LineReader::Failed) {
                std::fprintf(stderr, "rtqls write: line %ld: cannot read standard input: %s; nothing more written\n",
                             lineNo, std::strerror(input.error()));
                result = exitFailed;
                break;
            }
            status = file.writeFromArea(length, advanceFlags, advanceCount);
            if (unsuccessful(status)) {
                std::string why;
                if (kind == LineReader::TooLong)
                    why = ": the line has " + std::string(input.lengthKnown() ? "" : "at least ") +
                          std::to_string(input.lineBytes()) + " bytes, the record length is " +
                          std::to_string(spec.maxRecordLength);
                std::fprintf(stderr, "rtqls write: line %ld: WRITE gave %s%s; nothing more written\n", lineNo,
                             described(status).c_str(), why.c_str());
                diskFailed = status == statusPermanentError;
                result = exitFailed;
                break;
            }
        }
        status = file.close();
        if (unsuccessful(status)) {
            std::fprintf(stderr, "rtqls write: CLOSE of '%s' gave %s\n", spec.name.c_str(),
                         described(status).c_str());
            diskFailed = diskFailed || status == statusPermanentError;
            result = exitFailed;
        }
        // The handler keeps written lines in its buffer: a refusing disk
        // loses the ones not yet written out, not just the line it names.
        if (diskFailed)
            std::fprintf(stderr, "rtqls write: %s; the lines still buffered when the disk refused did not reach it\n",
                         whatReachedTheDisk(spec.name).c_str());
        return result;
    });
}

int readCommand(const Args &args)
{
    return guarded("read", [&] {
        Parsed parsed = parseOptions(args, {"--padded"}, {"--record-length"}, "FILE");
        if (parsed.help)
            return showHelp("read", readHelp);
        rtq::FileSpec spec;
        spec.name = parsed.operand;
        spec.maxRecordLength = numberOption(parsed, "--record-length", 80, 1, maxRecordLength);
        bool padded = parsed.flags.count("--padded") > 0;

        rtq::File file(spec);
        int status = file.open(rtq::OpenMode::Input);
        if (unsuccessful(status)) {
            std::fprintf(stderr, "rtqls read: cannot open '%s': OPEN INPUT gave %s\n", spec.name.c_str(),
                         described(status).c_str());
            return int(exitFailed);
        }
        Output out(stdout);
        int result = exitOk;
        for (long recordNo = 1; !out.failed(); ++recordNo) {
            status = file.read();
            if (status == statusAtEnd)
                break;
            if (unsuccessful(status)) {
                std::fprintf(stderr, "rtqls read: record %ld: READ gave %s\n", recordNo, described(status).c_str());
                result = exitFailed;
                break;
            }
            std::string_view record = padded ? file.paddedRecord() : file.record();
            out.putLine(record);
        }
        status = file.close();
        if (unsuccessful(status)) {
            std::fprintf(stderr, "rtqls read: CLOSE of '%s' gave %s\n", spec.name.c_str(), described(status).c_str());
            result = exitFailed;
        }
        if (!out.finish())
            return standardOutputFailed("read", out);
        return result;
    });
}

int dumpCommand(const Args &args)
{
    return guarded("dump", [&] {
        Parsed parsed = parseOptions(args, {"--hex"}, {}, "FILE");
        if (parsed.help)
            return showHelp("dump", dumpHelp);
        const std::string &name = parsed.operand;
        if (handlerRefuses(name)) {
            std::fprintf(stderr, "rtqls dump: cannot read '%s': %s\n", name.c_str(), refusedName);
            return int(exitFailed);
        }
        Input in(handlerName(name));
        if (waitsForAPeer(in.kind())) {
            std::fprintf(stderr, "rtqls dump: cannot read '%s': it is %s; dump shows files and devices, "
                         "it does not wait for a writer\n", name.c_str(), kindWords(in.kind()));
            return int(exitFailed);
        }
        if (!in.ok() || in.kind() == platform::Kind::Directory) {
            std::fprintf(stderr, "rtqls dump: cannot read '%s': %s\n", name.c_str(),
                         std::strerror(in.ok() ? EISDIR : in.error()));
            return int(exitFailed);
        }
        Output out(stdout);
        Shown shown = showFile(in, out, parsed.flags.count("--hex") > 0, "");
        if (!out.finish())
            return standardOutputFailed("dump", out);
        if (shown.readFailed) {
            std::fprintf(stderr, "rtqls dump: '%s': reading stopped after %" PRIu64 " bytes: %s\n", name.c_str(),
                         shown.bytes, std::strerror(in.error()));
            return int(exitFailed);
        }
        return int(exitOk);
    });
}

}  // namespace rtqls
