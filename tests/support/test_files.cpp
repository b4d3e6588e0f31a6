/*
 * The tests' whole-file helpers and hex dump, the same on every platform;
 * temporary directories and the existence test are each platform's own
 * (test_files_posix.cpp, test_files_win32.cpp).
 */
#include "test_files.h"

#include <stdio.h>

#include <stdexcept>

namespace testfiles {

std::string readFile(const std::string &path, const std::string &ifAbsent)
{
    FILE *in = fopen(path.c_str(), "rb");
    if (in == nullptr)
        return ifAbsent;
    std::string out;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, in)) > 0)
        out.append(chunk, n);
    fclose(in);
    return out;
}

void writeFile(const std::string &path, const std::string &bytes)
{
    FILE *out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        throw std::runtime_error("cannot create " + path);
    const size_t done = fwrite(bytes.data(), 1, bytes.size(), out);
    const bool closed = fclose(out) == 0;
    if (done != bytes.size() || !closed)
        throw std::runtime_error("short write to " + path);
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
