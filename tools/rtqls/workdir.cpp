/*
 * The work directory of a script run: the one named by --dir, entered, or a
 * temporary one, entered and removed at the end of the run (the platform
 * file sees that a run ended from outside removes it too).
 */
#include "workdir.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform.h"

namespace rtqls {

WorkDirectory::WorkDirectory(const std::optional<std::string> &dir, bool keep)
{
    if (dir) {
        path_ = *dir;
        std::error_code ec;
        std::filesystem::create_directories(path_, ec);
        if (ec)
            throw std::runtime_error("cannot create the directory '" + path_ + "': " + ec.message());
    } else {
        path_ = platform::makeTemporaryDirectory(!keep);
        temporary_ = !keep;
        if (keep)
            std::fprintf(stderr, "rtqls run: files are in %s\n", path_.c_str());
    }
    std::error_code ec;
    std::filesystem::current_path(path_, ec);
    if (ec) {
        if (temporary_)
            platform::removeTemporaryDirectory(path_);
        throw std::runtime_error("cannot enter the directory '" + path_ + "': " + ec.message());
    }
}

WorkDirectory::~WorkDirectory()
{
    if (temporary_)
        platform::removeTemporaryDirectory(path_);
}

}  // namespace rtqls
