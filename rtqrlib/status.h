/*
 * The host's own file status handling, private to librtqrlib: the statuses
 * it gives itself, the FILE STATUS item written and read in each encoding,
 * its report of a status to the program, and the clearing of the handler's
 * state between two uses of a control block. It shares no code with the
 * handler's reporting, so a fault there shows through the host.
 */
#ifndef RTQ_HOST_STATUS_H
#define RTQ_HOST_STATUS_H

#include <cstdint>

#include "host/rtq_records.h"

namespace rtq {

/* Statuses the host gives or tests itself. */
enum : uint16_t {
    kStatusOk = 0,
    kStatusReelUnit = 7,
    kStatusAtEnd = 10,        // and every unsuccessful status from here on
    kStatusNoRoutine = 30,    // a slot the host must call is empty
    kStatusPastEnd = 46
};

/* Writes the item of the description in use, when it has one. */
void writeItem(const FileDescription *fd, unsigned status);

/* The item with statusCode, then, for an unsuccessful one, the program's
 * error declarative. */
void reportStatus(FileControlBlock *fcb, ProgramContext *ctx);

/* The status an item holds, in the description's encoding; inline, since
 * the host reads it back after every verb. */
inline int readItem(const unsigned char *item, uint8_t statusEncoding)
{
    if (statusEncoding & RTQ_STATUS_EBCDIC)
        return (item[0] - 0xF0) * 10 + (item[1] - 0xF0);
    if (statusEncoding & RTQ_STATUS_NATIONAL)
        return (item[0] - 0x30) * 10 + (item[2] - 0x30);
    return (item[0] - 0x30) * 10 + (item[1] - 0x30);
}

/* Readies a control block for its next OPEN: no line end owed, none of the
 * state bits the handler sets. */
inline void clearHandlerState(FileControlBlock *fcb)
{
    fcb->lineState = 0;
    fcb->stateFlags &= ~RTQ_STATE_HANDLER_BITS;
}

}  // namespace rtq

#endif
