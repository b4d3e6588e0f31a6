/*
 * Finding and loading handler libraries: by explicit path, or librtqrfnat.so
 * beside librtqrlib.so itself (rtqrfnat.dll beside rtqrlib.dll on Windows,
 * through LoadLibrary and GetProcAddress); a handler's _IO_Init must be its
 * own, not one of a library it needs. Each path is loaded once per
 * process and kept for the process's life (unloading would close streams
 * files still hold).
 */
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include <map>
#include <mutex>
#include <stdexcept>

#include "rtqrlib/rtq_host.h"

namespace rtq {

namespace {

std::mutex loadLock;

std::map<std::string, Handler *> &loaded()
{
    static auto *handlers = new std::map<std::string, Handler *>;
    return *handlers;
}

#ifdef _WIN32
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
#else
const char handlerFileName[] = "librtqrfnat.so";

void *openLibrary(const std::string &path)
{
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// dlsym on a handle searches the library's dependencies as well: a library
// that only needs a handler would pass for one. Only a definition of the
// library itself counts, as with GetProcAddress.
void *librarySymbol(void *handle, const char *name)
{
    void *address = dlsym(handle, name);
    if (address == nullptr)
        return nullptr;
    link_map *own = nullptr;
    link_map *holder = nullptr;
    Dl_info info{};
    if (dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 ||
        dladdr1(address, &info, reinterpret_cast<void **>(&holder), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return holder == own ? address : nullptr;
}

void closeLibrary(void *handle)
{
    dlclose(handle);
}

std::string loadFailure()
{
    const char *why = dlerror();
    return why ? why : "?";
}

std::string ownFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ownFile), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}
#endif

}  // namespace

Handler::Handler(std::string path, void *handle, IoInitRoutine ioInit)
    : path_(std::move(path)), handle_(handle), ioInit_(ioInit)
{
}

std::string Handler::defaultPath()
{
    std::string self = ownFile();
#ifdef _WIN32
    size_t slash = self.find_last_of("/\\");
#else
    size_t slash = self.rfind('/');
#endif
    if (slash == std::string::npos)
        return handlerFileName;
    return self.substr(0, slash + 1) + handlerFileName;
}

Handler &Handler::load(const std::string &path)
{
    std::lock_guard<std::mutex> guard(loadLock);
    auto found = loaded().find(path);
    if (found != loaded().end())
        return *found->second;
    void *handle = openLibrary(path);
    if (handle == nullptr)
        throw std::runtime_error("cannot load file handler " + path + ": " + loadFailure());
    auto ioInit = reinterpret_cast<IoInitRoutine>(librarySymbol(handle, "_IO_Init"));
    if (ioInit == nullptr) {
        closeLibrary(handle);
        throw std::runtime_error("file handler " + path + " has no _IO_Init");
    }
    Handler *handler = new Handler(path, handle, ioInit);
    loaded().emplace(path, handler);
    return *handler;
}

Handler &Handler::standard()
{
    static Handler &handler = load(defaultPath());
    return handler;
}

Handler *Handler::tryStandard(std::string *why) noexcept
{
    try {
        return &standard();
    } catch (const std::exception &error) {
        try {
            if (why != nullptr)
                *why = error.what();
        } catch (...) {
        }
    }
    return nullptr;
}

void *Handler::symbol(const char *name) const
{
    return librarySymbol(handle_, name);
}

}  // namespace rtq
