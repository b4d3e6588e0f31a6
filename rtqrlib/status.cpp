/*
 * The FILE STATUS item as the host writes and reads it: two ASCII digits,
 * two EBCDIC digits, or two national (UTF-16LE) digits; and the host's
 * report of a status to the program.
 */
#include "rtqrlib/status.h"

#include "rtqrlib/rtq_host.h"

namespace rtq {

void writeItem(const FileDescription *fd, unsigned status)
{
    unsigned char *item = statusItemAddress(fd);
    if (item == nullptr)
        return;
    const unsigned char tens = static_cast<unsigned char>(status / 10 % 10);
    const unsigned char units = static_cast<unsigned char>(status % 10);
    if (fd->statusEncoding & RTQ_STATUS_EBCDIC) {
        item[0] = 0xF0 | tens;
        item[1] = 0xF0 | units;
    } else if (fd->statusEncoding & RTQ_STATUS_NATIONAL) {
        item[0] = '0' + tens;
        item[1] = 0;
        item[2] = '0' + units;
        item[3] = 0;
    } else {
        item[0] = '0' + tens;
        item[1] = '0' + units;
    }
}

void reportStatus(FileControlBlock *fcb, ProgramContext *ctx)
{
    writeItem(fileDescriptionOf(fcb, ctx), fcb->statusCode);
    if (fcb->statusCode >= kStatusAtEnd)
        _rtqCallUseProc(fcb, 0, ctx);
}

int decodeStatusItem(const unsigned char *item, uint8_t statusEncoding)
{
    return readItem(item, statusEncoding);
}

std::string statusText(int status)
{
    char digits[3] = {char('0' + status / 10 % 10), char('0' + status % 10), 0};
    return digits;
}

}  // namespace rtq
