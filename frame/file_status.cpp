/*
 * writeStatusItem and reportFileStatus. The item is written before the
 * declarative runs, so that the declarative already sees the new status.
 */
#include "frame/file_status.h"

extern "C" void writeStatusItem(const FileDescription *fd, unsigned status)
{
    unsigned char *item = statusItemAddress(fd);
    if (item == nullptr)
        return;
    if (status == 0 && !(fd->statusEncoding & (RTQ_STATUS_EBCDIC | RTQ_STATUS_NATIONAL))) {
        // Nearly every READ and WRITE ends here.
        item[0] = 0x30;
        item[1] = 0x30;
        return;
    }
    unsigned tens = (status / 10) % 10;
    unsigned units = status % 10;
    if (fd->statusEncoding & RTQ_STATUS_EBCDIC) {
        item[0] = static_cast<unsigned char>(0xF0 + tens);
        item[1] = static_cast<unsigned char>(0xF0 + units);
    } else if (fd->statusEncoding & RTQ_STATUS_NATIONAL) {
        item[0] = static_cast<unsigned char>(0x30 + tens);
        item[1] = 0x00;
        item[2] = static_cast<unsigned char>(0x30 + units);
        item[3] = 0x00;
    } else {
        item[0] = static_cast<unsigned char>(0x30 + tens);
        item[1] = static_cast<unsigned char>(0x30 + units);
    }
}

extern "C" void reportFileStatus(FileControlBlock *fcb, ProgramContext *ctx, const FileDescription *fd)
{
    writeStatusItem(fd, fcb->statusCode);
    if (fcb->statusCode >= RTQ_ST_AT_END)
        _rtqCallUseProc(fcb, 0, ctx);
}
