/*
 * What the stream fuzz targets share: an independent reference decoder of
 * the reader's rules, a scratch directory, and a check that stops the run
 * with the input's story when the layer and the reference disagree.
 */
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#define FUZZ_CHECK(cond, ...)                                                   \
    do {                                                                        \
        if (!(cond)) {                                                          \
            fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #cond); \
            fprintf(stderr, __VA_ARGS__);                                       \
            fputc('\n', stderr);                                                \
            abort();                                                            \
        }                                                                       \
    } while (0)

namespace fuzzsupport {

// The bytes a reader is given, written straight from the rules: on a disk
// file a final Ctrl-Z is not there; elsewhere nothing from the first Ctrl-Z
// on is; then every CR directly before an LF goes.
inline std::string delivered(const std::string &raw, bool disk)
{
    std::string kept = raw;
    if (disk) {
        if (!kept.empty() && kept.back() == '\x1a')
            kept.pop_back();
    } else {
        const size_t z = kept.find('\x1a');
        if (z != std::string::npos)
            kept.resize(z);
    }
    std::string out;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == '\r' && i + 1 < kept.size() && kept[i + 1] == '\n')
            continue;
        out += kept[i];
    }
    return out;
}

inline const std::string &scratchDir()
{
    static const std::string dir = [] {
        char tmpl[] = "/tmp/lsfuzz.XXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            abort();
        static std::string made = tmpl;
        atexit([] { (void)!system(("rm -rf '" + made + "'").c_str()); });
        return made;
    }();
    return dir;
}

inline void putFile(const std::string &path, const std::string &content)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    FUZZ_CHECK(fd >= 0, "%s", path.c_str());
    FUZZ_CHECK(write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()), "short");
    close(fd);
}

inline std::string getFile(const std::string &path)
{
    std::string out;
    const int fd = open(path.c_str(), O_RDONLY);
    FUZZ_CHECK(fd >= 0, "%s", path.c_str());
    char chunk[8192];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<size_t>(n));
    close(fd);
    return out;
}

}  // namespace fuzzsupport

#endif
