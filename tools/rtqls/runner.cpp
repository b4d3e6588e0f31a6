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
#include <map>
#include <memory>

#include "status.h"
#include "visible.h"

namespace rtqls {

namespace {

// One entry exists per SELECTed name, kept in files_ under that name.
struct OpenedFile {
    std::unique_ptr<rtq::File> file;
    // The declarative lambda installed in select increments this counter, and runOne compares its
    // value before and after each statement.
    int declaratives = 0;  // calls of the error declarative so far
};

// Statements longer than this push their status out of the column.
constexpr size_t widestColumn = 72;

// Holds the state of one run: the selected files, the status column and the counts returned.
class Runner {
public:
    Runner(std::string_view origin, Output &out, std::FILE *err) : origin_(origin), out_(out), err_(err) {}

    RunResult run(const Script &script)
    {
        // A first pass sets the status column to the longest statement text, capped at
        // widestColumn. DISPLAY and SELECT are skipped because they print no status. For example,
        // texts of 20 and 35 characters give a column of 35, and one of 90 characters gives 72.
        for (const Statement &st : script.statements)
            if (st.verb != Verb::Display && st.verb != Verb::Select)
                column_ = std::max(column_, std::min(st.text.size(), widestColumn));
        for (const Statement &st : script.statements) {
            // Nobody would see what the rest does.
            if (out_.failed())
                break;
            runOne(st);
            ++result_.statementsRun;
        }
        return result_;
    }

private:
    void runOne(const Statement &st)
    {
        switch (st.verb) {
        // These three verbs print their own line and have no file status to report or check.
        case Verb::Select: select(st); return;
        case Verb::Dump: dump(st); return;
        case Verb::Display: print(visible(st.data)); return;
        default: break;
        }
        // at() throws std::out_of_range for a name that was never SELECTed.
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
        // A record is shown only for a successful READ. Any other statement shows statusMeaning's
        // text, if that text is not empty.
        if (st.verb == Verb::Read && !unsuccessful(status)) {
            std::string_view bytes = file.record();
            record = std::string(bytes);
            result += "  " + quotedRecord(bytes) + " length " + std::to_string(bytes.size());
        } else if (!meaning.empty()) {
            result += "  ";
            result += meaning;
        }
        // The suffix reflects how many times the declarative ran during this statement only. One
        // call gives "; declarative ran", and three give "; declarative ran 3 times".
        if (of.declaratives > before)
            result += of.declaratives - before == 1
                          ? "; declarative ran"
                          : "; declarative ran " + std::to_string(of.declaratives - before) + " times";
        // check runs before print so that a MISMATCH note ends up on the same printed line.
        check(st, status, record, result);
        print(pad(st.text) + result);
    }

    void check(const Statement &st, int status, const std::optional<std::string> &record, std::string &result)
    {
        // A negative expected status means the statement has no expectation. Then only a status
        // that failed() accepts is counted, as a failure, not a mismatch.
        if (st.expect.status < 0) {
            if (failed(status)) {
                ++result_.failures;
                std::fprintf(err_, "rtqls run: %.*s:%d: %s gave %s, with no expectation\n", int(origin_.size()),
                             origin_.data(), st.line, st.text.c_str(), described(status).c_str());
            }
            return;
        }
        std::string problem;
        // The status is compared first. The record is compared only when the status matched and
        // the expectation names a record. A READ that delivered nothing is reported as "no
        // record".
        if (status != st.expect.status) {
            problem = "gave " + rtq::statusText(status) + ", expected " + rtq::statusText(st.expect.status);
        } else if (st.expect.record && record != st.expect.record) {
            problem = "delivered " + (record ? quotedRecord(*record) : std::string("no record")) +
                      ", expected " + quotedRecord(*st.expect.record);
        }
        if (problem.empty())
            return;
        ++result_.mismatches;
        result += "  MISMATCH: expected " + rtq::statusText(st.expect.status);
        if (st.expect.record) {
            result += ' ';
            result += quotedRecord(*st.expect.record);
        }
        std::fprintf(err_, "rtqls run: %.*s:%d: %s %s\n", int(origin_.size()), origin_.data(), st.line,
                     st.text.c_str(), problem.c_str());
    }

    // Selecting a name again replaces its File but keeps the same map entry, so the declarative
    // count carries on from before. Because std::map never moves its elements, the counter pointer
    // captured here stays valid while the entry exists.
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

    /* The file as the handler names it, as it is now: its size, then its
     * bytes up to that size. */
    void dump(const Statement &st)
    {
        // DUMP "name" uses the quoted text. DUMP F uses the handler's name for a file that was
        // SELECTed; an unselected F makes at() throw.
        const std::string &given = st.file.empty() ? st.data : files_.at(st.file).file->name();
        if (handlerRefuses(given)) {
            print(pad(st.text) + "no such file (" + refusedName + ")");
            return;
        }
        const std::string name = handlerName(given);
        Input in(name);
        // This test comes before ok(), so a kind that waits for a peer is reported by its kind
        // rather than by any error from opening it.
        if (waitsForAPeer(in.kind())) {
            print(pad(st.text) + kindWords(in.kind()) + ", not a regular file");
            return;
        }
        if (!in.ok()) {
            print(pad(st.text) + (in.error() == ENOENT ? std::string("no such file") : std::strerror(in.error())));
            return;
        }
        if (!in.isRegular()) {
            print(pad(st.text) + (in.kind() == platform::Kind::Directory ? "a directory, not a file"
                                                                          : "not a regular file"));
            return;
        }
        // The size is read once and passed to showFile, which shows bytes up to that size.
        uint64_t size = in.size();
        print(pad(st.text) + std::to_string(size) + (size == 1 ? " byte" : " bytes"));
        Shown shown = showFile(in, out_, true, "    ", size);
        // The message reports how many bytes were shown before reading stopped.
        if (shown.readFailed)
            print("    reading stopped after " + std::to_string(shown.bytes) + " bytes: " + std::strerror(in.error()));
    }

    std::string pad(const std::string &text) const
    {
        std::string line = text;
        // The text is padded to at least two spaces past itself and to two past the column. With a
        // column of 30, a 10-character text becomes 32 characters and a 40-character text becomes
        // 42.
        line.resize(std::max(line.size() + 2, column_ + 2), ' ');
        return line;
    }

    void print(std::string line)
    {
        line += '\n';
        // Each line reaches Output as a single put, with its newline already appended.
        out_.put(line);
    }

    std::string_view origin_;
    Output &out_;
    std::FILE *err_;
    std::map<std::string, OpenedFile> files_;
    size_t column_ = 0;
    RunResult result_;
};

}  // namespace

RunResult runScript(const Script &script, std::string_view origin, Output &out, std::FILE *err)
{
    // A fresh Runner is used for each call, so no files or counts carry over from one script to
    // the next.
    return Runner(origin, out, err).run(script);
}

}  // namespace rtqls
