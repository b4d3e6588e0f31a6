/*
 * The workload tests' fixture and reference models.
 */
#include "review_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

void TempDirTest::SetUp()
{
    // Uses TMPDIR when it is set and not empty, otherwise /tmp.
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr && *base ? base : "/tmp") + "/lsreview.XXXXXX";
    // mkdtemp replaces the XXXXXX in tmpl in place, so tmpl then holds the path of the new
    // directory.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
}

void TempDirTest::TearDown()
{
    // Removes the directory and everything in it through the shell. A nonzero exit is reported as
    // a test failure.
    const std::string command = "rm -rf '" + dir_ + "'";
    if (system(command.c_str()) != 0)
        ADD_FAILURE() << "could not remove " << dir_;
}

std::string slurp(const std::string &path)
{
    std::string out;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<absent>";
    char chunk[65536];
    ssize_t n;
    // Reads until end of file or an error; the bytes read before an error are kept.
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<size_t>(n));
    close(fd);
    return out;
}

void spit(const std::string &path, const std::string &content)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0) << path;
    // The whole content must go in one write, or the test fails.
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
}

// Each LF gets a CR before it: "A\nB" becomes "A\r\nB". A CR already there is not touched.
std::string referenceEncode(const std::string &handed)
{
    std::string out;
    out.reserve(handed.size() + handed.size() / 16);
    for (const char c : handed) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string referenceDecodeDisk(const std::string &d)
{
    std::string out;
    out.reserve(d.size());
    for (size_t i = 0; i < d.size(); ++i) {
        const char c = d[i];
        // A Ctrl-Z is dropped only as the very last byte: "AB\x1a\x1a" keeps the first one.
        if (c == '\x1a' && i + 1 == d.size())
            break;
        // Only a CR followed by LF becomes LF. A lone CR, even as the last byte, is kept as data.
        if (c == '\r' && i + 1 < d.size() && d[i + 1] == '\n') {
            out += '\n';
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}
