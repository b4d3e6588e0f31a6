/*
 * Name mapping for the bridge. libcob maps a file's ASSIGN value only on its
 * own open path, which a program compiled with -fcallfh never takes, so the
 * bridge applies the same rules here: a name without a directory part is
 * looked up as DD_name, dd_name and name in the environment (a period in the
 * name read as an underscore); a name with one has its first element looked
 * up that way and every later element written $VAR looked up too; a leading
 * $ element that cannot be resolved is dropped with its slash; names
 * starting with a digit or a hyphen are never looked up, "-F name" and
 * "-D name" stand for name itself; a relative result gets COB_FILE_PATH in
 * front. KEYBOARD and DISPLAY reach the handler entry as the names stdin and
 * stdout.
 */
#include "bridge/names.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace rtqbridge {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool looksAbsolute(const std::string &name)
{
    return !name.empty() && isSeparator(name[0]);
}

/* The environment's value for element, or null. wholeName is the name as
 * assigned: one starting with a digit or hyphen is never looked up. */
const char *lookUp(const std::string &element, const std::string &wholeName)
{
    if (element.empty() || element[0] == '.')
        return nullptr;
    const char first = wholeName.empty() ? '\0' : wholeName[0];
    if (first == '-' || (first >= '0' && first <= '9'))
        return nullptr;
    std::string key = element;
    const char *mangle = std::getenv("COB_ENV_MANGLE");
    const bool mangled = mangle != nullptr && std::strchr("YyTt1", mangle[0]) != nullptr && mangle[0] != '\0';
    for (char &c : key) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (mangled ? !alnum : c == '.')
            c = '_';
    }
    for (const char *prefix : {"DD_", "dd_", ""}) {
        const char *value = std::getenv((prefix + key).c_str());
        if (value != nullptr && *value != '\0')
            return value;
    }
    return nullptr;
}

/* "-F name" / "-D name": the name after the blanks, untranslated. */
bool hyphenForm(const std::string &name, std::string &out)
{
    if (name.size() < 3 || name[0] != '-' || std::strchr("FDfd", name[1]) == nullptr || name[1] == '\0' ||
        !(name[2] == ' ' || name[2] == '\t'))
        return false;
    std::size_t at = 3;
    while (at < name.size() && (name[at] == ' ' || name[at] == '\t'))
        ++at;
    out = name.substr(at);
    return true;
}

void withFilePath(std::string &name)
{
    const char *path = std::getenv("COB_FILE_PATH");
    if (path != nullptr && *path != '\0' && !looksAbsolute(name))
        name = std::string(path) + "/" + name;
}

/* A name without a directory part: looked up whole. */
std::string mapSimpleName(const std::string &assigned)
{
    const std::string element = assigned[0] == '$' ? assigned.substr(1) : assigned;
    std::string out = assigned;
    if (const char *value = lookUp(element, assigned)) {
        out = value;
        if (looksAbsolute(out))
            return out;
        std::string translated;
        if (hyphenForm(out, translated))
            return translated;
    }
    withFilePath(out);
    return out;
}

/* The next element between separators of rest, from pos on. */
bool nextElement(const std::string &rest, std::size_t &pos, std::string &element)
{
    while (pos < rest.size() && isSeparator(rest[pos]))
        ++pos;
    if (pos >= rest.size())
        return false;
    std::size_t end = pos;
    while (end < rest.size() && !isSeparator(rest[end]))
        ++end;
    element = rest.substr(pos, end - pos);
    pos = end;
    return true;
}

/* A name with a directory part: its first element looked up, and every
 * later $VAR element. */
std::string mapPathName(const std::string &assigned)
{
    // Elements between separators; a leading separator stays as one slash.
    bool dollar = assigned[0] == '$';
    const std::string rest = assigned.substr(dollar ? 1 : 0);
    std::size_t pos = 0;
    std::string out, element;
    bool first = true;
    if (!rest.empty() && isSeparator(rest[0])) {
        out = "/";
    } else if (nextElement(rest, pos, element)) {
        if (const char *value = lookUp(element, assigned)) {
            out = value;
            dollar = false;
        } else if (!dollar) {
            out = element;
        }
        first = false;
    }
    std::string pendingDollar;
    while (nextElement(rest, pos, element)) {
        if (!first && !dollar)
            out += "/";
        first = false;
        dollar = element[0] == '$';
        const std::string name = dollar ? element.substr(1) : element;
        const char *value = dollar ? lookUp(name, assigned) : nullptr;
        if (value != nullptr) {
            out += value;
            pendingDollar.clear();
        } else if (!dollar) {
            out += element;
            pendingDollar.clear();
        } else {
            pendingDollar = element;
        }
    }
    // A final $VAR that cannot be resolved is kept as it was written.
    out += pendingDollar;
    withFilePath(out);
    return out;
}

std::string mapName(const std::string &assigned)
{
    std::string out;
    if (hyphenForm(assigned, out))
        return out;
    bool simple = !looksAbsolute(assigned);
    for (char c : assigned)
        if (isSeparator(c))
            simple = false;
    return simple ? mapSimpleName(assigned) : mapPathName(assigned);
}

}  // namespace

NameKind mapAssignedName(const char *assigned, std::size_t length, std::string &mapped)
{
    mapped.clear();
    if (assigned == nullptr)
        return NameKind::Unmappable;
    while (length > 0 && (assigned[length - 1] == ' ' || assigned[length - 1] == '\0'))
        --length;
    if (length == 0 || std::memchr(assigned, '\0', length) != nullptr)
        return NameKind::Unmappable;
    const std::string name(assigned, length);
    if (name == "stdin")
        return NameKind::StandardInput;
    if (name == "stdout")
        return NameKind::StandardOutput;
    mapped = mapName(name);
    if (mapped.empty() || mapped.size() >= PATH_MAX)
        return NameKind::Unmappable;
    return NameKind::Disk;
}

}  // namespace rtqbridge
