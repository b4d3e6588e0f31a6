/*
 * DISPLAY (see devices.h): what the handler writes to its pipe goes on to
 * the C library's stdout after every WRITE.
 *
 * The handler ends a record's line only when the next record comes; on a
 * screen a DISPLAY statement in between would then run on into the
 * record's line. So after a record written BEFORE (a plain WRITE included)
 * the bridge sends the line end at once and drops the same bytes when the
 * handler hands them over later.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "bridge/devices.h"

namespace rtqbridge {

bool Display::fits(std::size_t kept, const Owed &owed, const Phrase &phrase) const
{
    return kept + 2 * (std::size_t(phrase.lines) + owed.lines) <= pipe_->capacity();
}

bool Display::relay()
{
    bool passed = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(pipe_->end(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        std::size_t skip = 0;
        while (skip < std::size_t(got) && !lineEndSent_.empty()) {
            if (buffer[skip] != lineEndSent_[0]) {
                lineEndSent_.clear();
                break;
            }
            lineEndSent_.erase(0, 1);
            ++skip;
        }
        const std::size_t n = static_cast<std::size_t>(got) - skip;
        if (std::fwrite(buffer + skip, 1, n, stdout) != n)
            passed = false;
    }
    return std::fflush(stdout) == 0 && passed;
}

bool Display::endLineAhead(const Owed &owed)
{
    if (owed.kind == Owed::Lines && owed.lines == 0)
        return true;
    lineEndSent_ = owed.kind == Owed::Page ? "\r\f" : "\r\n";
    const bool passed = std::fwrite(lineEndSent_.data(), 1, lineEndSent_.size(), stdout) == lineEndSent_.size();
    return std::fflush(stdout) == 0 && passed;
}

}  // namespace rtqbridge
