/*
 * The Windows side of rtqls: reading through ReadFile on handles opened with
 * CreateFileA, the system's failures told as the C library's error numbers,
 * and the temporary work directory.
 *
 * Files are opened sharing reading and writing with others: the handler
 * keeps a file it writes shared for reading only, and the tool must still
 * be able to show it (DUMP of a file still open).
 */
#include "platform.h"

#include "rtqrlib/rtq_host.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace rtqls::platform {

namespace {

struct ErrorNumber {
    DWORD code;
    int error;
};

// The codes a read-only open and a read can give, by their meaning; any
// other is an input/output error.
constexpr ErrorNumber errorNumbers[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILE_EXISTS, EEXIST},
};

int errorNumberOf(DWORD code)
{
    for (const ErrorNumber &known : errorNumbers)
        if (known.code == code)
            return known.error;
    return EIO;
}

HANDLE handleOf(Handle h)
{
    return reinterpret_cast<HANDLE>(h);
}

// What a read reports as the end of its input rather than a failure: a
// pipe whose writer has gone (closed, or a server that disconnected), a
// handle at end of file.
bool endOfInput(DWORD code)
{
    return code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED || code == ERROR_HANDLE_EOF;
}

}  // namespace

void rawStandardStreams()
{
    // The C library's text mode would add CR before each LF of the report.
    // Standard input is read through its handle, untranslated anyway.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

Sink sinkOf(std::FILE *stream)
{
    const int fd = _fileno(stream);
    if (fd < 0)
        return Sink::Memory;
    return _isatty(fd) != 0 ? Sink::Terminal : Sink::Descriptor;
}

Handle standardInput()
{
    return reinterpret_cast<Handle>(GetStdHandle(STD_INPUT_HANDLE));
}

Handle openForReading(const std::string &path, Wait, Kind &kind, int &error)
{
    // Backup semantics opens a directory too, so that it can be told apart.
    // Nothing here waits for a peer: a pipe's client end opens at once or
    // not at all.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = errorNumberOf(GetLastError());
        kind = Kind::Other;
        return noHandle;
    }
    uint64_t size = 0;
    if (!describe(reinterpret_cast<Handle>(h), kind, size))
        kind = Kind::Other;
    return reinterpret_cast<Handle>(h);
}

void closeHandle(Handle h)
{
    CloseHandle(handleOf(h));
}

long long readSome(Handle h, char *buffer, size_t size, int &error)
{
    DWORD got = 0;
    const DWORD ask = size > 0x40000000u ? 0x40000000u : DWORD(size);
    if (!ReadFile(handleOf(h), buffer, ask, &got, nullptr)) {
        const DWORD code = GetLastError();
        if (endOfInput(code))
            return 0;
        error = errorNumberOf(code);
        return -1;
    }
    return got;
}

long long readAt(Handle h, char *buffer, size_t size, uint64_t offset, int &error)
{
    // A read at an offset through a synchronous handle moves its position:
    // put it back, so that the reading in order goes on where it was.
    LARGE_INTEGER zero{}, was{};
    if (!SetFilePointerEx(handleOf(h), zero, &was, FILE_CURRENT)) {
        error = errorNumberOf(GetLastError());
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    const DWORD ask = size > 0x40000000u ? 0x40000000u : DWORD(size);
    const BOOL read = ReadFile(handleOf(h), buffer, ask, &got, &at);
    const DWORD code = read ? 0 : GetLastError();
    if (!SetFilePointerEx(handleOf(h), was, nullptr, FILE_BEGIN) && read) {
        error = errorNumberOf(GetLastError());
        return -1;
    }
    if (!read) {
        if (endOfInput(code))
            return 0;
        error = errorNumberOf(code);
        return -1;
    }
    return got;
}

bool describe(Handle h, Kind &kind, uint64_t &size)
{
    size = 0;
    switch (GetFileType(handleOf(h))) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(handleOf(h), &info))
            return false;
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            kind = Kind::Directory;
            return true;
        }
        kind = Kind::Regular;
        size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        return true;
    }
    case FILE_TYPE_CHAR:
        kind = Kind::Device;
        return true;
    case FILE_TYPE_PIPE:
        kind = Kind::Pipe;
        return true;
    case FILE_TYPE_UNKNOWN:
        if (GetLastError() != NO_ERROR)
            return false;
        kind = Kind::Other;
        return true;
    default:
        kind = Kind::Other;
        return true;
    }
}

std::string nameOfOpened(Handle, const std::string &name)
{
    // Opening a name never waits here, and the handler shares the file
    // with the handle the tool holds.
    return name;
}

std::string makeTemporaryDirectory(bool)
{
    // A run ended by Ctrl-C leaves its directory behind here: the console's
    // handler runs on a thread of its own while the run goes on, and
    // removing the directory under it could not be made safe.
    char base[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("cannot find the folder for temporary files");
    std::string folder(base, length);
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    // Names as mkdtemp makes them: six letters or digits, tried until one
    // is new.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t seed = (uint64_t(GetCurrentProcessId()) << 32) ^ GetTickCount() ^ uint64_t(uintptr_t(&folder));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        std::string path = folder + "rtqls-";
        for (int i = 0; i < 6; ++i)
            path += letters[(seed >> (10 + 6 * i)) % (sizeof letters - 1)];
        if (CreateDirectoryA(path.c_str(), nullptr))
            return path;
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot make a temporary directory under '" + folder +
                                     "': " + std::strerror(errorNumberOf(code)));
    }
    throw std::runtime_error("cannot make a temporary directory under '" + folder + "': every name tried is taken");
}

void removeTemporaryDirectory(const std::string &path)
{
    // A folder that is some process's current one cannot be removed.
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::path(path).parent_path(), ec);
    std::filesystem::remove_all(path, ec);
}

bool handlerReachable(std::string &why)
{
    return rtq::Handler::tryStandard(&why) != nullptr;
}

}  // namespace rtqls::platform
