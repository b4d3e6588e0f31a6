/*
 * The one place where the two runs of a scenario are judged. Text is read
 * as a printer reads it (paper.cpp), so two ways of putting records in the
 * same place on paper compare equal. Then the named rules, each a
 * difference from GnuCOBOL's own files that docs/bridge.md lists (the
 * first three are applied while reading text as paper, in paper.cpp):
 *
 *   page-then-line-end the bridge ends a file's last page with a line end
 *   after-record-line  GnuCOBOL puts a record written after an AFTER record
 *                      on that record's line; the bridge starts a new line
 *                      (disk files only: standard output must match)
 *   unended-last-line  GnuCOBOL may leave the last line of a file unended
 *   optional-output    OPEN OUTPUT of an absent OPTIONAL file: 00, not 05
 *   no-rewind          CLOSE WITH NO REWIND: 00, not 07
 *   device-mode        KEYBOARD opened for output, DISPLAY for input: 37, not 30
 *   directory-output   OPEN OUTPUT or EXTEND of a folder: 30, not 37
 *   directory-input    OPEN INPUT of a folder: 30, where GnuCOBOL opens it
 *                      (and reads 10); that SELECT's later statements, and
 *                      the statuses SORT and MERGE show, are not compared
 *                      up to its next CLOSE
 *   delete-stale-error DELETE FILE answers, in either build, with the error
 *                      libcob's earlier calls left (00, 30, 35 or 37), not
 *                      its own; the files left tell what it did
 *   implicit-close     libcob warns of each file still open at STOP RUN
 *                      only for its own files
 */
#include "compare.h"

#include <set>
#include <sstream>
#include <vector>

#include "paper.h"

namespace agreement {

namespace {

struct Status {
    std::string ln, verb, file, code;
};

bool parseStatus(const std::string &t, Status &s)
{
    if (t.size() != 13 || t[5] != ' ' || t[7] != ' ' || t[10] != ' ')
        return false;
    s = Status{t.substr(0, 5), t.substr(6, 1), t.substr(8, 2), t.substr(11, 2)};
    return true;
}

/* What a script line did: its words, and the name its file then had. */
struct Context {
    std::vector<std::string> words;
    std::string name;  // from the run's folder: the script's folder in front
};

std::vector<Context> contexts(const Scenario &s)
{
    std::map<std::string, std::string> names;
    std::string dir;
    std::vector<Context> out;
    for (const std::string &line : s.script) {
        std::istringstream in(line);
        Context c;
        for (std::string w; in >> w;)
            c.words.push_back(w);
        c.words.resize(3);
        if (c.words[0] == "N")
            names[c.words[1]] = c.words[2];
        if (c.words[0] == "Z")
            dir = c.words[2].substr(c.words[2].rfind('/') + 1) + "/";
        c.name = dir + names[c.words[1]];
        out.push_back(c);
    }
    return out;
}

std::string withoutImplicitClose(const std::string &err)
{
    std::istringstream in(err);
    std::string kept;
    for (std::string l; std::getline(in, l);)
        if (l.rfind("libcob: warning: implicit CLOSE of ", 0) != 0)
            kept += l + "\n";
    return kept;
}

class Judge {
public:
    Judge(const Scenario &s, const Run &b, const Run &g) : ctx_(contexts(s)), b_(b), g_(g)
    {
        for (const Context &c : ctx_)
            if (c.words[1] == "06")
                printNames_.insert(c.name);
    }
    std::string statuses();
    std::string files();

private:
    std::vector<Context> ctx_;
    const Run &b_;
    const Run &g_;
    std::set<std::string> masked_;  // line numbers not compared (directory-input)
    std::set<std::string> printNames_;  // names the print file (06) was given

