/*
 * DISPLAY's WRITE (see devices.h): the phrase's line ends or page sent
 * around the handler's record, nothing owed after it.
 */
#include "bridge/devices.h"

#include <cstdio>

#include "bridge/slot.h"
#include "host/rtq_records.h"

namespace rtqbridge {

namespace {

constexpr int kStatusOutputLost = 30;  // stdout did not take the bytes

/* A phrase's motion: CR LF ends a line (the handler's line end) and LF
 * makes each empty one after it, 0 lines is a CR, a page a form feed, as
 * libcob's own DISPLAY file sends it. */
bool sendAdvance(const Phrase &phrase)
{
    bool sent;
    if (phrase.page) {
        sent = std::fputc('\f', stdout) != EOF;
    } else if (phrase.lines == 0) {
        sent = std::fputc('\r', stdout) != EOF;
    } else {
        sent = std::fputs("\r\n", stdout) >= 0;
        for (unsigned i = 1; sent && i < phrase.lines; ++i)
            sent = std::fputc('\n', stdout) != EOF;
    }
    sent = std::fflush(stdout) == 0 && sent;
    if (!sent)
        std::clearerr(stdout);
    return sent;
}

}  // namespace

int writeDisplay(LsFile &f, const unsigned char *record, uint32_t length, const Phrase &phrase)
{
    if (phrase.after && !sendAdvance(phrase))
        return kStatusOutputLost;
    // The handler writes the record alone: with no line end owed it puts
    // nothing in front, and none is left owed for a later WRITE or the CLOSE.
    FileControlBlock &fcb = f.file->fcb();
    fcb.lineState = 0;
    const int status = slotWrite(f, record, length, HandlerWrite{});
    fcb.lineState = 0;
    if (status < 10 && !phrase.after && !sendAdvance(phrase))
        return kStatusOutputLost;
    return status;
}

}  // namespace rtqbridge
