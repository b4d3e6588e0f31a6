/*
 * Text read as a printer reads it: a CR LF line end is a LF, two carriage
 * returns are one, a carriage return at the start of a line or the end of
 * the text does nothing, a carriage return or line ends right before a
 * form feed are the page's. Three of the comparer's named rules (see
 * compare.cpp) live here: page-then-line-end, unended-last-line and
 * after-record-line.
 */
#include "paper.h"

#include <set>

namespace agreement {

std::vector<Line> printed(const std::string &bytes)
{
    std::string t;
    std::size_t begunAt = std::string::npos;  // a line begun by a carriage return alone
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool lineStart = t.empty() || t.back() == '\n' || t.back() == '\f';
        if (c == '\r') {
            while (i + 1 < bytes.size() && bytes[i + 1] == '\r')
                ++i;  // two carriage returns are one on paper
            if (lineStart)
                begunAt = t.size();
            if (lineStart || i + 1 == bytes.size() || bytes[i + 1] == '\n' || bytes[i + 1] == '\f')
                continue;
        }
        if (c == '\f')
            while (!t.empty() && t.back() == '\n')
                t.pop_back();
        t += c;
    }
    // page-then-line-end: after a last page, the line end the bridge ends
    // every file with (or a lone carriage return) prints nothing.
    const std::size_t last = t.find_last_not_of('\n');
    if (last != std::string::npos && t[last] == '\f' && last + 1 < t.size()) {
        t.erase(last + 1);
        begunAt = std::string::npos;
    }
    std::vector<Line> lines;
    std::string cur;
    for (char c : t) {
        if (c == '\n' || c == '\f') {
            lines.push_back(Line{cur, c});
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty() || (begunAt == t.size() && (t.empty() || t.back() != '\f')))
        lines.push_back(Line{cur, 0});
    return lines;
}

bool endsAgree(const Line &b, const Line &g)
{
    return b.end == g.end || (b.end == '\n' && g.end == 0);
}

namespace {

std::string shown(const Line &l)
{
    std::string t = l.text.size() > 120 ? l.text.substr(0, 120) + "...(" + std::to_string(l.text.size()) + " bytes)"
                                        : l.text;
    return "\"" + t + (l.end == '\f' ? "\\f" : l.end == '\n' ? "\\n" : "") + "\"";
}

}  // namespace

// A search over the ways GnuCOBOL's lines may stand for the bridge's; a
// place found not to lead through is not tried twice.
std::string align(const std::vector<Line> &b, const std::vector<Line> &g,
                  const std::function<bool(const Line &, const Line &)> &same, bool mayJoin)
{
    std::set<std::pair<std::size_t, std::size_t>> failed;
    std::size_t bestI = 0, bestJ = 0;
    std::function<bool(std::size_t, std::size_t)> go = [&](std::size_t i, std::size_t j) -> bool {
        for (;;) {
            if (i + j > bestI + bestJ)
                bestI = i, bestJ = j;
            if (i == b.size() || j == g.size())
                return i == b.size() && j == g.size();
            if (failed.count({i, j}))
                return false;
            const bool one = endsAgree(b[i], g[j]) && same(b[i], g[j]);
            // GnuCOBOL's one line against two or more of the bridge's.
            std::vector<std::size_t> joins;
            std::string run = b[i].text;
            for (std::size_t k = i + 1; mayJoin && k < b.size() && b[k - 1].end == '\n'; ++k) {
                run += b[k].text;
                if (run.size() > g[j].text.size() || g[j].text.compare(0, run.size(), run) != 0)
                    break;
                if (run.size() == g[j].text.size() && endsAgree(b[k], g[j]))
                    joins.push_back(k + 1);
            }
            if (one && joins.empty()) {
                ++i, ++j;
                continue;
            }
            if (one && go(i + 1, j + 1))
                return true;
            for (std::size_t next : joins)
                if (go(next, j + 1))
                    return true;
            failed.insert({i, j});
            return false;
        }
    };
    if (go(0, 0))
        return "";
    std::string at = "line " + std::to_string(bestJ + 1) + ": bridge " +
                     (bestI < b.size() ? shown(b[bestI]) : "(nothing)") + ", GnuCOBOL " +
                     (bestJ < g.size() ? shown(g[bestJ]) : "(nothing)");
    return at;
}

}  // namespace agreement
