/*
 * rtqls check's report of its findings: as text for a person, or as one
 * JSON object for a script. Both tell the same things.
 */
#include "check_report.h"

#include <string>

namespace rtqls {
namespace {

std::string number(uint64_t n)
{
    return std::to_string(n);
}

std::string plural(uint64_t n, const char *one, const char *many)
{
    // The count and the fitting noun: 1 gives "1 line", while 0 and 2 give "0 lines" and "2
    // lines".
    return number(n) + " " + (n == 1 ? one : many);
}

/* "2 lines: 5, 9" with the lines shown, and how many more there are. */
std::string lineText(const LineList &list)
{
    // A count of 12 with 10 line numbers shown ends "... and 2 more"; with one line it reads "1
    // line: 7".
    std::string text = plural(list.count, "line", "lines") + ":";
    for (size_t i = 0; i < list.shownCount(); ++i)
        text += (i == 0 ? " " : ", ") + number(list.shown[i]);
    if (list.count > list.shownCount())
        text += " and " + number(list.count - list.shownCount()) + " more";
    return text;
}

void finding(Output &out, const char *what, const LineList &list)
{
    // A finding with no lines writes nothing, which is how the line-end findings are left out
    // below.
    if (list.count > 0)
        out.put(std::string(what) + ": " + lineText(list) + "\n");
}

std::string verdict(const Findings &f)
{
    // A scan that stopped early gets no verdict on its content.
    if (!f.failure.empty())
        return "not finished";
    if (f.clean())
        return "reads back one record per line, nothing lost";
    std::string why;
    // Joins the reasons with commas and leaves out those with a zero count, e.g. "2 lines longer
    // than the record, 1 line with trailing white space".
    auto add = [&](uint64_t n, const char *one, const char *many) {
        if (n > 0)
            why += (why.empty() ? "" : ", ") + plural(n, one, many);
    };
    add(f.longCount, "line longer than the record", "lines longer than the record");
    add(f.trailingWhiteSpace.count, "line with trailing white space", "lines with trailing white space");
    return "does not read back one record per line: " + why;
}

/* A JSON string: quote, backslash and control bytes escaped; a name that
 * is not UTF-8 has its bytes from 0x80 escaped one by one. */
std::string jsonString(const std::string &text)
{
    // First decides whether the whole text is well-formed UTF-8 by its lead and continuation bits,
    // since that decides how bytes from 0x80 are written.
    bool utf8 = true;
    for (size_t i = 0; i < text.size() && utf8;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes to expect from the lead byte: 0 for 0xxxxxxx, 1 for
        // 110xxxxx, 2 for 1110xxxx and 3 for 11110xxx. Any other lead gives 4, which marks the
        // text as not UTF-8.
        size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        utf8 = more < 4;
        for (size_t k = 1; utf8 && k <= more; ++k)
            utf8 = i + k < text.size() && (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
        i += more + 1;
    }
    static const char digits[] = "0123456789abcdef";
    std::string json = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += char(c);
        } else if (c < 0x20 || (c >= 0x80 && !utf8)) {
            json += "\\u00";
            json += digits[c >> 4];
            json += digits[c & 15];
        } else {
            json += char(c);
        }
    }
    return json + "\"";
}

std::string jsonList(const LineList &list)
{
    // Every line list has the same shape: its full count and the line numbers shown.
    std::string json = "{\"count\": " + number(list.count) + ", \"lines\": [";
    for (size_t i = 0; i < list.shownCount(); ++i)
        json += (i == 0 ? "" : ", ") + number(list.shown[i]);
    return json + "]}";
}

}  // namespace

