/*
 * The verb trace: RTQ_TRACE, read once when the library is loaded, names a
 * file (or "-", standard error) that gets one line per verb of every File:
 *
 *   TIME PID TID VERB PHRASE ASKED DONE STATUS USE NAME
 *
 * TIME in UTC to the microsecond; PID and TID the process and the thread;
 * VERB OPEN, READ, WRITE or CLOSE; PHRASE the OPEN mode (INPUT, OUTPUT, I-O,
 * EXTEND), WRITE's LINES=n or PAGE, CLOSE's REEL or UNIT, else "-"; ASKED
 * and DONE the record length asked for and delivered (READ: the longest
 * record and readLength; WRITE: the record's length, and 0 when it was not
 * written; "-" for OPEN and CLOSE); STATUS two digits; USE "USE" when the
 * error declarative ran, else "-"; NAME the file's name to the end of the
 * line, a byte below 0x20, 0x7F and '\' written as \xHH.
 *
 * The trace only watches: it changes no status and no byte of any file,
 * and never stops or ends the program. A trace that cannot be opened or
 * written is told once on standard error, and from then on nothing more is
 * written to it; lines a slow reader cannot take at once are dropped, told
 * once too. With no standard error when the library is loaded, "-" traces
 * nothing and nothing is told.
 */
#include "rtqrlib/trace.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "rtqrlib/rtq_host.h"
#include "rtqrlib/standard_error.h"
#include "rtqrlib/trace_platform.h"

