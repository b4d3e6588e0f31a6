/*
 * Finding and loading handler libraries: by explicit path, or librtqrfnat.so
 * beside librtqrlib.so itself. Each path is loaded once per process and kept
 * for the process's life (unloading would close streams files still hold).
 */
#include <dlfcn.h>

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

}  // namespace

Handler::Handler(std::string path, void *handle, IoInitRoutine ioInit)
    : path_(std::move(path)), handle_(handle), ioInit_(ioInit)
{
}

std::string Handler::defaultPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&Handler::defaultPath), &info) == 0 || info.dli_fname == nullptr)
        return "librtqrfnat.so";
    std::string self = info.dli_fname;
    size_t slash = self.rfind('/');
    if (slash == std::string::npos)
        return "librtqrfnat.so";
    return self.substr(0, slash + 1) + "librtqrfnat.so";
}

Handler &Handler::load(const std::string &path)
{
    std::lock_guard<std::mutex> guard(loadLock);
    auto found = loaded().find(path);
    if (found != loaded().end())
        return *found->second;
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *why = dlerror();
        throw std::runtime_error("cannot load file handler " + path + ": " + (why ? why : "?"));
    }
    auto ioInit = reinterpret_cast<IoInitRoutine>(dlsym(handle, "_IO_Init"));
    if (ioInit == nullptr) {
        dlclose(handle);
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

void *Handler::symbol(const char *name) const
{
    return dlsym(handle_, name);
}

}  // namespace rtq
