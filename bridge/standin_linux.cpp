/*
 * The stand-in FILE (see standin.h), made with glibc's fopencookie: Linux
 * with glibc, not plain POSIX. It takes no bytes and gives none.
 */
#include "bridge/standin.h"

#include <sys/types.h>

#include <vector>

namespace rtqbridge {

namespace {

struct Cookie {
    const FILE *file;
    uintptr_t key;
    void (*released)(uintptr_t);
    bool silent;
};

// GnuCOBOL programs are single-threaded; so is this list.
std::vector<Cookie *> &standIns()
{
    static auto *cookies = new std::vector<Cookie *>;
    return *cookies;
}

Cookie *cookieOf(const FILE *file)
{
    for (Cookie *c : standIns())
        if (c->file == file)
            return c;
    return nullptr;
}

ssize_t noRead(void *, char *, size_t)
{
    return 0;
}

ssize_t takeNothing(void *, const char *, size_t size)
{
    return static_cast<ssize_t>(size);
}

int closed(void *cookie)
{
    auto *c = static_cast<Cookie *>(cookie);
    auto &all = standIns();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (*it == c) {
            all.erase(it);
            break;
        }
    }
    if (!c->silent)
        c->released(c->key);
    delete c;
    return 0;
}

}  // namespace

FILE *makeStandIn(uintptr_t key, void (*released)(uintptr_t))
{
    auto *c = new Cookie{nullptr, key, released, false};
    cookie_io_functions_t io{};
    io.read = noRead;
    io.write = takeNothing;
    io.close = closed;
    FILE *file = fopencookie(c, "r+", io);
    if (file == nullptr) {
        delete c;
        return nullptr;
    }
    c->file = file;
    standIns().push_back(c);
    return file;
}

bool isStandIn(const FILE *file)
{
    return file != nullptr && cookieOf(file) != nullptr;
}

void dropStandIn(FILE *standIn)
{
    Cookie *c = cookieOf(standIn);
    if (c == nullptr)
        return;
    c->silent = true;
    std::fclose(standIn);
}

}  // namespace rtqbridge
