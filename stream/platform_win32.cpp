/*
 * The Win32 back end of the platform table, the POSIX one's peer: files
 * opened with CreateFileA and shared for reading only (others may read, not
 * write, a file we hold; a conflicting holder refuses our open), the kind of
 * file from GetFileType, and every Win32 error code the layer tells apart in
 * one table. Also the lock of the registry of open streams, and the
 * write-out of every stream still open when the DLL is unloaded.
 *
 * Handles travel through the table as intptr_t. A failed CreateFileA gives
 * INVALID_HANDLE_VALUE, which is -1 as an integer; it is tested right where
 * it is returned and never leaves this file, and no value of the layer's
 * error kinds is 1 (see ls_platform.h), so a -1 can never pass for an
 * interruption to be retried.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string.h>

#include "stream/ls_impl.h"

static_assert(sizeof(HANDLE) == sizeof(intptr_t), "a handle travels as intptr_t");

namespace {

// Every Win32 error code the layer tells apart, and what it means: when an
// open, the existence test or a question about a name fails (a refusal
// unless listed), whether the existence test takes it for "no such entry",
// and when a transfer on an open file fails (an input/output failure unless
// listed). END marks what a read meets at the end of its data (a pipe whose
// writer is gone): no failure, nothing more to read.
enum { END = 0 };

struct ErrorMeaning {
    DWORD code;
    int name;      // an LsPlatformError
    bool absent;   // the existence test answers "absent"
    int transfer;  // an LsPlatformError, or END
};

constexpr ErrorMeaning errorTable[] = {
    {ERROR_FILE_NOT_FOUND, LS_PE_NOTFOUND, true, LS_PE_IO},
    {ERROR_PATH_NOT_FOUND, LS_PE_REFUSED, true, LS_PE_IO},        // a directory on the way is missing
    {ERROR_INVALID_NAME, LS_PE_REFUSED, true, LS_PE_IO},          // no entry can have this name
    {ERROR_BAD_PATHNAME, LS_PE_REFUSED, true, LS_PE_IO},
    {ERROR_FILENAME_EXCED_RANGE, LS_PE_REFUSED, true, LS_PE_IO},
    {ERROR_SHARING_VIOLATION, LS_PE_INUSE, false, LS_PE_IO},      // another opener's sharing excludes ours
    {ERROR_LOCK_VIOLATION, LS_PE_INUSE, false, LS_PE_IO},         // a locked range of the file
    {ERROR_NOT_ENOUGH_MEMORY, LS_PE_NOMEM, false, LS_PE_IO},
    {ERROR_OUTOFMEMORY, LS_PE_NOMEM, false, LS_PE_IO},
    {ERROR_DIRECTORY, LS_PE_ISDIR, false, LS_PE_IO},
    // Opening: also a directory (see winOpen). Reading: a handle opened for
    // writing alone.
    {ERROR_ACCESS_DENIED, LS_PE_REFUSED, false, LS_PE_WRITEONLY},
    {ERROR_TOO_MANY_OPEN_FILES, LS_PE_REFUSED, false, LS_PE_IO},
    {ERROR_WRITE_PROTECT, LS_PE_REFUSED, false, LS_PE_IO},
    {ERROR_DISK_FULL, LS_PE_REFUSED, false, LS_PE_IO},
    {ERROR_HANDLE_DISK_FULL, LS_PE_REFUSED, false, LS_PE_IO},
    {ERROR_NO_DATA, LS_PE_REFUSED, false, LS_PE_IO},              // writing to a pipe nobody reads
    {ERROR_OPERATION_ABORTED, LS_PE_REFUSED, false, LS_PE_IO},    // cancelled; never retried
    {ERROR_HANDLE_EOF, LS_PE_REFUSED, false, END},
    {ERROR_BROKEN_PIPE, LS_PE_REFUSED, false, END},
    {ERROR_PIPE_NOT_CONNECTED, LS_PE_REFUSED, false, END},  // the server disconnected
};

const ErrorMeaning *entryOf(DWORD code)
{
    for (const ErrorMeaning &entry : errorTable) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

// For an open, a test or a question about a name.
int nameFailure(DWORD code)
{
    const ErrorMeaning *entry = entryOf(code);
    return -(entry != nullptr ? entry->name : LS_PE_REFUSED);
}

// For a transfer on an open file: END (0) or a negative error.
int transferOutcome(DWORD code)
{
    const ErrorMeaning *entry = entryOf(code);
    return -(entry != nullptr ? entry->transfer : LS_PE_IO);
}

// For a transfer that cannot meet the end of data (a write, a seek).
int transferFailure(DWORD code)
{
    const int r = transferOutcome(code);
    return r == END ? -LS_PE_IO : r;
}

HANDLE handleOf(intptr_t h)
{
    return reinterpret_cast<HANDLE>(h);
}

bool isDirectory(const char *path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE create(const char *path, DWORD access, DWORD disposition)
{
    // Others may read the file while we hold it, never write it; and our
    // open fails when another holder's access or sharing excludes ours.
    return CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

intptr_t winOpen(const char *path, int how)
{
    // Text append reads a file's last byte back (to cut a final Ctrl-Z), so
    // a file for writing is opened for reading too where that is allowed.
    // Whatever refuses the reading (the file's rights, a holder who lets
    // others write but not read, the console, which "CON" names only for
    // one direction at a time), the open for writing alone decides, as
    // writing is all the open is for.
    HANDLE h;
    if (how == LS_OPEN_READ) {
        h = create(path, GENERIC_READ, OPEN_EXISTING);
    } else {
        h = create(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
        if (h == INVALID_HANDLE_VALUE)
            h = create(path, GENERIC_WRITE, OPEN_ALWAYS);
    }
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A directory cannot be opened as a file: Windows says access denied.
        if (code == ERROR_ACCESS_DENIED && isDirectory(path))
            return -LS_PE_ISDIR;
        return nameFailure(code);
    }
    const intptr_t value = reinterpret_cast<intptr_t>(h);
    if (value < 0) {
        // Not a handle of a file (pseudo-handles are negative): unusable here.
        CloseHandle(h);
        return -LS_PE_REFUSED;
    }
    return value;
}

intptr_t winRead(intptr_t h, void *buffer, size_t size)
{
    DWORD got = 0;
    const DWORD ask = size > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<DWORD>(size);
    if (ReadFile(handleOf(h), buffer, ask, &got, nullptr))
        return static_cast<intptr_t>(got);
    return transferOutcome(GetLastError());
}

intptr_t winWrite(intptr_t h, const void *data, size_t size)
{
    DWORD put = 0;
    const DWORD ask = size > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<DWORD>(size);
    if (WriteFile(handleOf(h), data, ask, &put, nullptr))
        return static_cast<intptr_t>(put);
    return transferFailure(GetLastError());
}

int64_t winSeek(intptr_t h, int64_t offset, int whence)
{
    LARGE_INTEGER to;
    LARGE_INTEGER now;
    to.QuadPart = offset;
    if (!SetFilePointerEx(handleOf(h), to, &now, whence == LS_SEEK_END ? FILE_END : whence == LS_SEEK_CUR ? FILE_CURRENT : FILE_BEGIN))
        return transferFailure(GetLastError());
    return now.QuadPart;
}

int winTruncate(intptr_t h, int64_t length)
{
    // SetEndOfFile cuts at the file pointer; the position is put back after,
    // as a truncation by length leaves it.
    LARGE_INTEGER zero;
    LARGE_INTEGER was;
    LARGE_INTEGER to;
    zero.QuadPart = 0;
    to.QuadPart = length;
    if (!SetFilePointerEx(handleOf(h), zero, &was, FILE_CURRENT) ||
        !SetFilePointerEx(handleOf(h), to, nullptr, FILE_BEGIN) || !SetEndOfFile(handleOf(h)))
        return transferFailure(GetLastError());
    if (!SetFilePointerEx(handleOf(h), was, nullptr, FILE_BEGIN))
        return transferFailure(GetLastError());
    return 0;
}

int winKind(intptr_t h)
{
    SetLastError(NO_ERROR);
    switch (GetFileType(handleOf(h))) {
    case FILE_TYPE_DISK:
        return LS_KIND_DISK;
    case FILE_TYPE_CHAR:  // the console, NUL, COM and LPT ports
        return LS_KIND_CHAR;
    case FILE_TYPE_PIPE:
        return LS_KIND_OTHER;
    default: {
        const DWORD code = GetLastError();
        return code == NO_ERROR ? LS_KIND_OTHER : nameFailure(code);
    }
    }
}

// A name in the local pipe namespace: \\.\pipe\NAME, either slash.
bool isPipeName(const char *path)
{
    static const char prefix[] = "\\\\.\\pipe\\";
    for (size_t i = 0; i + 1 < sizeof prefix; ++i) {
        const char c = path[i] == '/' ? '\\' : path[i];
        if ((c | (prefix[i] >= 'a' ? 0x20 : 0)) != prefix[i])
            return false;
    }
    return path[sizeof prefix - 1] != '\0';
}

// A pipe is asked whether it exists without being connected to: the
// attributes of a pipe name are not to be had (Windows may even take a
// server's waiting instance for them; Wine refuses with ERROR_BAD_DEV_TYPE).
// Waiting a moment for a free instance answers "none of that name" or
// "there, free or busy".
int pipeExists(const char *path)
{
    if (WaitNamedPipeA(path, 1))
        return 1;
    const DWORD code = GetLastError();
    switch (code) {
    case ERROR_SEM_TIMEOUT:  // every instance is busy
    case ERROR_PIPE_BUSY:
        return 1;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return 0;
    default:
        return nameFailure(code);
    }
}

// The access test for existence: an entry of that name, a directory
// included. Only answers that settle the question say "absent".
int winExists(const char *path)
{
    if (isPipeName(path))
        return pipeExists(path);
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return 1;
    const DWORD code = GetLastError();
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return 0;
    default:
        return nameFailure(code);
    }
}

int winClose(intptr_t h)
{
    return CloseHandle(handleOf(h)) ? 0 : -LS_PE_IO;
}

// Constant-initialised: no constructor, no destructor, usable from DllMain.
SRWLOCK registryLock = SRWLOCK_INIT;
// Set when the process ends: this thread is then the only one left.
bool processEnding = false;
}

#define LS_WIN32_ENTRIES \
    { winOpen, winRead, winWrite, winSeek, winTruncate, winKind, winExists, winClose }

const LsPlatform lsPlatformDefault = LS_WIN32_ENTRIES;
LsPlatform lsPlatform = LS_WIN32_ENTRIES;

int lsPlatformLockRegistry(void)
{
    if (processEnding)
        return 0;
    AcquireSRWLockExclusive(&registryLock);
    return 1;
}

void lsPlatformUnlockRegistry(void)
{
    ReleaseSRWLockExclusive(&registryLock);
}

// Unloading the DLL, or the process ending, writes out and closes every
// stream still open. When the process ends, Windows has already stopped
// every other thread, wherever it was: one of them may have died holding the
// registry lock, and nobody else can run, so the lock is no longer taken.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH) {
        processEnding = reserved != nullptr;
        lsCloseAll();
    }
    return TRUE;
}