    const Context *at(const std::string &ln) const
    {
        const std::size_t n = std::stoul(ln);
        return n >= 1 && n <= ctx_.size() ? &ctx_[n - 1] : nullptr;
    }
    bool folder(const std::string &name) const { return g_.files.count(name + "/") != 0; }
    const char *rule(const Status &b, const Status &g) const;
    void mask();
    std::vector<Line> unmasked(const std::string &out) const;
};

const char *Judge::rule(const Status &b, const Status &g) const
{
    const Context *c = at(b.ln);
    if (c == nullptr || b.ln != g.ln || b.verb != g.verb || b.file != g.file)
        return nullptr;
    const std::string &mode = c->words[2];
    const bool keyboard = b.file == "07" || b.file == "08", display = b.file == "09" || b.file == "10";
    const std::string pair = b.code + "/" + g.code;
    if (b.verb == "O" && b.file == "03" && mode == "O" && pair == "00/05")
        return "optional-output";
    if (b.verb == "U" && pair == "00/07")
        return "no-rewind";
    if (b.verb == "O" && ((keyboard && mode != "I") || (display && mode == "I")) && pair == "37/30")
        return "device-mode";
    if (b.verb == "O" && mode != "I" && folder(c->name) && pair == "30/37")
        return "directory-output";
    if (b.verb == "O" && mode == "I" && folder(c->name) && pair == "30/00")
        return "directory-input";
    const auto stale = [](const std::string &code) {
        return code == "00" || code == "30" || code == "35" || code == "37";
    };
    if (b.verb == "D" && stale(b.code) && stale(g.code))
        return "delete-stale-error";
    return nullptr;
}

// directory-input: the SELECT GnuCOBOL opened and the bridge did not is
// left out until its next OPEN.
void Judge::mask()
{
    std::map<std::string, std::string> bs, gs;
    for (const auto &[out, into] : {std::pair{&b_.out, &bs}, std::pair{&g_.out, &gs}}) {
        std::istringstream in(*out);
        Status s;
        for (std::string l; std::getline(in, l);)
            if (parseStatus(l, s) && s.verb == "O")
                (*into)[s.ln] = l;
    }
    for (const auto &[ln, bl] : bs) {
        Status b, g;
        if (!gs.count(ln) || !parseStatus(bl, b) || !parseStatus(gs[ln], g))
            continue;
        const char *r = rule(b, g);
        if (r == nullptr || std::string(r) != "directory-input")
            continue;
        for (std::size_t n = std::stoul(ln) + 1; n <= ctx_.size(); ++n) {
            const Context &c = ctx_[n - 1];
            const bool sorts = (c.words[0] == "S" || c.words[0] == "M") && b.file <= "04";
            if (c.words[1] != b.file && !sorts)
                continue;
            char buf[8];
            snprintf(buf, sizeof buf, "%05zu", n);
            masked_.insert(buf);
            if (c.words[0] == "C" || c.words[0] == "L" || c.words[0] == "U")
                break;
        }
    }
}

std::vector<Line> Judge::unmasked(const std::string &out) const
{
    std::vector<Line> lines = printed(out), kept;
    for (const Line &l : lines)
        if (l.text.size() < 6 || l.text[5] != ' ' || !masked_.count(l.text.substr(0, 5)))
            kept.push_back(l);
    return kept;
}

std::string Judge::statuses()
{
    std::string diffs;
    if (b_.hung || g_.hung)
        diffs += std::string("hung: ") + (b_.hung ? "the bridge" : "") + (g_.hung ? " GnuCOBOL" : "") + "\n";
    if (b_.exit != g_.exit)
        diffs += "exit status: bridge " + std::to_string(b_.exit) + ", GnuCOBOL " + std::to_string(g_.exit) + "\n";
    if (withoutImplicitClose(b_.err) != withoutImplicitClose(g_.err))
        diffs += "standard error: bridge \"" + b_.err.substr(0, 300) + "\", GnuCOBOL \"" + g_.err.substr(0, 300) + "\"\n";
    mask();
    const std::string where = align(unmasked(b_.out), unmasked(g_.out), [&](const Line &b, const Line &g) {
        Status sb, sg;
        return b.text == g.text || (parseStatus(b.text, sb) && parseStatus(g.text, sg) && rule(sb, sg) != nullptr);
    }, false);
    if (!where.empty())
        diffs += "standard output, " + where + "\n";
    return diffs;
}

std::string Judge::files()
{
    std::string diffs;
    std::set<std::string> names;
    for (const auto &[n, bytes] : b_.files)
        names.insert(n);
    for (const auto &[n, bytes] : g_.files)
        names.insert(n);
    for (const std::string &n : names) {
        const auto b = b_.files.find(n), g = g_.files.find(n);
        if (b == b_.files.end() || g == g_.files.end()) {
            diffs += "file " + n + ": left only by " + (b == b_.files.end() ? "GnuCOBOL" : "the bridge") + "\n";
            continue;
        }
        const std::string where = align(printed(b->second), printed(g->second),
                                        [](const Line &x, const Line &y) { return x.text == y.text; },
                                        printNames_.count(n) != 0);
        if (!where.empty())
            diffs += "file " + n + ", " + where + "\n";
    }
    return diffs;
}

}  // namespace

std::string compareRuns(const Scenario &s, const Run &bridge, const Run &gnucobol)
{
    Judge judge(s, bridge, gnucobol);
    return judge.statuses() + judge.files();
}

std::string compareScenario(const Scenario &s, const Builds &builds)
{
    const Run b = runScenario(builds.bridge, s);
    const Run g = runScenario(builds.gnucobol, s);
    const std::string diffs = compareRuns(s, b, g);
    if (diffs.empty())
        return "";
    return "seed " + std::to_string(s.seed) + " differs:\n" + diffs + "---- scenario (seed " +
           std::to_string(s.seed) + "):\n" + toText(s) + "----\n";
}

}  // namespace agreement
