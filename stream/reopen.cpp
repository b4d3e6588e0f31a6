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
    // Bytes that cannot be written out would be lost without a trace if the
    // switch went on, so a failed write-out fails the switch.
    int failed = lsDrain(s) != 0 ? LS_PE_IO : 0;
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
