/*
 * The verb trace of rtqls, a program on the host API: a script run with
 * RTQ_TRACE set leaves one line per statement, with its phrase, lengths,
 * status and declarative, and prints and writes exactly what it does
 * without; a trace that cannot be written is told once and changes nothing.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtqls_process.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

class RtqlsTrace : public RtqlsProcess {};

std::vector<std::vector<std::string>> traceLines(const std::string &text)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        out.push_back(fields);
    }
    return out;
}

const char kScript[] =
    "SELECT F ASSIGN TO \"t.dat\" RECORD 5.\n"
    "OPEN OUTPUT F.\n"
    "WRITE F FROM \"AB\".\n"
    "WRITE F FROM \"TOOLONG\". *> expect 44\n"
    "WRITE F FROM \"C\" AFTER 2 LINES.\n"
    "WRITE F FROM \"D\" AFTER PAGE.\n"
    "CLOSE F REEL.\n"
    "CLOSE F.\n"
    "OPEN INPUT F.\n"
    "READ F.\n"
    "READ F.\n"
    "READ F.\n"
    "READ F. *> expect 10\n"
    "READ F. *> expect 46\n"
    "CLOSE F UNIT.\n"
    "CLOSE F.\n";

TEST_F(RtqlsTrace, TraceHasALinePerStatementAndChangesNothing)
{
    writeFile(path("s.rtq"), kScript);
    Outcome plain = rtqls({"run", "--dir", ".", "s.rtq"});
    ASSERT_EQ(plain.exit, 0) << plain.err;
    const std::string plainFile = readFile(path("t.dat"));
    Outcome traced = rtqls({"run", "--dir", ".", "s.rtq"}, {"RTQ_TRACE=trace.log"});
    EXPECT_EQ(traced.exit, 0);
    EXPECT_EQ(traced.out, plain.out);
    EXPECT_EQ(traced.err, plain.err);
    EXPECT_EQ(readFile(path("t.dat")), plainFile);

    struct Want {
        const char *verb, *phrase, *asked, *done, *status, *use;
    };
    const std::vector<Want> want = {
        {"OPEN", "OUTPUT", "-", "-", "00", "-"},  {"WRITE", "-", "2", "2", "00", "-"},
        {"WRITE", "-", "7", "0", "44", "USE"},    {"WRITE", "LINES=2", "1", "1", "00", "-"},
        {"WRITE", "PAGE", "1", "1", "00", "-"},   {"CLOSE", "REEL", "-", "-", "07", "-"},
        {"CLOSE", "-", "-", "-", "00", "-"},      {"OPEN", "INPUT", "-", "-", "00", "-"},
        {"READ", "-", "5", "2", "00", "-"},       {"READ", "-", "5", "0", "00", "-"},
        {"READ", "-", "5", "4", "00", "-"},       {"READ", "-", "5", "0", "10", "USE"},
        {"READ", "-", "5", "0", "46", "USE"},     {"CLOSE", "UNIT", "-", "-", "07", "-"},
        {"CLOSE", "-", "-", "-", "00", "-"},
    };
    const auto lines = traceLines(readFile(path("trace.log")));
    ASSERT_EQ(lines.size(), want.size()) << readFile(path("trace.log"));
    for (size_t i = 0; i < want.size(); ++i) {
        const Want &w = want[i];
        EXPECT_EQ(lines[i], (std::vector<std::string>{lines[i][0], lines[i][1], lines[i][2], w.verb, w.phrase,
                                                      w.asked, w.done, w.status, w.use, "t.dat"}))
            << "line " << i + 1;
        EXPECT_EQ(lines[i][0].size(), 27u) << lines[i][0];  // 2026-12-15T09:41:02.123456Z
    }
}

TEST_F(RtqlsTrace, ATraceThatCannotBeWrittenIsToldOnceAndChangesNothing)
{
    writeFile(path("s.rtq"), kScript);
    Outcome plain = rtqls({"run", "--dir", ".", "s.rtq"});
    for (const char *where : {"RTQ_TRACE=no-such-dir/trace.log", "RTQ_TRACE=/dev/full"}) {
        Outcome o = rtqls({"run", "--dir", ".", "s.rtq"}, {where});
        EXPECT_EQ(o.exit, plain.exit) << where;
        EXPECT_EQ(o.out, plain.out) << where;
        const std::string told = "rtqrlib: the trace " + std::string(where) + " cannot be written";
        ASSERT_EQ(o.err.find(told), 0u) << o.err;
        EXPECT_EQ(o.err.find(told, 1), std::string::npos) << o.err;
        EXPECT_EQ(o.err.substr(o.err.find('\n') + 1), plain.err) << where;
    }
}

}  // namespace
