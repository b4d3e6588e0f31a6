/*
 * The subcommands run, write, read and dump: their options, their help, the
 * work directory of a script, and the messages for what goes wrong. Every
 * file operation goes through rtq::File, so through the loaded handler,
 * except dump, which shows the raw bytes on disk.
 */
#include "commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "rtqrlib/rtq_host.h"
#include "runner.h"
#include "script.h"
#include "visible.h"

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
    "\n"
    "rtqls COMMAND --help tells more. Exit status: 0 done; 1 a file operation\n"
    "failed or a status was not the one expected; 2 bad command line or script.\n";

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
    "  DUMP F.  or  DUMP \"name\".   (SHOW is the same) the file's bytes, a line per LF\n"
    "  DISPLAY \"text\".\n"
    "\n"
    "Words are case-insensitive; the period is optional; *> starts a comment.\n"
    "A comment \"*> expect NN\" (for READ also \"*> expect 00 \"record\"\") states\n"
    "the outcome; a statement that does not meet it is marked MISMATCH, told on\n"
    "standard error, and makes the exit status 1. RECORD n means 0 TO n; the\n"
    "default is RECORD 80. In records, <CR> <LF> <FF> <SUB> <NUL> and <xHH>\n"
    "stand for bytes that cannot be printed, and a quote is doubled.\n"
    "\n"
    "options:\n"
    "  --dir DIR  relative names are taken from DIR (created when absent);\n"
    "             without it, from a new temporary directory removed at the end\n"
    "  --keep     keep that temporary directory and tell its name on stderr\n";

const char writeHelp[] =
    "usage: rtqls write [OPTIONS] FILE\n"
    "\n"
    "OPEN OUTPUT FILE, one WRITE per line of standard input (the LF removed),\n"
    "CLOSE. A WRITE that fails (status 44 for a line longer than the record\n"
    "length, 30 for a failing disk) is told on standard error with its line\n"
    "number; the lines after it are not written, the file is closed, and the\n"
    "exit status is 1.\n"
    "\n"
    "options:\n"
    "  --record-length N  the longest record (default 80)\n"
    "  --extend           OPEN EXTEND: add to the end of an existing file\n"
    "  --optional         the file is OPTIONAL: --extend creates it when absent\n"
    "  --advance N        each WRITE ... AFTER ADVANCING N LINES\n"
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
    "cannot be printed as <xHH>.\n"
    "\n"
    "options:\n"
    "  --hex   each line's bytes in hexadecimal in front of it\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* The options of one command: flags, options with a value, and the one
 * operand. */
struct Parsed {
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    std::string operand;
    bool help = false;
};

Parsed parseOptions(const Args &args, std::initializer_list<const char *> flagNames,
                    std::initializer_list<const char *> valueNames, const char *operandName)
{
    Parsed parsed;
    bool optionsEnded = false;
    std::vector<std::string> operands;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
        std::string name = arg, value;
        bool hasValue = false;
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        bool known = false;
        for (const char *flag : flagNames) {
            if (name == flag) {
                if (hasValue)
                    throw UsageError("option " + name + " takes no value");
                parsed.flags[name] = true;
                known = true;
            }
        }
        for (const char *option : valueNames) {
            if (name == option) {
                if (!hasValue) {
                    if (i + 1 >= args.size())
                        throw UsageError("option " + name + " needs a value");
                    value = args[++i];
                }
                parsed.values[name] = value;
                known = true;
            }
        }
        if (!known)
            throw UsageError("unknown option '" + arg + "'");
    }
    if (operands.empty())
        throw UsageError(std::string("missing ") + operandName);
    if (operands.size() > 1)
        throw UsageError("one " + std::string(operandName) + " only, got also '" + operands[1] + "'");
    parsed.operand = operands[0];
    return parsed;
}

uint32_t numberOption(const Parsed &parsed, const std::string &name, uint32_t fallback, uint32_t low,
                      uint32_t high)
{
    auto found = parsed.values.find(name);
    if (found == parsed.values.end())
        return fallback;
    const std::string &text = found->second;
    char *end = nullptr;
    errno = 0;
    unsigned long long value = text.empty() || text[0] == '-' ? 0 : std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || value < low || value > high)
        throw UsageError(name + " wants a number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not '" + text + "'");
    return static_cast<uint32_t>(value);
}

