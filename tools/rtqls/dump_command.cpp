/*
 * rtqls dump: the raw bytes on disk, not through the handler, line
 * controls made visible; what is not a file of bytes at rest (a FIFO, a
 * socket) is refused without waiting.
 */
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "io.h"
#include "options.h"
#include "visible.h"

namespace rtqls {
namespace {

const char dumpHelp[] =
    "usage: rtqls dump [--hex] FILE\n"
    "\n"
    "Shows the bytes of FILE as they are on disk, a line per LF: CR, LF, FF,\n"
    "0x1A and NUL as <CR> <LF> <FF> <SUB> <NUL>, '<' and every other byte that\n"
    "cannot be printed as <xHH>. FILE is named as the handler names it:\n"
    "trailing white space is not part of the name. A link is followed; a\n"
    "device is shown as it is read; a directory, a FIFO or a socket is\n"
    "refused, judged once opened without waiting: dump never waits for a\n"
    "writer.\n"
    "\n"
    "options:\n"
    "  --hex   each line's bytes in hexadecimal in front of it; a line longer\n"
    "          than 64 KiB is shown in pieces of 64 KiB\n";

}  // namespace

int dumpCommand(const Args &args)
{
    return guarded("dump", [&] {
        // The only option is the flag --hex. No option takes a value, and there is a single
        // operand, FILE.
        Parsed parsed = parseOptions(args, {"--hex"}, {}, "FILE");
        if (parsed.help)
            return showHelp("dump", dumpHelp);
        const std::string &name = parsed.operand;
        // A name refused by the handler is rejected before anything is opened. That is a name that
        // is empty once its trailing white space is cut, such as "  ", or one that begins with a
        // comma.
        if (handlerRefuses(name)) {
            std::fprintf(stderr, "rtqls dump: cannot read '%s': %s\n", name.c_str(), refusedName);
            return int(exitFailed);
        }
        // The trimmed name is opened, so "data.txt  " opens "data.txt".
        Input in(handlerName(name));
        // This test comes before in.ok(). A FIFO or socket therefore gets this message, which
        // explains that dump does not wait, whatever the outcome of the open.
        if (waitsForAPeer(in.kind())) {
            std::fprintf(stderr, "rtqls dump: cannot read '%s': it is %s; dump shows files and devices, "
                         "it does not wait for a writer\n", name.c_str(), kindWords(in.kind()));
            return int(exitFailed);
        }
        // A directory that opened without error is still refused, and the message gives EISDIR's
        // text. A failed open reports its own error.
        if (!in.ok() || in.kind() == platform::Kind::Directory) {
            std::fprintf(stderr, "rtqls dump: cannot read '%s': %s\n", name.c_str(),
                         std::strerror(in.ok() ? EISDIR : in.error()));
            return int(exitFailed);
        }
        Output out(stdout);
        Shown shown = showFile(in, out, parsed.flags.count("--hex") > 0, "");
        // A failure of standard output is checked before a read failure and takes precedence over
        // it. When the reader has gone, nothing is printed, but the exit status is still 1.
        if (!out.finish())
            return standardOutputFailed("dump", out);
        // shown.bytes is the number of bytes shown before reading stopped. The reason for the stop
        // is in in.error().
        if (shown.readFailed) {
            std::fprintf(stderr, "rtqls dump: '%s': reading stopped after %" PRIu64 " bytes: %s\n", name.c_str(),
                         shown.bytes, std::strerror(in.error()));
            return int(exitFailed);
        }
        return int(exitOk);
    });
}

}  // namespace rtqls
