/*
 * rtqls convert: OUT written as the handler writes IN's lines, one WRITE
 * per line, under a temporary name beside OUT and renamed to OUT once whole,
 * so that a refused line or a failure leaves no OUT (and an existing OUT as
 * it was) and no temporary file.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "byte_cursor.h"
#include "commands.h"
#include "io.h"
#include "options.h"
#include "replace.h"
#include "rtqrlib/rtq_host.h"
#include "script.h"
#include "status.h"

namespace rtqls {
namespace {

const char convertHelp[] =
    "usage: rtqls convert [--record-length N] [--to-lf] IN OUT\n"
    "\n"
    "Writes OUT as the handler writes IN's lines: one WRITE per line of IN\n"
    "(its line end, LF or CR LF, removed; a Ctrl-Z that is IN's last byte is\n"
    "not part of it), so each line ends in CR LF and loses its trailing white\n"
    "space, exactly as a program writing those records would leave them. OUT\n"
    "is written under a temporary name in its directory and renamed when\n"
    "whole: when anything fails, no OUT is left (an existing OUT stays as it\n"
    "was), and no temporary file.\n"
    "\n"
    "Exit status: 0 done; 1 a line refused, or a failure; 2 a bad command line.\n"
    "\n"
    "options:\n"
    "  --record-length N  records of N bytes: a longer line is refused (WRITE\n"
    "                     gives status 44) rather than split, and nothing is\n"
    "                     left of OUT. Without it, the longest line of IN.\n"
    "  --to-lf            end each line with LF alone, for a system that wants it\n";

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* The next line of text: its first `keep` bytes into line, its whole
 * length into length. False at the end of the text. */
bool nextLine(ByteCursor &bytes, std::string &line, size_t keep, uint64_t &length)
{
    if (bytes.atTextEnd())
        return false;
    line.clear();
    length = 0;
    while (!bytes.atTextEnd() && bytes.takeLineEnd() == LineEnd::None) {
        int b = bytes.get();
        if (line.size() < keep)
            line.push_back(char(b));
        ++length;
    }
    return true;
}

Input openInput(const std::string &name)
{
    if (handlerRefuses(name))
        throw Failure("cannot read '" + name + "': " + refusedName);
    Input in(handlerName(name));
    if (!in.ok() || !in.isRegular())
        throw Failure("cannot read '" + name + "': " + (in.ok() ? "not a regular file" : std::strerror(in.error())));
    return in;
}

void readFailed(const std::string &name, const Input &in)
{
    throw Failure("reading '" + name + "' failed: " + std::strerror(in.error()));
}

/* The longest line of IN, as the record length when none is given. */
uint32_t longestLine(const std::string &name)
{
    Input in = openInput(name);
    ByteCursor bytes(in, in.size());
    std::string none;
    uint64_t length = 0, longest = 1, line = 0;
    while (nextLine(bytes, none, 0, length)) {
        ++line;
        if (length > maxRecordLength)
            throw Failure("line " + std::to_string(line) + " of '" + name + "' has " + std::to_string(length) +
                          " bytes, more than the longest record (" + std::to_string(maxRecordLength) + ")");
        longest = length > longest ? length : longest;
    }
    if (bytes.failed())
        readFailed(name, in);
    return uint32_t(longest);
}

/* IN's lines, one WRITE each, into the file `into`. */
void writeLines(const std::string &inName, const std::string &into, uint32_t recordLength)
{
    Input in = openInput(inName);
    ByteCursor bytes(in, in.size());
    rtq::FileSpec spec;
    spec.name = into;
    spec.maxRecordLength = recordLength;
    rtq::File file(spec);
    int status = file.open(rtq::OpenMode::Output);
    if (unsuccessful(status))
        throw Failure("OPEN OUTPUT of '" + into + "' gave " + described(status));
    std::string line;
    uint64_t length = 0;
    for (uint64_t number = 1; nextLine(bytes, line, size_t(recordLength) + 1, length); ++number) {
        status = file.write(line);
        if (unsuccessful(status)) {
            std::string why = "line " + std::to_string(number) + ": WRITE gave " + described(status);
            if (length > recordLength)
                why += ": the line has " + std::to_string(length) + " bytes, the record length is " +
                       std::to_string(recordLength);
            throw Failure(why);
        }
    }
    if (bytes.failed())
        readFailed(inName, in);
    status = file.close();
    if (unsuccessful(status))
        throw Failure("CLOSE of '" + into + "' gave " + described(status));
}

/* from's bytes into to, each CR LF made LF. */
void copyToLf(const std::string &from, const std::string &to)
{
    Input in = openInput(from);
    ByteCursor bytes(in, in.size());
    std::FILE *out = std::fopen(to.c_str(), "wb");
    if (out == nullptr)
        throw Failure("cannot write '" + to + "': " + std::strerror(errno));
    bool written = true;
    while (written && bytes.peek() >= 0) {
        int b = bytes.takeLineEnd() != LineEnd::None ? '\n' : bytes.get();
        written = std::putc(b, out) != EOF;
    }
    int error = errno;
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (bytes.failed())
        readFailed(from, in);
    if (!written)
        throw Failure("cannot write '" + to + "': " + std::strerror(error));
}

/* Temporary files beside OUT, removed unless committed. */
struct Temporaries {
    std::string names[2];
    ~Temporaries()
    {
        for (const std::string &name : names)
            if (!name.empty())
                std::remove(name.c_str());
    }
};

void convert(const std::string &inName, const std::string &outName, uint32_t recordLength, bool toLf)
{
    const std::string target = handlerName(outName);
    if (handlerRefuses(outName) || target.empty())
        throw Failure("cannot write '" + outName + "': " + refusedName);
    Temporaries temporaries;
    temporaries.names[0] = replace::createBeside(target);
    writeLines(inName, temporaries.names[0], recordLength);
    int last = 0;
    if (toLf) {
        temporaries.names[1] = replace::createBeside(target);
        copyToLf(temporaries.names[0], temporaries.names[1]);
        last = 1;
    }
    int error = 0;
    if (!replace::commit(temporaries.names[last], target, error))
        throw Failure("cannot rename the new file to '" + target + "': " + std::strerror(error));
    temporaries.names[last].clear();
}

}  // namespace

int convertCommand(const Args &args)
{
    return guarded("convert", [&] {
        Parsed parsed = parseOptions(args, {"--to-lf"}, {"--record-length"}, "IN and OUT", 2);
        if (parsed.help) {
            std::fputs(convertHelp, stdout);
            return int(exitOk);
        }
        const std::string &inName = parsed.operands[0], &outName = parsed.operands[1];
        try {
            uint32_t n = parsed.values.count("--record-length")
                             ? numberOption(parsed, "--record-length", 80, 1, maxRecordLength)
                             : longestLine(inName);
            convert(inName, outName, n, parsed.flags.count("--to-lf") > 0);
        } catch (const Failure &failure) {
            std::fprintf(stderr, "rtqls convert: %s; '%s' not written\n", failure.what(), outName.c_str());
            return int(exitFailed);
        }
        return int(exitOk);
    });
}

}  // namespace rtqls
