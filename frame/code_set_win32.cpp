/*
 * The code set name on Windows, whose C library has no locale query: "CP"
 * and the decimal number of the code page the handler's C library locale
 * uses, "CP850" on the Western European systems the handler is made for.
 * The C library starts in the "C" locale, which names no code page of its
 * own; the handler's text is then that of the OEM code page (the console's),
 * so its number is given.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <locale.h>
#include <stdio.h>

#include "frame/code_set.h"

extern "C" const char *rtqCodeSetName(char *buffer)
{
    unsigned page = ___lc_codepage_func();
    if (page == 0)
        page = GetOEMCP();
    snprintf(buffer, RTQ_CODE_SET_NAME_SIZE, "CP%u", page);
    return buffer;
}
