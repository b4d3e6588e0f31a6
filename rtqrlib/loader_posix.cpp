/*
 * Loading a handler library with dlopen: librtqrfnat.so beside
 * librtqrlib.so. Not plain POSIX: telling a library's own definitions from
 * its dependencies' takes dlinfo(RTLD_DI_LINKMAP) and dladdr1, extensions
 * of the GNU C library (Linux).
 */
#include <dlfcn.h>
#include <link.h>

#include "rtqrlib/loader_platform.h"

namespace rtq::loader {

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

std::string::size_type lastSeparator(const std::string &path)
{
    return path.rfind('/');
}

}  // namespace rtq::loader