constexpr uint32_t longestRecord = 64u * 1024 * 1024;

/* Runs body with the command's usage errors turned into a message. */
int guarded(const char *command, const std::function<int()> &body)
{
    try {
        return body();
    } catch (const UsageError &error) {
        std::fprintf(stderr, "rtqls %s: %s (see rtqls %s --help)\n", command, error.what(), command);
        return exitUsage;
    }
}

std::string described(int status)
{
    std::string text = "status " + rtq::statusText(status);
    std::string_view meaning = statusMeaning(status);
    if (!meaning.empty())
        text += " (" + std::string(meaning) + ")";
    return text;
}

bool readWhole(const std::string &path, std::string &data, int &error)
{
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = errno;
        return false;
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        data.append(buffer, got);
    bool failed = std::ferror(in) != 0;
    error = errno;
    std::fclose(in);
    return !failed;
}

/* The directory a script's relative names are taken from, entered for the
 * run and, when it is a temporary one, removed afterwards. */
class WorkDirectory {
public:
    WorkDirectory(const Parsed &parsed)
    {
        auto dir = parsed.values.find("--dir");
        if (dir != parsed.values.end()) {
            path_ = dir->second;
            std::error_code ec;
            std::filesystem::create_directories(path_, ec);
            if (ec)
                throw std::runtime_error("cannot create the directory '" + path_ + "': " + ec.message());
        } else {
            const char *tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/rtqls-XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr)
                throw std::runtime_error("cannot make a temporary directory: " + std::string(std::strerror(errno)));
            path_ = pattern;
            temporary_ = !parsed.flags.count("--keep");
            if (!temporary_)
                std::fprintf(stderr, "rtqls run: files are in %s\n", path_.c_str());
        }
        if (chdir(path_.c_str()) != 0)
            throw std::runtime_error("cannot enter the directory '" + path_ + "': " + std::strerror(errno));
    }
    ~WorkDirectory()
    {
        if (!temporary_)
            return;
        if (chdir("/") == 0) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
    }
    WorkDirectory(const WorkDirectory &) = delete;
    WorkDirectory &operator=(const WorkDirectory &) = delete;

private:
    std::string path_;
    bool temporary_ = false;
};

}  // namespace

int runCommand(const Args &args)
{
    return guarded("run", [&] {
        Parsed parsed = parseOptions(args, {"--keep"}, {"--dir"}, "SCRIPT");
        if (parsed.help) {
            std::fputs(runHelp, stdout);
            return int(exitOk);
        }
        std::string source;
        int error = 0;
        if (!readWhole(parsed.operand, source, error)) {
            std::fprintf(stderr, "rtqls run: cannot read the script '%s': %s\n", parsed.operand.c_str(),
                         std::strerror(error));
            return int(exitUsage);
        }
        Script script = parseScript(source, parsed.operand);
        if (!script.errors.empty()) {
            for (const std::string &message : script.errors)
                std::fprintf(stderr, "rtqls run: %s\n", message.c_str());
            std::fprintf(stderr, "rtqls run: %s: nothing run\n", parsed.operand.c_str());
            return int(exitUsage);
        }
        WorkDirectory work(parsed);
        int mismatches = runScript(script, parsed.operand, stdout, stderr);
        std::fflush(stdout);
        if (mismatches == 0)
            return int(exitOk);
        std::fprintf(stderr, "rtqls run: %s: %d statement%s did not give the expected outcome\n",
                     parsed.operand.c_str(), mismatches, mismatches == 1 ? "" : "s");
        return int(exitFailed);
    });
}

