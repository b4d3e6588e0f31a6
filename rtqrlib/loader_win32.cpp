/*
 * Loading a handler library on Windows: LoadLibrary and GetProcAddress
 * (which finds the library's own exports only), rtqrfnat.dll beside
 * rtqrlib.dll, and both separators in paths.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "rtqrlib/loader_platform.h"

namespace rtq::loader {

const char handlerFileName[] = "rtqrfnat.dll";

void *openLibrary(const std::string &path)
{
    return reinterpret_cast<void *>(LoadLibraryA(path.c_str()));
}

void *librarySymbol(void *handle, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void closeLibrary(void *handle)
{
    FreeLibrary(static_cast<HMODULE>(handle));
}

std::string loadFailure()
{
    return "Windows error " + std::to_string(GetLastError());
}

// The file of the module that holds this function: rtqrlib.dll.
std::string ownFile()
{
    HMODULE self = nullptr;
    char name[MAX_PATH];
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ownFile), &self))
        return {};
    const DWORD length = GetModuleFileNameA(self, name, sizeof name);
    return length == 0 || length >= sizeof name ? std::string() : std::string(name, length);
}

std::string::size_type lastSeparator(const std::string &path)
{
    return path.find_last_of("/\\");
}

}  // namespace rtq::loader
