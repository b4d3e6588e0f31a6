/*
 * The existence test, with the open's rule for trailing white space. A test
 * that cannot tell (the system refused to look) says so instead of calling
 * the file absent: an absent OPTIONAL file is created by emptying it, and a
 * file that is really there must never be taken for one.
 */
#include <string.h>

#include "stream/ls_impl.h"

int lsExists(const char *name)
{
    if (name == nullptr)
        return 0;
    const size_t length = lsTrimmedLength(name);
    if (length == 0 || length >= LS_PATHMAX)
        return 0;
    char trimmed[LS_PATHMAX];
    memcpy(trimmed, name, length);
    trimmed[length] = '\0';
    const int found = lsSysExists(trimmed);
    if (found < 0) {
        lsSetErrno(lsErrnoOf(-found));
        return -1;
    }
    return found > 0;
}
