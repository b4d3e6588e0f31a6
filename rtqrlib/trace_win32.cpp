/*
 * The Windows side of the verb trace: the trace opened for appending only
 * (FILE_APPEND_DATA: each WriteFile goes whole to the end, so lines of many
 * processes never mix), shared for reading and writing with every other
 * opener, the clock, and the process and thread ids.
 */
#include "rtqrlib/trace_platform.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace rtq::trace::platform {
namespace {

HANDLE sink = INVALID_HANDLE_VALUE;
// Per thread: two threads may fail at once.
thread_local DWORD lastFailure = 0;

void describeError(DWORD code, char *why, size_t whySize)
{
    char text[200] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.'))
        text[--n] = '\0';
    std::snprintf(why, whySize, "%s (error %lu)", n > 0 ? text : "system error", (unsigned long)code);
}

}  // namespace

bool open(const char *where, char *why, size_t whySize)
{
    if (std::strcmp(where, "-") == 0) {
        sink = GetStdHandle(STD_ERROR_HANDLE);
        if (sink == nullptr || sink == INVALID_HANDLE_VALUE) {
            why[0] = '\0';  // nowhere to say it
            return false;
        }
        return true;
    }
    sink = CreateFileA(where, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (sink == INVALID_HANDLE_VALUE) {
        describeError(GetLastError(), why, whySize);
        return false;
    }
    return true;
}

Put append(const char *line, size_t length)
{
    DWORD put = 0;
    if (!WriteFile(sink, line, DWORD(length), &put, nullptr)) {
        lastFailure = GetLastError();
        return Put::Failed;
    }
    if (put != length) {
        lastFailure = ERROR_DISK_FULL;
        return Put::Failed;
    }
    return Put::Written;
}

size_t now(char *out, size_t size)
{
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    SYSTEMTIME st;
    FileTimeToSystemTime(&ft, &st);
    ULARGE_INTEGER ticks;
    ticks.LowPart = ft.dwLowDateTime;
    ticks.HighPart = ft.dwHighDateTime;
    int n = std::snprintf(out, size, "%04u-%02u-%02uT%02u:%02u:%02u.%06luZ", st.wYear, st.wMonth, st.wDay,
                          st.wHour, st.wMinute, st.wSecond, (unsigned long)(ticks.QuadPart / 10 % 1000000));
    return n > 0 && size_t(n) < size ? size_t(n) : 0;
}

unsigned long long processId()
{
    return GetCurrentProcessId();
}

unsigned long long threadId()
{
    return GetCurrentThreadId();
}

void lastError(char *why, size_t whySize)
{
    describeError(lastFailure, why, whySize);
}

}  // namespace rtq::trace::platform
