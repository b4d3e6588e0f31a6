/*
 * KEYBOARD (see devices.h): standard input read by the bridge itself, from
 * wherever it stands (a file an earlier reader or an ACCEPT has read from, a
 * pipe whose writer has gone, a socket, a terminal), and fed to the
 * handler's pipe a line at a time.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "bridge/devices.h"

namespace rtqbridge {

/* Whether the handler can make its next record of what the pipe holds: a
 * line end, a Ctrl-Z (the end of input on a pipe), or more than a record. */
bool Keyboard::enoughUnread(uint32_t max)
{
    int unread = 0;
    if (ioctl(pipe_->end(), FIONREAD, &unread) == 0 && static_cast<std::size_t>(unread) < unread_.size())
        unread_.erase(0, unread_.size() - static_cast<std::size_t>(unread));
    return unread_.find_first_of("\n\x1a") != std::string::npos || unread_.size() > std::size_t(max) + 2 ||
           unread_.size() >= pipe_->capacity();
}

void Keyboard::feed(uint32_t max)
{
    if (!fedBefore_) {
        // What an ACCEPT has buffered from a file and not handed out goes
        // back to the file first.
        std::fflush(stdin);
        fedBefore_ = true;
    }
    char buffer[65536];
    while (!ended_ && !enoughUnread(max)) {
        const std::size_t room = pipe_->capacity() - unread_.size();
        const ssize_t got = read(STDIN_FILENO, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        std::size_t put = 0;
        while (got > 0 && put < static_cast<std::size_t>(got)) {
            const ssize_t n = write(pipe_->end(), buffer + put, static_cast<std::size_t>(got) - put);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            put += static_cast<std::size_t>(n);
        }
        unread_.append(buffer, put);
        if (got <= 0 || put < static_cast<std::size_t>(got)) {
            // The end of the input (or of what can be passed on): the
            // handler reads what the pipe holds, then the end.
            ended_ = true;
            pipe_->closeEnd();
        }
    }
}

}  // namespace rtqbridge
