/*
 * The code set name on POSIX systems: what the locale query says for the
 * handler's (never changed) locale.
 */
#include <langinfo.h>

#include "frame/code_set.h"

extern "C" const char *rtqCodeSetName(char *)
{
    return nl_langinfo(CODESET);
}
