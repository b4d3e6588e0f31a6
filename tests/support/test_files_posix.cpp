/*
 * The tests' temporary directories and existence test on POSIX, and what
 * the tests must know of the platform.
 */
#include "test_files.h"

#include <ftw.h>
#include <langinfo.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <stdexcept>

namespace testfiles {

TempDir::TempDir(const std::string &prefix)
{
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("cannot make a directory " + tmpl);
    dir_ = tmpl;
}

TempDir::~TempDir()
{
    remove();
}

namespace {
// nftw's callback is a plain function: the walk's outcome goes through here.
thread_local bool everythingRemoved;
}

bool TempDir::remove()
{
    if (removed_)
        return true;
    everythingRemoved = true;
    // Depth first and without following links; a failure does not stop the
    // walk, so as much as possible goes.
    const int walked = nftw(
        dir_.c_str(),
        [](const char *p, const struct stat *, int, struct FTW *) {
            if (::remove(p) != 0)
                everythingRemoved = false;
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
    removed_ = walked == 0 && everythingRemoved;
    return removed_;
}

bool hasEntry(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string localeCodeSet()
{
    return nl_langinfo(CODESET);
}

bool exceptionsLeaveRtqrlib()
{
    return true;
}

} // namespace testfiles
