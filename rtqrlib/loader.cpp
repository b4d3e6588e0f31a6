/*
 * Finding and loading handler libraries: by explicit path, or the handler
 * beside rtqrlib itself (the platform's calls and names are in
 * loader_posix.cpp and loader_win32.cpp); a handler's _IO_Init must be its
 * own, not one of a library it needs. Each path is loaded once per
 * process and kept for the process's life (unloading would close streams
 * files still hold).
 */
#include <map>
#include <mutex>
#include <stdexcept>

#include "rtqrlib/loader_platform.h"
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
    const std::string self = loader::ownFile();
    const size_t slash = loader::lastSeparator(self);
    if (slash == std::string::npos)
        return loader::handlerFileName;
    return self.substr(0, slash + 1) + loader::handlerFileName;
}

Handler &Handler::load(const std::string &path)
{
    std::lock_guard<std::mutex> guard(loadLock);
    auto found = loaded().find(path);
    if (found != loaded().end())
        return *found->second;
    void *handle = loader::openLibrary(path);
    if (handle == nullptr)
        throw std::runtime_error("cannot load file handler " + path + ": " + loader::loadFailure());
    auto ioInit = reinterpret_cast<IoInitRoutine>(loader::librarySymbol(handle, "_IO_Init"));
    if (ioInit == nullptr) {
        loader::closeLibrary(handle);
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
    return loader::librarySymbol(handle_, name);
}

}  // namespace rtq