void reportText(const Findings &f, Output &out)
{
    out.put(f.name + ": " + plural(f.bytes, "byte", "bytes") + ", " + plural(f.lines, "line", "lines") + ", " +
            plural(f.records, "record", "records") + " of " + number(f.recordLength) + " bytes\n");
    // Line ends and the longest line are only told when the file has lines.
    if (f.lines > 0) {
        std::string ends = "line ends: " + number(f.crLf.count) + " CR LF, " + number(f.lf.count) + " LF";
        if (f.noLineEnd != 0)
            ends += "; the last line (" + number(f.noLineEnd) + ") has none";
        out.put(ends + "\n");
        out.put("longest line: " + plural(f.longestLength, "byte", "bytes") + " (line " + number(f.longestLine) +
                ")\n");
    }
    if (f.longCount > 0) {
        std::string text = "longer than " + number(f.recordLength) + " bytes: " +
                           plural(f.longCount, "line", "lines") + ":";
        // At most LineList::shownMost long lines are detailed with their length and record count;
        // the rest are only counted.
        for (size_t i = 0; i < f.longCount && i < LineList::shownMost; ++i)
            text += std::string(i == 0 ? " " : ", ") + number(f.longShown[i].line) + " (" +
                    plural(f.longShown[i].length, "byte", "bytes") + ", " +
                    plural(f.longShown[i].records, "record", "records") + ")";
        if (f.longCount > LineList::shownMost)
            text += " and " + number(f.longCount - LineList::shownMost) + " more";
        out.put(text + "\n");
    }
    // The lines of one kind of line end are only named when the file also has the other kind, so a
    // file with one kind throughout lists neither.
    finding(out, "lines with CR LF", f.lf.count > 0 ? f.crLf : LineList{});
    finding(out, "lines with a lone LF", f.crLf.count > 0 ? f.lf : LineList{});
    finding(out, "trailing white space (lost when a program writes the record back)", f.trailingWhiteSpace);
    finding(out, "lone CR (kept in the record as data)", f.loneCr);
    finding(out, "NUL (kept in the record as data)", f.nul);
    finding(out, "Ctrl-Z inside (kept in the record as data)", f.ctrlZInside);
    if (f.ctrlZAtEnd)
        out.put("Ctrl-Z at the end: the end of the file, not read\n");
    finding(out, "form feeds", f.formFeed);
    finding(out, "tabs", f.tab);
    if (!f.failure.empty())
        out.put("not finished: " + f.failure + "\n");
    out.put("result: " + verdict(f) + "\n");
}

void reportJson(const Findings &f, Output &out)
{
    std::string json = "{\"file\": " + jsonString(f.name) + ", \"recordLength\": " + number(f.recordLength) +
                       ", \"bytes\": " + number(f.bytes) + ", \"lines\": " + number(f.lines) +
                       ", \"records\": " + number(f.records) + ",\n \"longestLine\": {\"line\": " +
                       number(f.longestLine) + ", \"length\": " + number(f.longestLength) + "}";
    json += ",\n \"longLines\": {\"count\": " + number(f.longCount) + ", \"lines\": [";
    for (size_t i = 0; i < f.longCount && i < LineList::shownMost; ++i)
        json += std::string(i == 0 ? "" : ", ") + "{\"line\": " + number(f.longShown[i].line) +
                ", \"length\": " + number(f.longShown[i].length) +
                ", \"records\": " + number(f.longShown[i].records) + "}";
    json += "]},\n \"lineEnds\": {\"crLf\": " + jsonList(f.crLf) + ", \"lf\": " + jsonList(f.lf) +
            ", \"none\": " + (f.noLineEnd != 0 ? number(f.noLineEnd) : "null") + "}";
    // The remaining line lists, each under its key, in the same shape as jsonList.
    for (auto [key, list] : {std::pair{"nul", &f.nul}, std::pair{"trailingWhiteSpace", &f.trailingWhiteSpace},
                             std::pair{"loneCr", &f.loneCr}, std::pair{"ctrlZInside", &f.ctrlZInside},
                             std::pair{"formFeed", &f.formFeed}, std::pair{"tab", &f.tab}})
        json += ",\n \"" + std::string(key) + "\": " + jsonList(*list);
    json += std::string(",\n \"ctrlZAtEnd\": ") + (f.ctrlZAtEnd ? "true" : "false");
    // failure is null for a finished scan and the escaped message otherwise.
    json += ",\n \"failure\": " + (f.failure.empty() ? std::string("null") : jsonString(f.failure));
    json += std::string(",\n \"clean\": ") + (f.clean() ? "true" : "false") + "}\n";
    out.put(json);
}

}  // namespace rtqls
