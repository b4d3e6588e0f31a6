/*
 * DISPLAY's line end sent ahead of the handler (see devices.h).
 */
#include "bridge/devices.h"

#include <cstdio>

#include "host/rtq_records.h"

namespace rtqbridge {

bool endLineAhead(LsFile &f)
{
    // After a record written BEFORE 0 LINES nothing is owed on the screen.
    if (f.owed.kind == Owed::Lines && f.owed.lines == 0)
        return true;
    FileControlBlock &fcb = f.file->fcb();
    if (fcb.lineState != RTQ_LINE_END_OWED)
        return true;
    // The handler's bytes for the owed line end: CR FF before a page.
    const bool page = f.owed.kind == Owed::Page;
    const char *bytes = page ? "\r\f" : "\r\n";
    const bool sent = std::fwrite(bytes, 1, 2, stdout) == 2 && std::fflush(stdout) == 0;
    if (!sent)
        std::clearerr(stdout);
    fcb.lineState = 0;
    f.lineEndSent = page ? LsFile::SentPage : LsFile::SentLine;
    return sent;
}

void leaveOutLineEndSent(LsFile &f, AdvancePlan &plan)
{
    const auto sent = f.lineEndSent;
    f.lineEndSent = LsFile::SentNothing;
    if (sent == LsFile::SentNothing || plan.count == 0)
        return;
    // With no line end owed the handler sends, of what it would have sent:
    // nothing for a plain WRITE or AFTER 0; k - 1 empty lines for AFTER k
    // >= 2; a form feed alone for a page. Only AFTER 1, and a page after a
    // page sent, would still repeat what went ahead: they become plain.
    HandlerWrite &first = plan.writes[0];
    const bool page = (first.flags & RTQ_ADVANCE_PAGE) != 0;
    const bool lines = (first.flags & RTQ_ADVANCE_PHRASE) != 0 && !page;
    if ((lines && first.count == 1) || (page && sent == LsFile::SentPage)) {
        first.flags = 0;
        first.count = 1;
    }
}

}  // namespace rtqbridge
