/*
 * The mode table and the name rule shared by the open, the mode switch and
 * the existence test.
 */
#include <string.h>

#include "stream/ls_impl.h"

bool lsParseMode(const char *mode, unsigned *flags)
{
    if (mode == nullptr)
        return false;
    if (strcmp(mode, "r") == 0)
        *flags = LS_F_READ;
    else if (strcmp(mode, "w") == 0)
        *flags = LS_F_WRITE;
    else if (strcmp(mode, "a") == 0)
        *flags = LS_F_WRITE | LS_F_APPEND;
    else if (strcmp(mode, "ab") == 0)
        *flags = LS_F_WRITE | LS_F_APPEND | LS_F_BINARY;
    else
        return false;
    return true;
}

size_t lsTrimmedName(const char *name, char *out)
{
    if (name == nullptr)
        return 0;
    size_t n = strlen(name);
    while (n > 0) {
        const char c = name[n - 1];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            break;
        --n;
    }
    if (n > 0 && n < LS_PATHMAX) {
        memcpy(out, name, n);
        out[n] = '\0';
    }
    return n;
}
