/*
 * The named pipes of KEYBOARD and DISPLAY (see devices.h).
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "bridge/devices.h"

namespace rtqbridge {

namespace {

/* A new directory only this user can enter: under TMPDIR, or /tmp. */
std::string privateDirectory()
{
    const char *tmp = std::getenv("TMPDIR");
    for (const char *base : {tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", "/tmp"}) {
        const std::string pattern = std::string(base) + "/rtqfh-XXXXXX";
        std::vector<char> dir(pattern.begin(), pattern.end());
        dir.push_back('\0');
        if (mkdtemp(dir.data()) != nullptr)
            return dir.data();
    }
    return {};
}

}  // namespace

std::unique_ptr<DevicePipe> DevicePipe::make(bool bridgeWrites)
{
    const std::string dir = privateDirectory();
    if (dir.empty())
        return nullptr;
    std::unique_ptr<DevicePipe> p(new DevicePipe);
    p->dir_ = dir;
    p->name_ = p->dir_ + "/pipe";
    if (mkfifo(p->name_.c_str(), 0600) != 0)
        return nullptr;
    // The reading end first: the writing end then opens without waiting,
    // and so does the handler's, whichever end it takes.
    const int reader = open(p->name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0)
        return nullptr;
    if (bridgeWrites) {
        p->spare_ = reader;
        p->end_ = open(p->name_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (p->end_ < 0)
            return nullptr;
    } else {
        p->end_ = reader;
    }
    // Room for any one record of a sane length; the bridge moves the bytes
    // on at every READ or WRITE.
    (void)fcntl(p->end_, F_SETPIPE_SZ, 1 << 20);
    const int capacity = fcntl(p->end_, F_GETPIPE_SZ);
    p->capacity_ = (capacity > 4096 ? static_cast<std::size_t>(capacity) : 4096) - 64;
    return p;
}

void DevicePipe::handedOver()
{
    if (spare_ >= 0)
        close(spare_);
    spare_ = -1;
    if (!dir_.empty()) {
        unlink(name_.c_str());
        rmdir(dir_.c_str());
        dir_.clear();
    }
}

void DevicePipe::closeEnd()
{
    if (end_ >= 0)
        close(end_);
    end_ = -1;
}

DevicePipe::~DevicePipe()
{
    closeEnd();
    if (spare_ >= 0)
        close(spare_);
    if (!dir_.empty()) {
        unlink(name_.c_str());
        rmdir(dir_.c_str());
    }
}

}  // namespace rtqbridge
