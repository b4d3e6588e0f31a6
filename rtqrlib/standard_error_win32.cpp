/*
 * The Windows side of the run-time's messages: the process's standard error
 * handle, when it has one (no file the program opens takes its place).
 */
#include "rtqrlib/standard_error.h"

#include <windows.h>


namespace rtq {

void noteStandardError() {}

void sayOnStandardError(const char *text, size_t length)
{
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD put = 0;
    if (err != nullptr && err != INVALID_HANDLE_VALUE)
        (void)WriteFile(err, text, DWORD(length), &put, nullptr);
}

}  // namespace rtq
