/*
 * The scenario's text form, both ways, and the pattern rule it shares with
 * the driver program.
 */
#include "scenario.h"

#include <sstream>
#include <stdexcept>

namespace agreement {

// Tiles the pattern and cuts the last copy short: "ab_" at length 7 becomes "ab ", "ab ab ", then
// "ab ab a". A length of 0 gives an empty string.
std::string expand(const std::string &pattern, std::size_t length)
{
    // An empty pattern becomes one space, so each pass adds at least one byte and the loop ends.
    std::string p = pattern.empty() ? std::string(" ") : pattern;
    for (char &c : p)
        if (c == '_')
            c = ' ';
    std::string out;
    out.reserve(length);
    while (out.size() < length)
        out += p.substr(0, length - out.size());
    return out;
}

namespace {

const char *lineEnd(const std::string &end)
{
    if (end == "LF")
        return "\n";
    if (end == "CRLF")
        return "\r\n";
    if (end == "NONE")
        return "";
    // Any other END word throws, and fromText passes the throw to its caller.
    throw std::runtime_error("unknown line end " + end);
}

}  // namespace

// Files, folders and input are not written directly; their source lines in setup rebuild them. All
// setup lines come before all script lines.
std::string toText(const Scenario &s)
{
    std::string out = "seed " + std::to_string(s.seed) + "\n";
    for (const std::string &l : s.setup)
        out += l + "\n";
    for (const std::string &l : s.script)
        out += l + "\n";
    return out;
}

Scenario fromText(const std::string &text)
{
    Scenario s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines are skipped.
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "seed") {
            words >> s.seed;
        } else if (kind == "dir") {
            std::string name;
            words >> name;
            s.dirs.push_back(name);
            s.setup.push_back(line);
        } else if (kind == "stdin-pipe") {
            s.inputOnPipe = true;
            s.setup.push_back(line);
        } else if (kind == "file" || kind == "stdin") {
            std::string name, end, pattern;
            std::size_t length = 0;
            if (kind == "file")
                words >> name;
            words >> end >> length >> pattern;
            std::string bytes = expand(pattern, length) + lineEnd(end);
            if (kind == "file")
                s.files[name] += bytes;
            else
                s.input += bytes;
            s.setup.push_back(line);
        } else {
            // Any unrecognised first word makes a script line, kept in order.
            s.script.push_back(line);
        }
    }
    return s;
}

}  // namespace agreement
