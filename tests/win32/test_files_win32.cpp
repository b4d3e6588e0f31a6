/*
 * The tests' file helpers (tests/support/test_files.h) for Windows programs,
 * on std::filesystem: what the fuzz targets' corpus replay needs there.
 */
#include "test_files.h"

#include <windows.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace testfiles {

// Makes a fresh directory named prefix.PID.n under the system temp directory, trying n from 0 to
// 999. A name that already exists makes create_directory return false and is skipped. After 1000
// tries it throws. Example: prefix "rtqwin" in process 512 first tries rtqwin.512.0.
TempDir::TempDir(const std::string &prefix)
{
    const fs::path base = fs::temp_directory_path();
    for (unsigned n = 0; n < 1000; ++n) {
        const fs::path candidate =
            base / (prefix + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(n));
        if (fs::create_directory(candidate)) {
            dir_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a directory under " + base.string());
}

TempDir::~TempDir()
{
    remove();
}

// Removes the tree at most once. If removal fails, removed_ stays false, so a later call, the
// destructor's included, tries again. Returns whether the tree is gone.
bool TempDir::remove()
{
    if (!removed_) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        removed_ = !ec;
    }
    return removed_;
}

// Returns the whole file as raw bytes, with no CR LF translation. ifAbsent is returned only when
// the file cannot be opened.
std::string readFile(const std::string &path, const std::string &ifAbsent)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ifAbsent;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot create " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // close flushes the stream, so a failed write or flush shows in the check below.
    out.close();
    if (!out)
        throw std::runtime_error("short write to " + path);
}

bool hasEntry(const std::string &path)
{
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling link still counts as an entry. An error
    // gives false.
    return fs::exists(fs::symlink_status(path, ec));
}

// Upper-case two-digit hex per byte, separated by spaces: "\r\n" gives "0D 0A", and empty input
// gives "". buf holds two digits and the terminator.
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

}  // namespace testfiles
