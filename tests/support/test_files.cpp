/*
 * The tests' temporary directories and whole-file helpers.
 */
#include "test_files.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string readFile(const std::string &path, const std::string &ifAbsent)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return ifAbsent;
    std::string out;
    char chunk[65536];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<size_t>(n));
    close(fd);
    return out;
}

void writeFile(const std::string &path, const std::string &bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0)
            break;
        done += static_cast<size_t>(put);
    }
    close(fd);
    if (done != bytes.size())
        throw std::runtime_error("short write to " + path);
}

bool hasEntry(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string hex(const std::string &bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        snprintf(buf, sizeof buf, "%02X", c);
        if (!out.empty())
            out += ' ';
        out += buf;
    }
    return out;
}

} // namespace testfiles
