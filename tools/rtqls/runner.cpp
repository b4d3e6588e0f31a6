/*
 * The statement runner: one rtq::File per SELECT, every verb through it and
 * so through the handler's routine slots, and the report line of each
 * statement with its status, its record, whether the error declarative ran,
 * and whether it met its expectation.
 */
#include "runner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "visible.h"

namespace rtqls {

namespace {

struct OpenedFile {
    std::unique_ptr<rtq::File> file;
    int declaratives = 0;  // calls of the error declarative so far
};

// Statements longer than this push their status out of the column.
constexpr size_t widestColumn = 72;

class Runner {
public:
    Runner(std::string_view origin, std::FILE *out, std::FILE *err) : origin_(origin), out_(out), err_(err) {}

    int run(const Script &script)
    {
        for (const Statement &st : script.statements)
            if (st.verb != Verb::Display && st.verb != Verb::Select)
                column_ = std::max(column_, std::min(st.text.size(), widestColumn));
        for (const Statement &st : script.statements)
            runOne(st);
        return mismatches_;
    }

private:
    void runOne(const Statement &st)
    {
        switch (st.verb) {
        case Verb::Select: select(st); return;
        case Verb::Dump: dump(st); return;
        case Verb::Display: print(visible(st.data)); return;
        default: break;
        }
        OpenedFile &of = files_.at(st.file);
        rtq::File &file = *of.file;
        int before = of.declaratives;
        int status = 0;
        switch (st.verb) {
        case Verb::Open: status = file.open(st.mode); break;
        case Verb::Write: status = write(file, st); break;
        case Verb::Read: status = file.read(); break;
        case Verb::Close: status = close(file, st.closeKind); break;
        default: break;
        }
        std::string result = rtq::statusText(status);
        std::string_view meaning = statusMeaning(status);
        std::optional<std::string> record;
        if (st.verb == Verb::Read && status < 10) {
            std::string_view bytes = file.record();
            record = std::string(bytes);
            result += "  " + quotedRecord(bytes) + " length " + std::to_string(bytes.size());
        } else if (!meaning.empty()) {
            result += "  ";
            result += meaning;
        }
        if (of.declaratives > before)
            result += of.declaratives - before == 1
                          ? "; declarative ran"
                          : "; declarative ran " + std::to_string(of.declaratives - before) + " times";
        check(st, status, record, result);
        print(pad(st.text) + result);
    }

    void check(const Statement &st, int status, const std::optional<std::string> &record, std::string &result)
    {
        if (st.expect.status < 0)
            return;
        std::string problem;
        if (status != st.expect.status) {
            problem = "gave " + rtq::statusText(status) + ", expected " + rtq::statusText(st.expect.status);
        } else if (st.expect.record && record != st.expect.record) {
            problem = "delivered " + (record ? quotedRecord(*record) : std::string("no record")) +
                      ", expected " + quotedRecord(*st.expect.record);
        }
        if (problem.empty())
            return;
        ++mismatches_;
        result += "  MISMATCH: expected " + rtq::statusText(st.expect.status);
        if (st.expect.record) {
            result += ' ';
            result += quotedRecord(*st.expect.record);
        }
        std::fprintf(err_, "rtqls run: %.*s:%d: %s %s\n", int(origin_.size()), origin_.data(), st.line,
                     st.text.c_str(), problem.c_str());
    }

    void select(const Statement &st)
    {
        OpenedFile &of = files_[st.file];
        of.file = std::make_unique<rtq::File>(st.spec);
        int *counter = &of.declaratives;
        of.file->setDeclarative([counter](rtq::File &, int) { ++*counter; });
        print(st.text);
    }

    static int write(rtq::File &file, const Statement &st)
    {
        switch (st.advance) {
        case Advance::Lines: return file.writeAfterLines(st.data, st.lines);
        case Advance::Page: return file.writeAfterPage(st.data);
        default: return file.write(st.data);
        }
    }

    static int close(rtq::File &file, CloseKind kind)
    {
        switch (kind) {
        case CloseKind::Reel: return file.closeReel();
        case CloseKind::Unit: return file.closeUnit();
        default: return file.close();
        }
    }

    void dump(const Statement &st)
    {
        const std::string &name = st.file.empty() ? st.data : files_.at(st.file).file->name();
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            int error = errno;
            print(pad(st.text) + (error == ENOENT ? std::string("no such file") : std::strerror(error)));
            return;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string data = bytes.str();
        print(pad(st.text) + std::to_string(data.size()) + (data.size() == 1 ? " byte" : " bytes"));
        std::fflush(out_);
        showLines(out_, data, true, "    ");
    }

    std::string pad(const std::string &text) const
    {
        std::string line = text;
        line.resize(std::max(line.size() + 2, column_ + 2), ' ');
        return line;
    }

    void print(const std::string &line)
    {
        std::fprintf(out_, "%s\n", line.c_str());
    }

    std::string_view origin_;
    std::FILE *out_;
    std::FILE *err_;
    std::map<std::string, OpenedFile> files_;
    size_t column_ = 0;
    int mismatches_ = 0;
};

}  // namespace

std::string_view statusMeaning(int status)
{
    switch (status) {
    case 5: return "optional file absent";
    case 7: return "no reel or unit";
    case 10: return "at end";
    case 30: return "permanent error";
    case 35: return "file not found";
    case 37: return "open mode not possible";
    case 39: return "attributes conflict";
    case 41: return "already open or in use";
    case 42: return "not open";
    case 44: return "record length out of range";
    case 46: return "read after end";
    case 47: return "not open for input";
    case 48: return "not open for output";
    default: return "";
    }
}

int runScript(const Script &script, std::string_view origin, std::FILE *out, std::FILE *err)
{
    return Runner(origin, out, err).run(script);
}

}  // namespace rtqls
