/*
 * The existence test, with the open's rule for trailing white space.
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
    return lsSysExists(trimmed) > 0;
}
