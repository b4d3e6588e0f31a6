/*
 * The bridge's system services on POSIX systems (see platform.h).
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "bridge/platform.h"
#include "rtqrlib/rtq_host.h"

namespace rtqbridge {

/*
 * A program started with standard input, output or error closed (`<&-`):
 * the first file opened would take the free number, and KEYBOARD would read
 * that file, DISPLAY statements and the DISPLAY file write into it. So at the
 * first call, before any file of the program is open, each closed one is
 * held by /dev/null opened for reading only: KEYBOARD reads an empty file,
 * as with GnuCOBOL's own, and writes to the other two still fail.
 */
void holdClosedStandardDescriptors()
{
    static bool held = false;
    if (held)
        return;
    held = true;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            (void)dup2(null, fd);
            close(null);
        }
    }
}

void shareHostRuntime()
{
    static bool shared = false;
    if (shared)
        return;
    shared = true;
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&rtq::statusText), &info) == 0 || info.dli_fname == nullptr)
        return;
    // Already loaded: this only widens who sees it (and keeps it loaded).
    (void)dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}

}  // namespace rtqbridge