namespace rtq {
namespace trace {
namespace {

std::atomic<bool> given_up{false};
std::atomic<bool> told_of_drops{false};
// RTQ_TRACE as it was read, for the one message.
char traceName[512];

// The verb in progress on this thread, when file is not null, and whether
// its body is running.
thread_local Call current{};
thread_local bool inside = false;

void giveUp(const char *why)
{
    if (given_up.exchange(true) || why[0] == '\0')
        return;
    char text[1024];
    const int n = std::snprintf(text, sizeof text,
                                "rtqrlib: the trace RTQ_TRACE=%s cannot be written: %s; tracing stops\n", traceName, why);
    if (n > 0)
        sayOnStandardError(text, std::min(size_t(n), sizeof text - 1));
}

void dropped()
{
    if (told_of_drops.exchange(true))
        return;
    char text[1024];
    const int n = std::snprintf(text, sizeof text,
                                "rtqrlib: the trace RTQ_TRACE=%s does not keep up; lines it cannot take at once are "
                                "dropped\n",
                                traceName);
    if (n > 0)
        sayOnStandardError(text, std::min(size_t(n), sizeof text - 1));
}

bool readEnvironment()
{
    noteStandardError();
    const char *where = std::getenv("RTQ_TRACE");
    if (where == nullptr || where[0] == '\0')
        return false;
    std::snprintf(traceName, sizeof traceName, "%s", where);
    char why[256] = "";
    if (!platform::open(where, why, sizeof why)) {
        giveUp(why);
        return false;
    }
    return true;
}

const char *openPhrase(uint32_t mode)
{
    switch (mode) {
    case RTQ_MODE_INPUT:
        return "INPUT";
    case RTQ_MODE_OUTPUT:
        return "OUTPUT";
    case RTQ_MODE_IO:
        return "I-O";
    case RTQ_MODE_EXTEND:
        return "EXTEND";
    default:
        return "?";
    }
}

/* VERB PHRASE ASKED DONE of the line. */
int describe(char *out, size_t size, const Call &call, int status)
{
    File &file = *call.file;
    const bool done = status < 10;
    switch (call.verb) {
    case Verb::Open:
        return std::snprintf(out, size, "OPEN %s - -", openPhrase(call.count));
    case Verb::Read:
        return std::snprintf(out, size, "READ - %lu %lu", (unsigned long)file.description().maxRecordLength,
                             done ? (unsigned long)file.fcb().readLength : 0ul);
    case Verb::Write:
    case Verb::WriteFromArea: {
        char phrase[24] = "-";
        if ((call.flags & RTQ_ADVANCE_PHRASE) && (call.flags & RTQ_ADVANCE_PAGE))
            std::snprintf(phrase, sizeof phrase, "PAGE");
        else if (call.flags & RTQ_ADVANCE_PHRASE)
            std::snprintf(phrase, sizeof phrase, "LINES=%lu", (unsigned long)call.count);
        return std::snprintf(out, size, "WRITE %s %lu %lu", phrase, (unsigned long)call.length,
                             done ? (unsigned long)call.length : 0ul);
    }
    case Verb::CloseReel:
        return std::snprintf(out, size, "CLOSE REEL - -");
    case Verb::CloseUnit:
        return std::snprintf(out, size, "CLOSE UNIT - -");
    default:
        return std::snprintf(out, size, "CLOSE - - -");
    }
}

/* The name to the end of the line, bytes that would break the line made
 * visible; cut short rather than split over two writes. */
size_t putName(char *out, size_t room, const std::string &name)
{
    static const char digits[] = "0123456789ABCDEF";
    size_t used = 0;
    for (unsigned char c : name) {
        const bool plain = c >= 0x20 && c != 0x7F && c != '\\';
        if (used + (plain ? 1 : 4) > room)
            break;
        if (plain) {
            out[used++] = char(c);
        } else {
            out[used++] = '\\';
            out[used++] = 'x';
            out[used++] = digits[c >> 4];
            out[used++] = digits[c & 15];
        }
    }
    return used;
}

void writeLine(const Call &call, bool declarative)
{
    if (given_up.load(std::memory_order_relaxed))
        return;
    char line[4096];
    const int status = call.file->status();
    size_t used = platform::now(line, sizeof line);
    int n = std::snprintf(line + used, sizeof line - used, " %llu %llu ", platform::processId(),
                          platform::threadId());
    used += n > 0 ? size_t(n) : 0;
    n = describe(line + used, sizeof line - used, call, status);
    used += n > 0 ? size_t(n) : 0;
    n = std::snprintf(line + used, sizeof line - used, " %02d %s ", status, declarative ? "USE" : "-");
    used += n > 0 ? size_t(n) : 0;
    used += putName(line + used, sizeof line - 1 - used, call.file->name());
    line[used++] = '\n';
    switch (platform::append(line, used)) {
    case platform::Put::Written:
        break;
    case platform::Put::Dropped:
        dropped();
        break;
    case platform::Put::Failed: {
        char why[256] = "";
        platform::lastError(why, sizeof why);
        giveUp(why);
        break;
    }
    }
}

/* The verb once more, by its public entry, which runs it untraced now. */
int again(File &file, Call call, std::string_view record)
{
    const bool phrase = call.flags & RTQ_ADVANCE_PHRASE, page = call.flags & RTQ_ADVANCE_PAGE;
    switch (call.verb) {
    case Verb::Open:
        return file.open(static_cast<OpenMode>(call.count));
    case Verb::Read:
        return file.read();
    case Verb::Write:
        return !phrase ? file.write(record) : page ? file.writeAfterPage(record)
                                                   : file.writeAfterLines(record, call.count);
    case Verb::WriteFromArea:
        return file.writeFromArea(call.length, call.flags, call.count);
    case Verb::CloseReel:
        return file.closeReel();
    case Verb::CloseUnit:
        return file.closeUnit();
    default:
        return file.close();
    }
}

}  // namespace

bool on = readEnvironment();

bool inVerb()
{
    return inside;
}

int traced(File *file, Verb verb, uint32_t length, uint32_t count, uint8_t flags, const char *data, size_t size)
{
    current = Call{file, length, count, flags, verb};
    inside = true;
    const int status = again(*file, current, std::string_view(data == nullptr ? "" : data, size));
    inside = false;
    if (current.file == file) {  // else its declarative has written its line
        const Call call = current;
        current.file = nullptr;
        writeLine(call, false);
    }
    return status;
}

void declarativeRuns(File *file)
{
    if (!on || current.file != file)
        return;
    const Call call = current;
    current.file = nullptr;
    inside = false;  // the declarative's own verbs are traced
    writeLine(call, true);
}

}  // namespace trace

bool traceEnabled() noexcept
{
    return trace::on;
}

}  // namespace rtq
