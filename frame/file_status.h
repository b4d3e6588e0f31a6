/*
 * File status reporting: the binary status into the program's FILE STATUS
 * item in the file's encoding, then, for an unsuccessful status, the
 * program's error declarative through the host.
 */
#ifndef RTQ_FILE_STATUS_H
#define RTQ_FILE_STATUS_H

#include "host/rtq_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status values the handler produces. */
enum {
    RTQ_ST_OK = 0,
    RTQ_ST_OPTIONAL_ABSENT = 5,
    RTQ_ST_REEL_UNIT = 7,
    RTQ_ST_AT_END = 10,
    RTQ_ST_STREAM_FAILED = 30,
    RTQ_ST_NO_RECORDS = 30, /* a call without the control block's records */
    RTQ_ST_NOT_FOUND = 35,
    RTQ_ST_ATTRIBUTES = 39,
    RTQ_ST_IN_USE = 41,
    RTQ_ST_BAD_LENGTH = 44,
    RTQ_ST_PAST_END = 46
};

void writeStatusItem(const FileDescription *fd, unsigned status);
void reportFileStatus(FileControlBlock *fcb, ProgramContext *ctx, const FileDescription *fd);

/*
 * reportFileStatus for the status nearly every READ and WRITE ends with, 00
 * in ASCII digits, written where the verb is; any other goes through
 * reportFileStatus itself. True when it was that 00: no declarative has run,
 * so the status is still 0 and the caller need not read it back.
 */
static inline bool reportFileStatusInline(FileControlBlock *fcb, ProgramContext *ctx, const FileDescription *fd)
{
    if (fcb->statusCode == RTQ_ST_OK && !(fd->statusEncoding & (RTQ_STATUS_EBCDIC | RTQ_STATUS_NATIONAL))) {
        unsigned char *item = statusItemAddress(fd);
        if (item != 0) {
            item[0] = 0x30;
            item[1] = 0x30;
        }
        return true;
    }
    reportFileStatus(fcb, ctx, fd);
    return false;
}

#ifdef __cplusplus
}
#endif

#endif
