/*
 * The Windows side of replacing a file. The target is judged through a
 * handle that reads nothing (no access asked, backup semantics for a
 * folder), by what the handle is: a disk file that is no folder is
 * replaced, reached through any links; a device (NUL, CON), a pipe or a
 * folder is refused. The new name is made with CREATE_NEW beside the file,
 * and put in its place by MoveFileEx with MOVEFILE_WRITE_THROUGH, which
 * writes the file through before the move; a new file never takes the
 * place of one that appeared meanwhile (no MOVEFILE_REPLACE_EXISTING).
 */
#include "replace.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace rtqls::replace {
namespace {

platform::Kind kindOf(HANDLE h, const BY_HANDLE_FILE_INFORMATION *info)
{
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK:
        return info != nullptr && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? platform::Kind::Directory
                                                                                      : platform::Kind::Regular;
    case FILE_TYPE_CHAR: return platform::Kind::Device;
    case FILE_TYPE_PIPE: return platform::Kind::Pipe;
    default: return platform::Kind::Other;
    }
}

/* The file behind h by its full name, links followed. */
std::string finalName(HANDLE h, const std::string &fallback)
{
    char name[MAX_PATH + 1];
    const DWORD length = GetFinalPathNameByHandleA(h, name, sizeof name, FILE_NAME_NORMALIZED);
    return length == 0 || length > MAX_PATH ? fallback : std::string(name, length);
}

}  // namespace

Replacement::Replacement(const std::string &target)
{
    HANDLE h = CreateFileA(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND)
            throw std::runtime_error("cannot look at '" + target + "' (error " + std::to_string(code) + ")");
        path_ = target;
        return;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    const platform::Kind kind = kindOf(h, known ? &info : nullptr);
    const bool linked = (GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    path_ = kind == platform::Kind::Regular && linked ? finalName(h, target) : target;
    CloseHandle(h);
    if (kind != platform::Kind::Regular)
        throw Refused{kind};
    exists_ = true;
    identity_ = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    device_ = info.dwVolumeSerialNumber;
}

std::string Replacement::createBeside() const
{
    size_t slash = path_.find_last_of("/\\");
    std::string dir = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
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
            throw std::runtime_error("cannot make a file beside '" + path_ + "' (error " +
                                     std::to_string(GetLastError()) + ")");
    }
    throw std::runtime_error("cannot make a file beside '" + path_ + "': every name tried is taken");
}

bool Replacement::commit(const std::string &temporary, int &error) const
{
    const DWORD how = MOVEFILE_WRITE_THROUGH | (exists_ ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExA(temporary.c_str(), path_.c_str(), how))
        return true;
    const DWORD code = GetLastError();
    error = code == ERROR_ACCESS_DENIED ? EACCES : code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? EEXIST : EIO;
    return false;
}

}  // namespace rtqls::replace
