/*
 * The FCD in and out: what each verb reads from the control description
 * libcob (or a C caller) hands over, and what it writes back, each in one
 * place, in libcob's own COMP-X order. A field is read once per call, and
 * what is impossible in it (no record area, a record length no record can
 * have, a shortest record longer than the longest) is found here, before
 * anything is opened, read or written.
 */
#ifndef RTQ_BRIDGE_FCD_H
#define RTQ_BRIDGE_FCD_H

#include <cstdint>
#include <string>

#include "bridge/advance.h"
#include "bridge/opcodes.h"

// libcob last: it defines field-name macros (recPtr, fileHandle).
#include "bridge/rtqfh.h"

namespace rtqbridge {

/* OPEN. */
struct OpenFields {
    std::string assigned;            // the ASSIGN name, as handed over
    unsigned char *record = nullptr; // the program's record area
    uint32_t minLength = 0;
    uint32_t maxLength = 0;
    bool optional = false;
};
/* 0, or 30 for an FCD no program can make. */
int readOpen(const FCD3 *fcd, OpenFields &out);
void writeOpened(FCD3 *fcd, Variant mode, void *handle);

/* CLOSE: REEL or UNIT keeps the file; LOCK shuts it for the run. */
enum class CloseKind { Normal, Lock, Reel };
CloseKind readClose(const FCD3 *fcd, Variant variant);
void writeClosed(FCD3 *fcd);

/* WRITE: the record (curRecLen bytes at recPtr) and its phrase. */
struct WriteFields {
    const unsigned char *record = nullptr;
    uint32_t length = 0;
    Phrase phrase;
};
/* 0, or 30 for a length with no record area. */
int readWrite(const FCD3 *fcd, Variant variant, WriteFields &out);

/* READ: the record goes to recPtr, its length to curRecLen. */
inline unsigned char *readRecordArea(const FCD3 *fcd)
{
    return fcd->recPtr;
}

inline void writeRecordLength(FCD3 *fcd, uint32_t length)
{
    STCOMPX4(length, fcd->curRecLen);
}

/* Every verb: the two status digits. */
inline void writeStatus(FCD3 *fcd, int status)
{
    // Every status as its two digits: one look-up where READ loops.
    static constexpr char digits[] =
        "0001020304050607080910111213141516171819"
        "2021222324252627282930313233343536373839"
        "4041424344454647484950515253545556575859"
        "6061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const unsigned pair = static_cast<unsigned>(status) % 100 * 2;
    fcd->fileStatus[0] = static_cast<unsigned char>(digits[pair]);
    fcd->fileStatus[1] = static_cast<unsigned char>(digits[pair + 1]);
}

}  // namespace rtqbridge

#endif
