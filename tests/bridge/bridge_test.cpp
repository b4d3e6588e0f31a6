/*
 * The GnuCOBOL bridge end to end: real COBOL programs (the examples and a
 * few test programs) compiled twice by cobc, once through librtqfh and once
 * with GnuCOBOL's own file handling, run as second processes in a fresh
 * directory; the bytes of every file they write and what they DISPLAY are
 * checked, and where GnuCOBOL gives the same records (line ends aside) the
 * test runs both and says so. Then the bridge entry called directly with
 * hand-made control descriptions for what no cobc program sends.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "rtqrlib/rtq_host.h"
#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

// libcob's header last: it defines field-name macros.
#include "bridge/rtqfh.h"
#include "tests/bridge/bridge_fixture.h"

namespace {

using namespace bridgetest;
using testfiles::hex;
using testfiles::readFile;
using testfiles::writeFile;

// ---------------------------------------------------------------- examples

TEST_F(BridgeTest, SalesReportPrintsHeadingsDetailsPagesAndTotal)
{
    put("SALES", example("sales.txt"));
    Outcome ours = run(program("salesrpt", true), {});
    ASSERT_EQ(ours.exit, 0) << ours.out;
    EXPECT_EQ(ours.out, "salesrpt: 012 sales on 03 pages, total     35,697, report status 00\n");

    const std::string head = "ACME TRADING - SALES BY REGION" + std::string(13, ' ') + "PAGE ";
    const std::string cols = "REGION    ITEM                 AMOUNT";
    auto detail = [](const char *region, const char *item, const char *amount) {
        std::string line = std::string(region) + std::string(10 - std::strlen(region), ' ') + item +
                           std::string(16 - std::strlen(item), ' ');
        return line + std::string(7 - std::strlen(amount), ' ') + amount;
    };
    // Each page: a form feed (after the last detail's line end: CR FF), the
    // heading, one empty line, the column heading, then the details, each
    // on its own line.
    std::string expected = "\f" + head + " 1\r\n\n" + cols + "\r\n" + detail("NORTH", "Widgets", "1,250") + "\r\n" +
                           detail("NORTH", "Gadgets", "399") + "\r\n" + detail("NORTH", "Sprockets", "12,000") +
                           "\r\n" + detail("SOUTH", "Widgets", "75") + "\r\n" + detail("SOUTH", "Flanges", "4,410") +
                           "\r\f" + head + " 2\r\n\n" + cols + "\r\n" + detail("SOUTH", "Gadgets", "100") + "\r\n" +
                           detail("EAST", "Widgets", "2,500") + "\r\n" + detail("EAST", "Sprockets", "630") + "\r\n" +
                           detail("WEST", "Flanges", "10,000") + "\r\n" + detail("WEST", "Widgets", "1") + "\r\f" +
                           head + " 3\r\n\n" + cols + "\r\n" + detail("WEST", "Gadgets", "999") + "\r\n" +
                           detail("WEST", "Sprockets", "3,333") +
                           // the total AFTER 2 after a plain WRITE: two empty lines
                           "\r\n\n\nTOTAL" + std::string(18, ' ') + "    35,697" +
                           // the end line BEFORE PAGE: its own line, then the page
                           "\r\n*** END OF REPORT ***\r\f\r\n";
    EXPECT_EQ(file("REPORT"), expected) << hex(file("REPORT"));

    // GnuCOBOL's own LINE SEQUENTIAL puts a record written after an AFTER
    // record on the same line: the column heading runs into the first
    // detail, the total into the end line. That is where the two differ.
    clear({"REPORT"});
    Outcome theirs = run(program("salesrpt", false), {});
    EXPECT_EQ(theirs.out, ours.out);
    const std::string gnu = file("REPORT");
    EXPECT_NE(gnu.find("AMOUNTNORTH"), std::string::npos);
    EXPECT_NE(gnu.find("35,697*** END OF REPORT ***\f"), std::string::npos);
}

TEST_F(BridgeTest, CopyFilterKeepsShortLinesAndSplitsLongOnes)
{
    put("NOTES-IN", example("notes.txt"));
    Outcome ours = run(program("copyfilter", true), {});
    ASSERT_EQ(ours.exit, 0);
    // The 63-character line comes back as two records of 40 and 23.
    EXPECT_EQ(ours.out, "copyfilter: open 00 00\ncopyfilter: last read status 10\n"
                        "copyfilter: read 010 kept 007 dropped 003\n");
    const std::string kept = "short line\r\n"
                             "exactly forty characters long, no more!!\r\n"
                             "this line is longer than the forty-chara\r\n"
                             "cter record and goes on\r\n"
                             "   indented, with trailing spaces\r\n"
                             "tab\there\r\n"
                             "the last line has no line end\r\n";
    EXPECT_EQ(file("NOTES-OUT"), kept) << hex(file("NOTES-OUT"));

    // GnuCOBOL drops the rest of a long line: one record less, the same
    // records otherwise.
    clear({"NOTES-OUT"});
    Outcome theirs = run(program("copyfilter", false), {});
    EXPECT_EQ(theirs.out, "copyfilter: open 00 00\ncopyfilter: last read status 10\n"
                          "copyfilter: read 009 kept 006 dropped 003\n");
    std::string expectedTheirs = lfOnly(kept);
    expectedTheirs.erase(expectedTheirs.find("cter record and goes on\n"), 24);
    EXPECT_EQ(file("NOTES-OUT"), expectedTheirs);
}

TEST_F(BridgeTest, RunLogReadsOptionalSettingsAndExtendsTheLog)
{
    const std::string log = "run first started\r\n"
                            "  settings read: 00, last (none)\r\n"
                            "run first ended\r\n"
                            "run second started\r\n"
                            "  settings read: 02, last level=3\r\n"
                            "run second ended\r\n";
    std::string displays[2];
    for (bool bridge : {true, false}) {
        clear({"RUNLOG", "SETTINGS"});
        // The names through the environment, as libcob maps them.
        const Env env = {{"DD_SETTINGS", "conf/settings.txt"}, {"dd_RUNLOG", "logs/run.log"}};
        mkdir(path("conf").c_str(), 0755);
        mkdir(path("logs").c_str(), 0755);
        unlink(path("conf/settings.txt").c_str());
        unlink(path("logs/run.log").c_str());
        Outcome first = run(program("runlog", bridge), {"first"}, env);
        put("conf/settings.txt", "mode=fast\nlevel=3\n");
        Outcome second = run(program("runlog", bridge), {"second"}, env);
        ASSERT_EQ(first.exit, 0);
        ASSERT_EQ(second.exit, 0);
        displays[bridge] = first.out + second.out;
        // The same records from both, CR LF aside.
        EXPECT_EQ(file("logs/run.log"), bridge ? log : lfOnly(log)) << (bridge ? "bridge" : "GnuCOBOL");
    }
    EXPECT_EQ(displays[1], "runlog first     : settings open 05\n"
                           "runlog first     : settings at end 10\n"
                           "runlog first     : log open 05\n"
                           "runlog first     : log closed 00\n"
                           "runlog second    : settings open 00\n"
                           "runlog second    : settings at end 10\n"
                           "runlog second    : log open 00\n"
                           "runlog second    : log closed 00\n");
    EXPECT_EQ(displays[0], displays[1]);
}

TEST_F(BridgeTest, InventoryPricesOrdersFromAnIndexedMaster)
{
    const std::string invoice =
        "GAD010 Gadget                 2 x  1,999 =   3,998\r\n"
        "WID001 Widget, small         10 x    125 =   1,250\r\n"
        "XYZ999 unknown item\r\n"
        "SPR100 Sprocket             144 x     15 =   2,160"
        "\r\n\n\ninvoice total" +
        std::string(28, ' ') + "    7,408\r\n";
    for (bool bridge : {true, false}) {
        clear({"INVOICE", "ITEM-MASTER"});
        put("ITEMS-IN", example("items.txt"));
        put("ORDERS", example("orders.txt"));
        Outcome r = run(program("inventory", bridge), {});
        ASSERT_EQ(r.exit, 0);
        EXPECT_EQ(r.out, "inventory: master loaded, 04 items, status 00\n"
                         "inventory: 03 lines priced, 01 unknown, total     7,408\n");
        // The same records from both, CR LF aside; the INDEXED file is
        // libcob's in both runs.
        EXPECT_EQ(file("INVOICE"), bridge ? invoice : lfOnly(invoice)) << hex(file("INVOICE"));
        EXPECT_TRUE(testfiles::hasEntry(path("ITEM-MASTER")));
    }
}

// A user who names a file wrongly gets a message and exit status 1 from
// each example, never a loop of READs on a file that is not open, through
// the bridge and with GnuCOBOL's own files alike.
TEST_F(BridgeTest, ExamplesStopWithAMessageWhenAFileDoesNotOpen)
{
    struct Case {
        const char *program;
        std::vector<const char *> present;  // example files put in place under their ASSIGN names
        Env env;
        std::vector<std::string> args;
        const char *lastLine;  // the start of the last line shown
        const char *absent;    // a file the run must not have made
    };
    const Case cases[] = {
        {"copyfilter", {}, {}, {}, "copyfilter: cannot open NOTES-IN, status 35; name it with DD_NOTES-IN",
         "NOTES-OUT"},
        {"copyfilter", {"NOTES-IN"}, {{"DD_NOTES-OUT", "no-such-dir/out.txt"}}, {},
         "copyfilter: cannot open NOTES-OUT, status 3", nullptr},
        {"salesrpt", {}, {}, {}, "salesrpt: cannot open SALES, status 35", "REPORT"},
        {"salesrpt", {"SALES"}, {{"DD_REPORT", "no-such-dir/report.txt"}}, {}, "salesrpt: cannot open REPORT, status 3",
         nullptr},
        {"runlog", {}, {{"DD_RUNLOG", "no-such-dir/run.log"}}, {"first"}, "runlog: cannot open RUNLOG, status 3",
         nullptr},
        {"inventory", {}, {}, {}, "inventory: cannot open ITEMS-IN, status 35", "ITEM-MASTER"},
        {"inventory", {"ITEMS-IN"}, {}, {}, "inventory: cannot open ORDERS, status 35", "INVOICE"},
    };
    const std::map<std::string, std::string> sources = {
        {"NOTES-IN", "notes.txt"}, {"SALES", "sales.txt"}, {"ITEMS-IN", "items.txt"}};
    guardSeconds_ = 120;
    for (const Case &c : cases) {
        for (bool bridge : {true, false}) {
            SCOPED_TRACE(std::string(c.program) + (bridge ? " through the bridge" : " on GnuCOBOL's own") +
                         ", expecting " + c.lastLine);
            clear({"NOTES-IN", "NOTES-OUT", "SALES", "REPORT", "ITEMS-IN", "ITEM-MASTER", "ORDERS", "INVOICE"});
            for (const char *name : c.present)
                put(name, example(sources.at(name)));
            Outcome r = run(program(c.program, bridge), c.args, c.env);
            EXPECT_EQ(r.exit, 1) << r.out;
            const std::size_t last = r.out.rfind('\n', r.out.size() >= 2 ? r.out.size() - 2 : 0);
            const std::string lastLine = r.out.substr(last == std::string::npos ? 0 : last + 1);
            EXPECT_EQ(lastLine.rfind(c.lastLine, 0), 0u) << r.out;
            if (c.absent != nullptr) {
                EXPECT_FALSE(testfiles::hasEntry(path(c.absent))) << c.absent;
            }
        }
    }
}

// ---------------------------------------------------------------- ADVANCING

struct AdvanceCase {
    const char *name;
    const char *script;
    const char *ours;
    const char *gnucobol;
};

// Script lines: N no phrase, An AFTER n LINES, AP AFTER PAGE, Bn BEFORE n
// LINES, BP BEFORE PAGE.
const AdvanceCase kAdvanceCases[] = {
    {"PlainLines", "N  a\nN  b\n", "a\r\nb\r\n", "a\nb\n"},
    {"BeforeAfterAnAfterRecordStartsItsOwnLine", "A1 a\nB1 b\nA2 c\n", "\r\na\r\nb\r\n\n\nc\r\n",
     "\nab\n\n\nc\n"},
    {"FirstRecordAfterThreeLines", "A3 a\nN  b\n", "\n\n\na\r\nb\r\n", "\n\n\nab\n"},
    // Two empty lines, not one: the handler's first record AFTER k has
    // k - 1 empty lines before it, so the bridge asks for one more.
    {"FirstRecordAfterTwoLines", "A2 a\nN  b\n", "\n\na\r\nb\r\n", "\n\nab\n"},
    {"PagesOwedByBefore", "BP a\nA2 b\nBP c\nAP d\nB3 e\n", "a\r\f\r\n\nb\r\nc\r\f\r\fd\r\ne\r\n\n\r\n",
     "a\f\n\nbc\f\fde\n\n\n"},
    {"OverprintAfterZeroAndBeforeZero", "N  a\nA0 b\nB0 c\nN  d\n", "a\r\nb\r\nc\rd\r\n", "a\n\rbc\rd\n"},
    // Plain WRITEs right after what a BEFORE phrase still owes, and runs of
    // them on either side of it.
    {"PlainAfterOwedLinesAndPage", "N  a\nB2 b\nN  c\nN  d\nBP e\nN  f\nN  g\nB1 h\nN  i\n",
     "a\r\nb\r\n\nc\r\nd\r\ne\r\ff\r\ng\r\nh\r\ni\r\n", "a\nb\n\nc\nd\ne\ff\ng\nh\ni\n"},
    // White space at the end of a record is dropped, tab and form feed
    // included; GnuCOBOL drops only spaces.
    {"TrailingTabAndFormFeedDropped", "N  a\t\nN  b\f\nN  c \t \n", "a\r\nb\r\nc\r\n", "a\t\nb\f\nc \t\n"},
    {"HeadingAfterPageThenDetails", "AP head\nA2 cols\nN  one\nN  two\nAP head\n",
     "\fhead\r\n\ncols\r\none\r\ntwo\r\fhead\r\n", "\fhead\n\ncolsone\ntwo\n\fhead\n"},
};

class AdvanceTest : public BridgeTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(AdvanceTest, RecordsStandWhereAPrinterPutsThem)
{
    const AdvanceCase &c = GetParam();
    put("SCRIPT", c.script);
    Outcome ours = run(program("advance", true), {});
    EXPECT_EQ(ours.exit, 0);
    EXPECT_EQ(ours.out, "");
    EXPECT_EQ(file("PRINT"), c.ours) << hex(file("PRINT"));
    clear({"PRINT"});
    Outcome theirs = run(program("advance", false), {});
    EXPECT_EQ(theirs.exit, 0);
    EXPECT_EQ(file("PRINT"), c.gnucobol) << hex(file("PRINT"));
}

INSTANTIATE_TEST_SUITE_P(Phrases, AdvanceTest, ::testing::ValuesIn(kAdvanceCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- records read

struct ReadCase {
    const char *name;
    std::string bytes;
    std::string ours;
    std::string gnucobol;  // empty: the same as ours
};

// What a program reads, a bracketed 10-byte record a line, then the status
// that ended the reading.
const ReadCase kReadCases[] = {
    {"CrLfAndLfLines", "ab\r\ncd\n\r\nef", "[ab        ]\n[cd        ]\n[          ]\n[ef        ]\nend 10\n", ""},
    {"TabsSpacesAndNulAreData", std::string("a\tb  \r\nx\0y\r\n", 12),
     std::string("[a\tb       ]\n[x\0y       ]\nend 10\n", 33), ""},
    {"CtrlZInsideALineIsData", "a\x1a" "b\r\n", "[a\x1a" "b       ]\nend 10\n", ""},
    // A carriage return that ends no line stays in the record; GnuCOBOL
    // drops every one.
    {"CrNotBeforeLfKept", "ab\rcd\r\n", "[ab\rcd     ]\nend 10\n", "[abcd      ]\nend 10\n"},
    // A Ctrl-Z as the last byte of a file is its end, not a record.
    {"CtrlZAtTheEndEndsTheFile", "ab\r\n\x1a", "[ab        ]\nend 10\n", "[ab        ]\n[\x1a         ]\nend 10\n"},
    {"EmptyFile", "", "end 10\n", ""},
    // A line longer than the record comes back as records of its length,
    // the last piece ending where the line ends (whatever follows is the
    // next line); GnuCOBOL drops what does not fit.
    {"LongLineCarriedIntoRecords", "AAAAAAAAAABBBBBBBBBBU\r\nxy\r\n",
     "[AAAAAAAAAA]\n[BBBBBBBBBB]\n[U         ]\n[xy        ]\nend 10\n", "[AAAAAAAAAA]\n[xy        ]\nend 10\n"},
    {"LineTwiceTheRecord", "AAAAAAAAAABBBBBBBBBB\r\nxy\r\n",
     "[AAAAAAAAAA]\n[BBBBBBBBBB]\n[xy        ]\nend 10\n", "[AAAAAAAAAA]\n[xy        ]\nend 10\n"},
};

class ReadTest : public BridgeTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, RecordsBesideGnuCobolsOwn)
{
    const ReadCase &c = GetParam();
    put("INPUT", c.bytes);
    for (bool bridge : {true, false}) {
        Outcome r = run(program("readall", bridge), {});
        EXPECT_EQ(r.exit, 0);
        EXPECT_EQ(r.out, bridge || c.gnucobol.empty() ? c.ours : c.gnucobol) << (bridge ? "bridge" : "GnuCOBOL");
        clear({"stdout.txt"});
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- names

struct NameCase {
    const char *name;
    const char *assigned;
    Env env;
    const char *created;  // relative to the test directory; null: the OPEN fails
};

const NameCase kNameCases[] = {
    {"AsGiven", "plain.dat", {}, "plain.dat"},
    {"PeriodReadAsUnderscore", "in.dat", {{"in_dat", "d/one"}}, "d/one"},
    {"DdPrefixFirst", "IN", {{"DD_IN", "d/two"}, {"dd_IN", "d/no"}, {"IN", "d/no"}}, "d/two"},
    {"LowerDdBeforeBare", "IN", {{"dd_IN", "d/three"}, {"IN", "d/no"}}, "d/three"},
    {"FilePathInFront", "plain", {{"COB_FILE_PATH", "p"}}, "p/plain"},
    {"FilePathNotBeforeAbsoluteMapping", "X", {{"COB_FILE_PATH", "p"}, {"X", "@/d/four"}}, "d/four"},
    {"DigitFirstNeverLookedUp", "1X", {{"1X", "d/no"}}, "1X"},
    {"FirstElementMapped", "D/sub", {{"D", "d"}}, "d/sub"},
    {"DollarElementMapped", "$D/sub2", {{"D", "d"}}, "d/sub2"},
    {"UnresolvedLeadingDollarDropped", "$NOPE/q", {}, "q"},
    {"LeadingSpacesKept", "  lead", {}, "  lead"},
    {"FilePathBeforeRelativePath", "d/sub3", {{"COB_FILE_PATH", "p"}}, "p/d/sub3"},
    {"FilePathNotBeforeAbsoluteName", "@/d/five", {{"COB_FILE_PATH", "p"}}, "d/five"},
};

class NameTest : public BridgeTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, MappedAsLibcobMapsIt)
{
    const NameCase &c = GetParam();
    for (bool bridge : {true, false}) {
        for (const char *d : {"d", "p", "p/d"})
            mkdir(path(d).c_str(), 0755);
        Env env;
        for (auto [k, v] : c.env) {
            if (v.rfind("@/", 0) == 0)
                v = dir() + v.substr(1);
            env.emplace_back(k, v);
        }
        std::string assigned = c.assigned;
        if (assigned.rfind("@/", 0) == 0)
            assigned = dir() + assigned.substr(1);
        Outcome r = run(program("naming", bridge), {assigned}, env);
        EXPECT_EQ(r.out, "open 00\n") << (bridge ? "bridge" : "GnuCOBOL");
        EXPECT_EQ(lfOnly(file(c.created)), "named\n") << (bridge ? "bridge" : "GnuCOBOL");
        ASSERT_EQ(unlink(path(c.created).c_str()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Assigned, NameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BridgeTest, AnEmptyNameIsRefusedWithStatus31)
{
    Outcome r = run(program("naming", true), {""});
    EXPECT_EQ(r.out, "open 31\n");
}

// ---------------------------------------------------------------- KEYBOARD, DISPLAY


TEST_F(BridgeTest, KeyboardAndDisplayKeepTheirOrderOnAPipe)
{
    testprocess::Piped p = testprocess::startPiped(program("stdio", true), {});
    ASSERT_GT(p.pid, 0);
    const std::string input = "alpha\nbeta\ngamma";  // no final line end
    ASSERT_EQ(write(p.toChild, input.data(), input.size()), ssize_t(input.size()));
    close(p.toChild);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = read(p.fromChild, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(got));
    close(p.fromChild);
    EXPECT_EQ(testprocess::finish(p.pid), 0);
    EXPECT_EQ(out, kStdioOut);
}

TEST_F(BridgeTest, KeyboardOnAPipeEndsAtTheFirstCtrlZ)
{
    // Ctrl-Z ends the input of a pipe or a terminal; GnuCOBOL's own
    // KEYBOARD reads it as data and goes on.
    const std::string input = "alpha\nbe\x1a" "ta\ngamma\n";
    std::string outs[2];
    for (bool bridge : {true, false}) {
        testprocess::Piped p = testprocess::startPiped(program("stdio", bridge), {});
        ASSERT_GT(p.pid, 0);
        ASSERT_EQ(write(p.toChild, input.data(), input.size()), ssize_t(input.size()));
        close(p.toChild);
        char buffer[4096];
        for (ssize_t got; (got = read(p.fromChild, buffer, sizeof buffer)) > 0;)
            outs[bridge].append(buffer, static_cast<std::size_t>(got));
        close(p.fromChild);
        EXPECT_EQ(testprocess::finish(p.pid), 0);
    }
    EXPECT_EQ(outs[1], "begin 00 00\ngot alpha\nALPHA\r\ngot be\nBE\r\nend 00 00\n");
    EXPECT_EQ(outs[0], "begin 00 00\ngot alpha\nALPHA\ngot be\x1a" "ta\nBE\x1a" "TA\ngot gamma\nGAMMA\nend 00 00\n");
}

TEST_F(BridgeTest, KeyboardOnANamedPipeWhoseWriterHasGone)
{
    // `producer > fifo & program < fifo`, the producer done before the
    // program opens KEYBOARD: what it wrote is read, then the end, and the
    // open never waits for a writer that is not coming back.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    for (bool bridge : {true, false}) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            const int w = open(path("fifo").c_str(), O_WRONLY);
            const char text[] = "alpha\nbeta\ngamma\n";
            _exit(w >= 0 && write(w, text, sizeof text - 1) == ssize_t(sizeof text - 1) ? 0 : 1);
        }
        const int in = open(path("fifo").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(in, 0);
        EXPECT_EQ(testprocess::finish(writer), 0);
        const int out = open(path("screen.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(out, 0);
        const pid_t pid = testprocess::start(program("stdio", bridge), {}, in, out, -1, [] { alarm(60); });
        close(in);
        close(out);
        EXPECT_EQ(testprocess::finish(pid), 0) << (bridge ? "bridge" : "GnuCOBOL");
        EXPECT_EQ(file("screen.txt"), bridge ? std::string(kStdioOut) : lfOnly(kStdioOut))
            << (bridge ? "bridge" : "GnuCOBOL");
    }
}

TEST_F(BridgeTest, KeyboardOnAFileReadsOnFromWhereStandardInputStands)
{
    // Standard input is a file an earlier reader has taken a line of, as
    // `{ read -r header; ./program; } < file` leaves it: the program's
    // KEYBOARD goes on from there, as GnuCOBOL's own does.
    put("stdin.txt", "header line\nalpha\nbeta\ngamma\n");
    for (bool bridge : {true, false}) {
        const int in = open(path("stdin.txt").c_str(), O_RDONLY | O_CLOEXEC);
        const int out = open(path("screen.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        ASSERT_EQ(lseek(in, 12, SEEK_SET), 12);
        const pid_t pid = testprocess::start(program("stdio", bridge), {}, in, out);
        close(in);
        close(out);
        EXPECT_EQ(testprocess::finish(pid), 0);
        EXPECT_EQ(file("screen.txt"), bridge ? std::string(kStdioOut) : lfOnly(kStdioOut))
            << (bridge ? "bridge" : "GnuCOBOL");
    }
}

TEST_F(BridgeTest, DevicesInEveryModeAndAKeyboardWithNoStandardInput)
{
    // Standard input a file, then closed, as `<&-` leaves it: KEYBOARD is
    // then empty, as with GnuCOBOL, and never whatever descriptor the
    // bridge or the program opened in its place (the DISPLAY file's pipe,
    // which would block the READ for ever). The statuses that differ are
    // in docs/bridge.md.
    const std::string common = "display input: 37\nkeyboard output: 37\nkeyboard extend: 37\n";
    const std::string gnuCommon = "display input: 30\nkeyboard output: 30\nkeyboard extend: 30\n";
    const std::string typed = "keyboard read: 00\nkeyboard record: typed               \n";
    const std::string none = "keyboard read: 10\n";
    for (bool bridge : {true, false}) {
        for (bool closed : {false, true}) {
            put("stdin.txt", "typed\n");
            const int in = open(path("stdin.txt").c_str(), O_RDONLY | O_CLOEXEC);
            const int out = open(path("screen.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(in, 0);
            ASSERT_GE(out, 0);
            const pid_t pid = testprocess::start(program("devices", bridge), {}, in, out, -1, [&] {
                alarm(60);  // a READ that blocks ends the program, not the suite
                if (closed)
                    close(STDIN_FILENO);
            });
            close(in);
            close(out);
            EXPECT_EQ(testprocess::finish(pid), 0);
            const std::string expected = (bridge ? "display extend: 00\n" : "display extend: 30\n") +
                                         std::string("keyboard input: 00\n") + (closed ? none : typed) +
                                         (bridge ? common : gnuCommon);
            EXPECT_EQ(file("screen.txt"), expected) << (bridge ? "bridge" : "GnuCOBOL") << (closed ? ", closed" : "");
        }
    }
}

TEST_F(BridgeTest, DisplayNeverEmptiesTheFileStandardOutputIsOn)
{
    // Standard output is a file with a line already in it, positioned at
    // its end, as `>>` or an earlier writer leaves it.
    put("screen.txt", "kept from before\n");
    Outcome r = run(program("stdio", true), {}, {}, "alpha\nbeta\ngamma\n", "screen.txt");
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(file("screen.txt"), std::string("kept from before\n") + kStdioOut);
}

TEST_F(BridgeTest, DisplayRecordsStandardOutputCannotTakeAreNotReportedWritten)
{
    // Standard output on a full device, then closed: the bytes the bridge
    // passes on for the DISPLAY file go nowhere, and every WRITE and the
    // CLOSE say so. GnuCOBOL's own file loses them with 00.
    const std::string lost = "open 00\nwrite 30\nwrite after 30\nwrite before 30\nclose 30\n";
    const std::string unseen = "open 00\nwrite 00\nwrite after 00\nwrite before 00\nclose 00\n";
    for (bool bridge : {true, false}) {
        for (bool closed : {false, true}) {
            const int out = closed ? -1 : open("/dev/full", O_WRONLY | O_CLOEXEC);
            const int err = open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(err, 0);
            const pid_t pid = testprocess::start(program("lostout", bridge), {}, -1, closed ? err : out, err, [&] {
                if (closed)
                    close(STDOUT_FILENO);
            });
            if (out >= 0)
                close(out);
            close(err);
            EXPECT_EQ(testprocess::finish(pid), 0);
            EXPECT_EQ(file("stderr.txt"), bridge ? lost : unseen)
                << (bridge ? "bridge" : "GnuCOBOL") << (closed ? ", closed" : ", full");
        }
    }
}

// ---------------------------------------------------------------- statuses

TEST_F(BridgeTest, StatusesBesideGnuCobolsOwn)
{
    // Line by line: the bridge's status, GnuCOBOL's where it differs.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"open input absent: 35", ""},
        {"open output optional absent: 00", "open output optional absent: 05"},
        {"open output: 00", ""},
        {"open output again: 41", ""},
        // Others may read a file while it is being written, never take
        // it for reading or writing themselves.
        {"open input, written by another: 41", "open input, written by another: 00"},
        {"read output file: 47", ""},
        {"write: 00", ""},
        {"close: 00", ""},
        {"close again: 42", ""},
        {"write closed: 48", ""},
        {"write input file: 48", ""},
        {"read: 00 one       ", ""},
        {"read at end: 10", ""},
        {"read past end: 46", ""},
        {"open extend: 00", ""},
        {"close no rewind: 00", "close no rewind: 07"},
        {"close lock: 00", ""},
        {"open after lock: 38", ""},
        {"open output after lock: 38", ""},
        // The existence test counts a directory; the open refuses it.
        {"open input directory: 30", "open input directory: 00"},
        {"open output directory: 30", "open output directory: 37"},
        {"write longer than max: 00", ""},
        {"write shorter than min: 00", ""},
        {"write 3: 00", ""},
        // cobc 3.1.2 does not move the length read into DEPENDING ON when
        // another handler serves the file.
        {"read var: 00 length 00 toolong ", "read var: 00 length 07 toolong "},
    };
    std::string ours, theirs;
    for (const auto &[bridge, gnu] : lines) {
        ours += bridge + "\n";
        theirs += (gnu.empty() ? bridge : gnu) + "\n";
    }
    Outcome a = run(program("statuses", true), {});
    EXPECT_EQ(a.out, ours);
    EXPECT_EQ(file("plain.txt"), "one\r\nthree\r\n");
    clear({"plain.txt", "optional.txt", "var.txt"});
    Outcome b = run(program("statuses", false), {});
    EXPECT_EQ(b.out, theirs);
    EXPECT_EQ(file("plain.txt"), "one\nthree\n");
}

// ---------------------------------------------------------------- the entry itself


TEST_F(BridgeTest, EntryAnswersBadRequestsWithStatuses)
{
    put("kept.txt", "line one\r\nline two\r\n");
    {
        Fcd f(path("kept.txt"), 20);
        EXPECT_EQ(f.call(0xFA99), "91");  // an op code the bridge does not know
        EXPECT_EQ(f.call(0x120C), "91");  // nor one whose first byte is neither 0xFA nor 0
        EXPECT_EQ(f.call(OP_CLOSE), "42");
        EXPECT_EQ(f.call(OP_READ_SEQ), "47");
        EXPECT_EQ(f.call(OP_OPEN_EXTEND), "00");
        EXPECT_EQ(f.call(OP_OPEN_OUTPUT), "41");  // opened twice: the file is not emptied
        EXPECT_EQ(f.call(0xFA99), "91");
        EXPECT_EQ(f.call(OP_REWRITE), "91");
        f.fcd.recPtr = nullptr;  // a record area that is not there, with a length
        EXPECT_EQ(f.call(OP_WRITE), "30");
        f.fcd.recPtr = f.record.data();
        EXPECT_EQ(f.write("line three"), "00");
        EXPECT_EQ(f.call(OP_CLOSE), "00");
    }
    EXPECT_EQ(file("kept.txt"), "line one\r\nline two\r\nline three\r\n");
    {
        Fcd f(path("kept.txt"), 20);
        EXPECT_EQ(f.call(OP_OPEN_INPUT), "00");
        f.fcd.recPtr = nullptr;
        EXPECT_EQ(f.call(OP_READ_SEQ), "30");
        f.fcd.recPtr = f.record.data();
        EXPECT_EQ(f.call(OP_READ_SEQ), "00");
        EXPECT_EQ(std::string(f.record.begin(), f.record.end()), "line one            ");
        EXPECT_EQ(LDCOMPX4(f.fcd.curRecLen), 8);
        EXPECT_EQ(f.write("not here"), "48");  // the file in hand, but open INPUT
        EXPECT_EQ(f.call(OP_CLOSE), "00");
    }
    // Names that cannot be mapped: nothing is created.
    for (const std::string &bad : {std::string(""), std::string("   "), std::string(5000, 'x')}) {
        Fcd f(bad, 20);
        EXPECT_EQ(f.call(OP_OPEN_OUTPUT), "31") << bad.size();
        EXPECT_EQ(f.call(OP_WRITE), "48");
    }
    // A stray file handle in the FCD is not taken for an open file.
    Fcd stray(path("other.txt"), 20);
    stray.fcd.fileHandle = &stray;
    EXPECT_EQ(stray.call(OP_WRITE), "48");
    EXPECT_FALSE(testfiles::hasEntry(path("other.txt")));
}

TEST_F(BridgeTest, DisplayTakesAnyRecordTheFcdAllowsAndRefusesALengthPastIt)
{
    // A DISPLAY record of 8 MiB goes out whole; a length past the record
    // area is refused with nothing written, and the file goes on.
    const std::string screen = path("screen.txt");
    const std::string statuses = testprocess::inChild([&] {
        const int out = open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0)
            return std::string("no screen");
        Fcd f("stdout", 8u << 20);
        std::string seen = f.call(OP_OPEN_OUTPUT);
        std::memset(f.record.data(), 'x', f.record.size());
        STCOMPX4(0x00210001, f.fcd.opt);
        seen += " " + f.call(OP_WRITE);
        STCOMPX4(0xFFFFFFF0u, f.fcd.curRecLen);  // far past the record area
        seen += " " + f.call(OP_WRITE);
        STCOMPX4(8u << 20, f.fcd.curRecLen);
        seen += " " + f.write("fits");
        seen += " " + f.call(OP_CLOSE);
        std::fflush(stdout);
        return seen;
    });
    EXPECT_EQ(statuses, "00 00 44 00 00");
    const std::string shown = file("screen.txt");
    EXPECT_TRUE(shown == std::string(8u << 20, 'x') + "\r\nfits\r\n") << shown.size();
}

TEST_F(BridgeTest, CloseReelKeepsTheFileAcrossANewFcd)
{
    std::string name = path("reel.txt");
    std::vector<unsigned char> area(10, ' ');
    auto fcdFor = [&] {
        auto f = std::make_unique<Fcd>(name, 10);
        f->fcd.recPtr = area.data();
        f->record.clear();
        return f;
    };
    auto write = [&](Fcd &f, const char *text) {
        std::memset(area.data(), ' ', area.size());
        std::memcpy(area.data(), text, std::strlen(text));
        STCOMPX4(0x00210001, f.fcd.opt);
        return f.call(OP_WRITE);
    };
    auto first = fcdFor();
    EXPECT_EQ(first->call(OP_OPEN_OUTPUT), "00");
    EXPECT_EQ(write(*first, "AB"), "00");
    STCOMPX4(COB_CLOSE_UNIT, first->fcd.opt);
    EXPECT_EQ(first->call(OP_CLOSE), "07");
    first.reset();  // libcob frees the FCD after every CLOSE
    auto second = fcdFor();
    EXPECT_EQ(write(*second, "CD"), "00");
    STCOMPX4(COB_CLOSE_NORMAL, second->fcd.opt);
    EXPECT_EQ(second->call(OP_CLOSE), "00");
    EXPECT_EQ(file("reel.txt"), "AB\r\nCD\r\n");
}

}  // namespace

namespace {

using namespace bridgetest;
using testfiles::hex;
using testfiles::readFile;
using testfiles::writeFile;

TEST_F(BridgeTest, LongLinesComeBackWholeAsSeveralRecords)
{
    // Record of 8: a line of 20 is three records (8, 8, 4); a line of 9 at
    // the very end, with no line end, is two (8, 1), then AT END.
    put("long.txt", "abcdefghijklmnopqrst\r\nshort\r\n123456789");
    Fcd f(path("long.txt"), 8);
    ASSERT_EQ(f.call(OP_OPEN_INPUT), "00");
    const std::vector<std::pair<std::string, unsigned>> records = {
        {"abcdefgh", 8}, {"ijklmnop", 8}, {"qrst    ", 4}, {"short   ", 5}, {"12345678", 8}, {"9       ", 1}};
    for (const auto &[record, length] : records) {
        EXPECT_EQ(f.call(OP_READ_SEQ), "00") << record;
        EXPECT_EQ(std::string(f.record.begin(), f.record.end()), record);
        EXPECT_EQ(LDCOMPX4(f.fcd.curRecLen), length) << record;
    }
    EXPECT_EQ(f.call(OP_READ_SEQ), "10");
    EXPECT_EQ(f.call(OP_READ_SEQ), "46");
    EXPECT_EQ(f.call(OP_CLOSE), "00");
}

}  // namespace

namespace {

using namespace bridgetest;
using testfiles::hex;
using testfiles::readFile;
using testfiles::writeFile;

TEST_F(BridgeTest, ReportWriterFilesAreLeftToLibcob)
{
    // Without the hand-over, GENERATE would write through a file libcob
    // never opened: the program would die. With it, the same bytes as
    // GnuCOBOL's own.
    std::string bytes[2];
    for (bool bridge : {true, false}) {
        clear({"rw.out"});
        Outcome r = run(program("report", bridge), {});
        EXPECT_EQ(r.exit, 0);
        EXPECT_EQ(r.out, "open 00\nclose 00\n");
        bytes[bridge] = file("rw.out");
    }
    EXPECT_EQ(bytes[1].substr(0, 9), "01\n02\n03\n");
    EXPECT_EQ(bytes[1], bytes[0]);
}

}  // namespace

namespace {

using namespace bridgetest;
using testfiles::hex;
using testfiles::readFile;
using testfiles::writeFile;

TEST_F(BridgeTest, FilesLeftOpenAreClosedWhenTheProgramEnds)
{
    Outcome ours = run(program("noclose", true), {});
    EXPECT_EQ(ours.exit, 0);
    // The DISPLAY record was written AFTER: its line stays open at the end,
    // as GnuCOBOL's own leaves it.
    EXPECT_EQ(ours.out, "\r\nshown");
    // "two" was written BEFORE 2 LINES: two line ends after it.
    EXPECT_EQ(file("nc.out"), "one\r\ntwo\r\n\r\n");
    clear({"nc.out"});
    Outcome theirs = run(program("noclose", false), {});
    EXPECT_EQ(theirs.out, "\nshown");
    EXPECT_EQ(file("nc.out"), "one\ntwo\n\n");
}

}  // namespace

namespace {

using namespace bridgetest;
using testfiles::hex;
using testfiles::readFile;
using testfiles::writeFile;

TEST_F(BridgeTest, AHandlerThatCannotBeLoadedGivesStatus30)
{
    // The bridge and the host run-time alone in a directory, found first:
    // the host run-time looks for the handler beside itself and finds none.
    const std::string lib = std::string(RTQ_COBOL_DIR) + "/../../../lib/";
    mkdir(path("lonely").c_str(), 0755);
    for (const char *so : {"librtqfh.so", "librtqrlib.so"})
        writeFile(path("lonely/") + so, readFile(lib + so));
    Outcome r = run(program("naming", true), {"never.txt"}, {{"LD_LIBRARY_PATH", path("lonely")}});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "open 30\n");
    EXPECT_FALSE(testfiles::hasEntry(path("never.txt")));
}

}  // namespace

namespace {

using namespace bridgetest;
using testfiles::hex;
using testfiles::readFile;
using testfiles::writeFile;

/* Runs `body` in a child process whose files cannot grow past `limit` bytes
 * (SIGXFSZ ignored, so the write fails instead); returns what it returned. */
