/*
 * The Windows side of replacing a file: a new name made with CREATE_NEW
 * beside the target, and MoveFileEx with MOVEFILE_REPLACE_EXISTING and
 * MOVEFILE_WRITE_THROUGH, which writes the file through before the move.
 */
#include "replace.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace rtqls::replace {

std::string createBeside(const std::string &target)
{
    size_t slash = target.find_last_of("/\\");
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".rtqls-%08lx", (unsigned long)(seed + DWORD(attempt) * 7919u));
        std::string name = dir + "." + base + suffix;
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return name;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            throw std::runtime_error("cannot make a file beside '" + target + "' (error " +
                                     std::to_string(GetLastError()) + ")");
    }
    throw std::runtime_error("cannot make a file beside '" + target + "': every name tried is taken");
}

bool commit(const std::string &temporary, const std::string &target, int &error)
{
    if (MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

}  // namespace rtqls::replace
