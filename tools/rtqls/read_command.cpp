/*
 * rtqls read: the file's records through the handler's READ, one line
 * each to standard output.
 */
#include <cstdio>

#include "commands.h"
#include "io.h"
#include "options.h"
#include "rtqrlib/rtq_host.h"
#include "script.h"
#include "status.h"

namespace rtqls {
namespace {

// The text showHelp prints for --help.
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

}  // namespace

int readCommand(const Args &args)
{
    return guarded("read", [&] {
        // --padded is taken as a flag with no value and --record-length as an option with one;
        // FILE is the single operand.
        Parsed parsed = parseOptions(args, {"--padded"}, {"--record-length"}, "FILE");
        if (parsed.help)
            return showHelp("read", readHelp);
        rtq::FileSpec spec;
        spec.name = parsed.operand;
        // The record length is 80 when the option is absent; the other two arguments, 1 and
        // maxRecordLength, are passed to numberOption as the bounds it checks against.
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
        // recordNo counts from 1 only to name the record in an error message. Once standard output
        // fails, no further record is read, since no one would see it.
        for (long recordNo = 1; !out.failed(); ++recordNo) {
            status = file.read();
            // The at-end status is tested before any failure test because it is the normal way the
            // loop ends and must not set exitFailed.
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
        // CLOSE runs whenever OPEN succeeded, even after a READ error or an output failure, so the
        // file is never left open.
        status = file.close();
        if (unsuccessful(status)) {
            std::fprintf(stderr, "rtqls read: CLOSE of '%s' gave %s\n", spec.name.c_str(), described(status).c_str());
            result = exitFailed;
        }
        // A standard-output failure takes precedence over a READ or CLOSE failure when the exit
        // status is chosen.
        if (!out.finish())
            return standardOutputFailed("read", out);
        return result;
    });
}

}  // namespace rtqls