std::string underFileSizeLimit(rlim_t limit, const std::function<std::string()> &body)
{
    return testprocess::inChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            return std::string("setrlimit failed");
        return body();
    });
}

struct FullDiskCase {
    const char *name;
    rlim_t limit;
    unsigned recordLength;
    std::vector<std::string> records;
};

const FullDiskCase kFullDiskCases[] = {
    {"MetByARecordWrite", 4000, 3000, {std::string(3000, 'A'), std::string(2999, 'B'), "C", "D", "E"}},
    {"MetByTheClose", 13, 10, {"ABCDEFGH", "ABCDEFGH", "ABCDEFGH"}},
};

class FullDiskTest : public BridgeTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskTest, PlainWritesGiveTheHostsStatusesAndBytes)
{
    // The same records, written plain through the bridge entry (as a cobc
    // program's WRITE reaches it) and through the host API: every status,
    // the CLOSE's included, and every byte that reached the disk agree.
    const FullDiskCase &c = GetParam();
    rtq::Handler::standard();  // loaded before the children start
    const std::string viaBridge = path("bridge.txt"), viaHost = path("host.txt");
    const std::string ours = underFileSizeLimit(c.limit, [&] {
        Fcd f(viaBridge, c.recordLength);
        std::string statuses = f.call(OP_OPEN_OUTPUT) + ":";
        for (const std::string &record : c.records)
            statuses += f.write(record) + " ";
        return statuses + f.call(OP_CLOSE);
    });
    const std::string host = underFileSizeLimit(c.limit, [&] {
        rtq::FileSpec spec;
        spec.name = viaHost;
        spec.maxRecordLength = c.recordLength;
        rtq::File file(spec);
        std::string statuses = rtq::statusText(file.open(rtq::OpenMode::Output)) + ":";
        for (const std::string &record : c.records) {
            std::string padded = record;
            padded.resize(c.recordLength, ' ');
            statuses += rtq::statusText(file.write(padded)) + " ";
        }
        return statuses + rtq::statusText(file.close());
    });
    EXPECT_EQ(ours, host);
    EXPECT_NE(host.find('3'), std::string::npos) << "the limit was never met: " << host;
    EXPECT_EQ(hex(file("bridge.txt")), hex(file("host.txt")));
    EXPECT_EQ(file("bridge.txt").size(), c.limit);
}

