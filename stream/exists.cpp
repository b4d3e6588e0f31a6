/*
 * The existence test, with the open's rule for trailing white space. A test
 * that cannot tell (the system refused to look) says so instead of calling
 * the file absent: an absent OPTIONAL file is created by emptying it, and a
 * file that is really there must never be taken for one.
 */
#include "stream/ls_impl.h"

int lsExists(const char *name)
{
    char trimmed[LS_PATHMAX];
    const size_t length = lsTrimmedName(name, trimmed);
    if (length == 0 || length >= LS_PATHMAX)
        return 0;
    const int found = lsSysExists(trimmed);
    if (found < 0) {
        lsSetErrno(lsErrnoOf(-found));
        return -1;
    }
    return found > 0;
}
