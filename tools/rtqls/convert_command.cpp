/*
 * rtqls convert: its options, its help, and its messages.
 */
#include <cstdio>

#include "commands.h"
#include "convert.h"
#include "options.h"
#include "script.h"

namespace rtqls {
namespace {

// Printed by convert --help through showHelp, so a help text that cannot be written still ends the
// command with exit status 1.
const char convertHelp[] =
    "usage: rtqls convert [--record-length N] [--to-lf] IN OUT\n"
    "\n"
    "Writes OUT as the handler writes IN's lines: one WRITE per line of IN\n"
    "(its line end, LF or CR LF, removed; a Ctrl-Z that is IN's last byte is\n"
    "not part of it), so each line ends in CR LF and loses its trailing white\n"
    "space, exactly as a program writing those records would leave them. OUT\n"
    "is written under a temporary name in its directory and renamed when\n"
    "whole: when anything fails, no OUT is left (an existing OUT stays as it\n"
    "was), and no temporary file. An existing OUT keeps its mode and, where\n"
    "the user may keep it, its owner; a new one gets 0666 less the umask. A\n"
    "symbolic link is kept and the file it names replaced. OUT that is a\n"
    "directory, a device, a FIFO or a socket is refused, and left as it is;\n"
    "IN must be a regular file.\n"
    "\n"
    "Exit status: 0 done; 1 a line refused, a file that cannot be used, or a\n"
    "failure; 2 a bad command line.\n"
    "\n"
    "options:\n"
    "  --record-length N  records of N bytes: a longer line is refused (WRITE\n"
    "                     gives status 44) rather than split, and nothing is\n"
    "                     left of OUT. Without it, the longest line of IN.\n"
    "  --to-lf            end each line with LF alone, for a system that wants it\n";

}  // namespace

int convertCommand(const Args &args)
{
    return guarded("convert", [&] {
        // The two operands are read below as operands[0] and operands[1], so this parse has to
        // leave exactly two of them: IN, then OUT.
        Parsed parsed = parseOptions(args, {"--to-lf"}, {"--record-length"}, "IN and OUT", 2);
        if (parsed.help)
            return showHelp("convert", convertHelp);
        const std::string &inName = parsed.operands[0], &outName = parsed.operands[1];
        try {
            // An explicit --record-length is taken through numberOption, with 80 as its default
            // and 1..maxRecordLength as its range. Without it, longestLine reads IN once, before
            // anything is written. For example, lines of 3 and 12 bytes give n = 12, and an empty
            // IN gives 1.
            uint32_t n = parsed.values.count("--record-length")
                             ? numberOption(parsed, "--record-length", 80, 1, maxRecordLength)
                             : longestLine(inName);
            // The --to-lf flag only adds a second temporary copy with LF line ends. Only the last
            // temporary file becomes OUT.
            convertFile(inName, outName, n, parsed.flags.count("--to-lf") > 0);
        } catch (const ConvertFailure &failure) {
            // Every ConvertFailure, even one found while only reading IN, names OUT as not
            // written, since OUT is left as it was.
            std::fprintf(stderr, "rtqls convert: %s; '%s' not written\n", failure.what(), outName.c_str());
            return int(exitFailed);
        }
        return int(exitOk);
    });
}

}  // namespace rtqls
