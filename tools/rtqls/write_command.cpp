/*
 * rtqls write: each line of standard input one WRITE through the handler,
 * and, when the disk refuses, what of them reached it.
 */
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "io.h"
#include "lines.h"
#include "options.h"
#include "rtqrlib/rtq_host.h"
#include "script.h"
#include "status.h"

namespace rtqls {
namespace {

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

/* What is on disk under the name after a failed write: its bytes and its
 * whole lines (each ended by LF). */
std::string whatReachedTheDisk(const std::string &name)
{
    // The file is opened under the name handlerName gives for the operand, so it is read back by
    // the same name the handler wrote to, not the raw text.
    Input in(handlerName(name));
    if (!in.ok())
        return "'" + name + "' cannot be read back: " + std::strerror(in.error());
    uint64_t bytes = 0, lines = 0;
    char buffer[65536];
    ssize_t got;
    // Bytes and LF bytes are counted chunk by chunk, so any file size needs only the fixed buffer;
    // a last line with no LF adds to the bytes but not to the lines. For example, "ab\ncd" gives 5
    // bytes in 1 whole line.
    while ((got = in.read(buffer, sizeof buffer)) > 0) {
        bytes += uint64_t(got);
        for (ssize_t i = 0; i < got; ++i)
            lines += buffer[i] == '\n';
    }
    // A read error after some chunks drops the counts made so far and reports the error instead.
    if (got < 0)
        return "'" + name + "' cannot be read back: " + std::strerror(in.error());
    return "'" + name + "' holds " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") + " in " +
           std::to_string(lines) + (lines == 1 ? " whole line" : " whole lines");
}

}  // namespace

int writeCommand(const Args &args)
{
    return guarded("write", [&] {
        // --extend, --optional and --page are flags without a value; --record-length and --advance
        // take one; FILE is the single operand.
        Parsed parsed =
            parseOptions(args, {"--extend", "--optional", "--page"}, {"--record-length", "--advance"}, "FILE");
        if (parsed.help)
            return showHelp("write", writeHelp);
        // Both options set the advancing phrase, so the pair is refused before standard input is
        // read or the file is opened.
        if (parsed.flags.count("--page") && parsed.values.count("--advance"))
            throw UsageError("--advance and --page exclude each other");
        rtq::FileSpec spec;
        spec.name = parsed.operand;
        spec.maxRecordLength = numberOption(parsed, "--record-length", 80, 1, maxRecordLength);
        spec.optional = parsed.flags.count("--optional") > 0;
        bool page = parsed.flags.count("--page") > 0;
        bool advance = parsed.values.count("--advance") > 0;
        // The default of 1 and the range 0 to maxAdvanceLines apply only when --advance is given;
        // otherwise advanceCount ignores this value.
        uint32_t lines = numberOption(parsed, "--advance", 1, 0, maxAdvanceLines);
        bool extend = parsed.flags.count("--extend") > 0;
        const char *openText = extend ? "OPEN EXTEND" : "OPEN OUTPUT";

        // An input that cannot be read at all must not empty the file.
        LineReader input(spec.maxRecordLength);
        // Standard input is started before OPEN because OPEN OUTPUT would empty an existing file;
        // failing here returns with FILE untouched.
        if (!input.start()) {
            std::fprintf(stderr, "rtqls write: cannot read standard input: %s; '%s' not opened, left as it was\n",
                         std::strerror(input.error()), spec.name.c_str());
            return int(exitFailed);
        }
        rtq::File file(spec);
        int status = file.open(extend ? rtq::OpenMode::Extend : rtq::OpenMode::Output);
        // The hint about --optional is added only when the status is statusNotFound.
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
        // --page sets both the phrase and page bits, and --advance N sets the phrase bit with
        // count N. With neither, the flags are 0 and the count is 1. For example, --advance 0
        // gives the phrase bit with count 0.
        const uint8_t advanceFlags = page ? RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE : advance ? RTQ_ADVANCE_PHRASE : 0;
        const uint32_t advanceCount = advance ? lines : 1;
        long lineNo = 1;
        for (;; ++lineNo) {
            uint32_t length = 0;
            // A TooLong line is not refused here: it still goes to writeFromArea, and the
            // handler's status decides. The line's size is added to the message only when that
            // WRITE fails.
            LineReader::Kind kind = input.next(area, length);
            if (kind == LineReader::End)
                break;
            if (kind == LineReader::Failed) {
                std::fprintf(stderr, "rtqls write: line %ld: cannot read standard input: %s; nothing more written\n",
                             lineNo, std::strerror(input.error()));
                result = exitFailed;
                break;
            }
            // lineNo starts at 1, so each message names the input line as counted from the top.
            status = file.writeFromArea(length, advanceFlags, advanceCount);
            if (unsuccessful(status)) {
                std::string why;
                if (kind == LineReader::TooLong)
                    why = ": the line has " + std::string(input.lengthKnown() ? "" : "at least ") +
                          std::to_string(input.lineBytes()) + " bytes, the record length is " +
                          std::to_string(spec.maxRecordLength);
                std::fprintf(stderr, "rtqls write: line %ld: WRITE gave %s%s; nothing more written\n", lineNo,
                             described(status).c_str(), why.c_str());
                // Only statusPermanentError counts as a disk failure; a line-length refusal does
                // not trigger the read-back below.
                diskFailed = status == statusPermanentError;
                result = exitFailed;
                break;
            }
        }
        // CLOSE runs after every break as well, so the file is closed and its buffer flushed even
        // after a failed read or WRITE.
        status = file.close();
        if (unsuccessful(status)) {
            std::fprintf(stderr, "rtqls write: CLOSE of '%s' gave %s\n", spec.name.c_str(),
                         described(status).c_str());
            // A disk failure already seen on a WRITE is kept even when CLOSE fails for another
            // reason.
            diskFailed = diskFailed || status == statusPermanentError;
            result = exitFailed;
        }
        // The handler keeps written lines in its buffer: a refusing disk
        // loses the ones not yet written out, not just the line it names.
        if (diskFailed)
            std::fprintf(stderr, "rtqls write: %s; the lines still buffered when the disk refused did not reach it\n",
                         whatReachedTheDisk(spec.name).c_str());
        // The result is exitOk only when no read, WRITE or CLOSE failed.
        return result;
    });
}

}  // namespace rtqls