INSTANTIATE_TEST_SUITE_P(Limits, FullDiskTest, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

namespace {

using namespace bridgetest;
using testfiles::hex;
using testfiles::readFile;
using testfiles::writeFile;

TEST_F(BridgeTest, TrailingSpacesDropWhereverTheTextEnds)
{
    // Records of 80 whose text ends on either side of every 16-byte step,
    // none at all, white space that is not a space, spaces inside: written
    // plain through the entry, then through the host API as whole padded
    // records; the files agree byte for byte, with a shortest length of 0
    // and of 20 alike.
    std::vector<std::string> texts = {"", "a", "a b", "x\t", "tab\t \t", std::string(20, ' ') + "z"};
    for (std::size_t length : {15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 79, 80}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        texts.push_back(text);
        texts.push_back(text.substr(0, length - 1) + std::string(1, '\f'));
    }
    for (unsigned min : {0u, 20u}) {
        const std::string viaBridge = path("bridge.txt"), viaHost = path("host.txt");
        {
            Fcd f(viaBridge, 80);
            STCOMPX4(min, f.fcd.minRecLen);
            ASSERT_EQ(f.call(OP_OPEN_OUTPUT), "00");
            for (const std::string &text : texts)
                EXPECT_EQ(f.write(text), "00") << text;
            EXPECT_EQ(f.call(OP_CLOSE), "00");
        }
        {
            rtq::FileSpec spec;
            spec.name = viaHost;
            spec.maxRecordLength = 80;
            spec.minRecordLength = min;
            rtq::File file(spec);
            ASSERT_EQ(file.open(rtq::OpenMode::Output), 0);
            for (const std::string &text : texts)
                EXPECT_EQ(file.write(text + std::string(80 - text.size(), ' ')), 0) << text;
            EXPECT_EQ(file.close(), 0);
        }
        const std::string ours = file("bridge.txt");
        EXPECT_EQ(hex(ours), hex(file("host.txt"))) << "shortest " << min;
        EXPECT_EQ(ours.substr(0, 13), "\r\na\r\na b\r\nx\r\n") << "shortest " << min;
        clear({"bridge.txt", "host.txt"});
    }
}

}  // namespace

namespace {

using namespace bridgetest;
using testfiles::hex;
using testfiles::readFile;
using testfiles::writeFile;

TEST_F(BridgeTest, FilesWrittenInTurnKeepTheirOwnRecords)
{
    // Three files open at once, written in turn as a program writes a
    // report, a log and an extract; one of them closed and opened again in
    // between, each with a record that owes more than one line end.
    Fcd a(path("a.txt"), 12), b(path("b.txt"), 12), c(path("c.txt"), 12);
    for (Fcd *f : {&a, &b, &c})
        ASSERT_EQ(f->call(OP_OPEN_OUTPUT), "00");
    for (int round = 1; round <= 3; ++round) {
        for (auto [f, tag] : {std::pair{&a, "a"}, std::pair{&b, "b"}, std::pair{&c, "c"}})
            EXPECT_EQ(f->write(tag + std::to_string(round)), "00");
        if (round == 2) {
            STCOMPX4(0x00210002, b.fcd.opt);  // BEFORE 2 LINES
            EXPECT_EQ(b.call(OP_WRITE), "00");
            EXPECT_EQ(c.call(OP_CLOSE), "00");
            EXPECT_EQ(c.call(OP_OPEN_EXTEND), "00");
        }
    }
    for (Fcd *f : {&a, &b, &c})
        EXPECT_EQ(f->call(OP_CLOSE), "00");
    EXPECT_EQ(file("a.txt"), "a1\r\na2\r\na3\r\n");
    EXPECT_EQ(file("b.txt"), "b1\r\nb2\r\nb2\r\n\nb3\r\n");
    EXPECT_EQ(file("c.txt"), "c1\r\nc2\r\nc3\r\n");
}

}  // namespace
