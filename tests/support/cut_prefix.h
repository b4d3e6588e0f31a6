/*
 * The rule a writer ended part-way must keep: the file holds its records
 * in order, each whole and ended by CR LF, then at most one more record cut
 * anywhere (whole included) and then without a line end. Nothing twice,
 * nothing glued, no torn record that reads back as a short whole one.
 * Also how the tests learn how far such a writer has got: it prints a count
 * of records written on a line of its own, now and then.
 */
#ifndef RTQ_CUT_PREFIX_H
#define RTQ_CUT_PREFIX_H

#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

namespace cutprefix {

struct Verdict {
    std::string fault;     // empty when the file keeps the rule
    std::size_t whole = 0; // records whole with their line end
};

/* `record(i)` is the i-th record as written, without trailing white space. */
inline Verdict check(const std::string &file, const std::function<std::string(std::size_t)> &record)
{
    Verdict v;
    std::size_t at = 0;
    while (at < file.size()) {
        const std::string line = record(v.whole) + "\r\n";
        if (file.compare(at, line.size(), line) == 0) {
            at += line.size();
            ++v.whole;
            continue;
        }
        const std::string rest = file.substr(at);
        if (rest.size() > line.size() - 2 || line.compare(0, rest.size(), rest) != 0)
            v.fault = "record " + std::to_string(v.whole) + " at byte " + std::to_string(at) + " is not \"" +
                      line.substr(0, line.size() - 2) + "\" nor a piece of it: \"" + rest.substr(0, 80) + "\"";
        break;
    }
    return v;
}

/* Reads a writer's count lines until the n-th; the count it says, or 0. */
inline unsigned long readProgress(int fd, unsigned lines)
{
    std::string text;
    char c;
    unsigned seen = 0;
    unsigned long said = 0;
    while (seen < lines && read(fd, &c, 1) == 1) {
        if (c != '\n') {
            text += c;
            continue;
        }
        said = std::stoul(text);
        text.clear();
        ++seen;
    }
    return seen == lines ? said : 0;
}

}  // namespace cutprefix

#endif
