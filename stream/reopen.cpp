/*
 * The mode switch: the same stream object carries on, on the same file,
 * under a new mode. Everything buffered reaches the file first, so bytes keep
 * the order they were handed in across any number of switches.
 */
#include "stream/ls_impl.h"

LsStream *lsReopen(const char *mode, LsStream *s)
{
    unsigned modeFlags = 0;
    const bool known = lsParseMode(mode, &modeFlags);
    int failed = 0;
    // Bytes that cannot be written out would be lost without a trace if the
    // switch went on, so a failed write-out fails the switch.
    if ((s->flags & LS_F_WRITE) && s->wlen > 0) {
        size_t done = 0;
        if (lsWriteOut(s, s->wlen, &done) != 0)
            failed = LS_PE_IO;
    }
    if (lsSysClose(s->handle) < 0 && failed == 0)
        failed = LS_PE_IO;
    if (failed == 0)
        failed = known ? lsOpenPath(s, modeFlags) : LS_PE_REFUSED;
    if (failed != 0) {
        lsSetErrno(lsErrnoOf(failed));
        lsRelease(s);
        return nullptr;
    }
    return s;
}