int writeCommand(const Args &args)
{
    return guarded("write", [&] {
        Parsed parsed =
            parseOptions(args, {"--extend", "--optional", "--page"}, {"--record-length", "--advance"}, "FILE");
        if (parsed.help) {
            std::fputs(writeHelp, stdout);
            return int(exitOk);
        }
        if (parsed.flags.count("--page") && parsed.values.count("--advance"))
            throw UsageError("--advance and --page exclude each other");
        rtq::FileSpec spec;
        spec.name = parsed.operand;
        spec.maxRecordLength = numberOption(parsed, "--record-length", 80, 1, longestRecord);
        spec.optional = parsed.flags.count("--optional") > 0;
        bool page = parsed.flags.count("--page") > 0;
        bool advance = parsed.values.count("--advance") > 0;
        uint32_t lines = numberOption(parsed, "--advance", 1, 0, 1000000);
        bool extend = parsed.flags.count("--extend") > 0;
        const char *openText = extend ? "OPEN EXTEND" : "OPEN OUTPUT";

        rtq::File file(spec);
        int status = file.open(extend ? rtq::OpenMode::Extend : rtq::OpenMode::Output);
        if (status >= 10) {
            std::fprintf(stderr, "rtqls write: cannot open '%s': %s gave %s%s\n", spec.name.c_str(), openText,
                         described(status).c_str(),
                         status == 35 ? "; --optional creates an absent file" : "");
            return int(exitFailed);
        }
        int result = exitOk;
        char *line = nullptr;
        size_t capacity = 0;
        ssize_t got;
        for (long lineNo = 1; (got = getline(&line, &capacity, stdin)) >= 0; ++lineNo) {
            std::string_view record(line, size_t(got));
            if (!record.empty() && record.back() == '\n')
                record.remove_suffix(1);
            status = page ? file.writeAfterPage(record)
                          : advance ? file.writeAfterLines(record, lines) : file.write(record);
            if (status >= 10) {
                std::string why = status == 44 ? ": the line has " + std::to_string(record.size()) +
                                                     " bytes, the record length is " +
                                                     std::to_string(spec.maxRecordLength)
                                               : "";
                std::fprintf(stderr, "rtqls write: line %ld: WRITE gave %s%s; nothing more written\n", lineNo,
                             described(status).c_str(), why.c_str());
                result = exitFailed;
                break;
            }
        }
        std::free(line);
        status = file.close();
        if (status >= 10) {
            std::fprintf(stderr, "rtqls write: CLOSE of '%s' gave %s\n", spec.name.c_str(),
                         described(status).c_str());
            result = exitFailed;
        }
        return result;
    });
}

int readCommand(const Args &args)
{
    return guarded("read", [&] {
        Parsed parsed = parseOptions(args, {"--padded"}, {"--record-length"}, "FILE");
        if (parsed.help) {
            std::fputs(readHelp, stdout);
            return int(exitOk);
        }
        rtq::FileSpec spec;
        spec.name = parsed.operand;
        spec.maxRecordLength = numberOption(parsed, "--record-length", 80, 1, longestRecord);
        bool padded = parsed.flags.count("--padded") > 0;

        rtq::File file(spec);
        int status = file.open(rtq::OpenMode::Input);
        if (status >= 10) {
            std::fprintf(stderr, "rtqls read: cannot open '%s': OPEN INPUT gave %s\n", spec.name.c_str(),
                         described(status).c_str());
            return int(exitFailed);
        }
        int result = exitOk;
        for (long recordNo = 1;; ++recordNo) {
            status = file.read();
            if (status == 10)
                break;
            if (status >= 10) {
                std::fprintf(stderr, "rtqls read: record %ld: READ gave %s\n", recordNo, described(status).c_str());
                result = exitFailed;
                break;
            }
            std::string_view record = padded ? file.paddedRecord() : file.record();
            std::fwrite(record.data(), 1, record.size(), stdout);
            std::fputc('\n', stdout);
        }
        status = file.close();
        if (status >= 10) {
            std::fprintf(stderr, "rtqls read: CLOSE of '%s' gave %s\n", spec.name.c_str(), described(status).c_str());
            result = exitFailed;
        }
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "rtqls read: standard output: %s\n", std::strerror(errno));
            result = exitFailed;
        }
        return result;
    });
}

int dumpCommand(const Args &args)
{
    return guarded("dump", [&] {
        Parsed parsed = parseOptions(args, {"--hex"}, {}, "FILE");
        if (parsed.help) {
            std::fputs(dumpHelp, stdout);
            return int(exitOk);
        }
        std::string data;
        int error = 0;
        if (!readWhole(parsed.operand, data, error)) {
            std::fprintf(stderr, "rtqls dump: cannot read '%s': %s\n", parsed.operand.c_str(), std::strerror(error));
            return int(exitFailed);
        }
        showLines(stdout, data, parsed.flags.count("--hex") > 0, "");
        return int(exitOk);
    });
}

}  // namespace rtqls
