/*
 * The mode switch between text and binary append: the same stream object
 * carries on under the new mode, on the same handle and so under the same
 * lock, with no moment in which another opener could get in. Everything
 * buffered reaches the file first, translated by the old mode, so bytes
 * keep the order they were handed in across any number of switches.
 */
#include "stream/ls_impl.h"

LsStream *lsReopen(const char *mode, LsStream *s)
{
    unsigned modeFlags = 0;
    // Only the append modes can be reached without opening anew.
    const bool known = lsParseMode(mode, &modeFlags) && (modeFlags & LS_F_APPEND);
    // A reading stream has no write access to switch to: it stays as it is,
    // and writes through it fail as they would without the switch.
    if (known && !(s->fast.flags & LS_F_WRITE))
        return s;
    // Bytes that cannot be written out would be lost without a trace if the
    // switch went on, so a failed write-out fails the switch.
    int failed = lsDrain(s) != 0 ? LS_PE_IO : known ? 0 : LS_PE_REFUSED;
    // Text append mode's rule once more, as an open in "a" applies it: the
    // bytes on disk are those a close and a new open would have left.
    if (failed == 0 && s->fast.kind == LS_KIND_DISK && !(modeFlags & LS_F_BINARY))
        failed = lsCutFinalCtrlZ(s->handle);
    if (failed != 0) {
        lsSetErrno(lsErrnoOf(failed));
        (void)lsRelease(s);
        return nullptr;
    }
    lsStartAfresh(s, modeFlags);
    return s;
}
