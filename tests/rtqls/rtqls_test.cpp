/*
 * Tests of the rtqls program, started as a process of its own (through the
 * build's emulator when there is one) in a fresh directory per test, with
 * standard input on a real pipe: the examples must print exactly their
 * .expected files, the subcommands must leave the right bytes on disk and
 * give them back, and every misuse must end with a message and its exit
 * status.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exit = -1;
    std::string out;
    std::string err;
};

using testfiles::readFile;
using testfiles::writeFile;

class Rtqls : public TempDirTest {
protected:
    /* rtqls with these arguments, in directory cwd (the test's own when
     * empty), standard input fed through a pipe, extra environment. */
    Outcome run(const std::vector<std::string> &args, const std::string &input = "", fs::path cwd = {},
                const std::vector<std::string> &env = {})
    {
        if (cwd.empty())
            cwd = dir_;
        fs::path outPath = dir_ / ".stdout", errPath = dir_ / ".stderr";

        int feed[2];
        if (pipe(feed) != 0)
            return {};
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t pid = testprocess::start(RTQLS_PROGRAM, args, feed[0], out, err, [&] {
            if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0)
                _exit(126);
            for (const std::string &setting : env)
                putenv(const_cast<char *>(setting.c_str()));
        });
        if (out >= 0)
            close(out);
        if (err >= 0)
            close(err);
        close(feed[0]);
        for (size_t done = 0; done < input.size();) {
            ssize_t put = write(feed[1], input.data() + done, input.size() - done);
            if (put <= 0)
                break;
            done += size_t(put);
        }
        close(feed[1]);
        Outcome outcome;
        outcome.exit = testprocess::finish(pid);
        outcome.out = readFile(outPath);
        outcome.err = readFile(errPath);
        fs::remove(outPath);
        fs::remove(errPath);
        return outcome;
    }

    std::string file(const char *name) const { return (dir_ / name).string(); }

    const fs::path dir_ = dir();
};

// ---------------------------------------------------------------- examples

class Example : public Rtqls, public ::testing::WithParamInterface<const char *> {};

TEST_P(Example, PrintsItsExpectedOutput)
{
    fs::path examples = RTQLS_EXAMPLES;
    std::string name = GetParam();
    Outcome o = run({"run", "--dir", dir_.string(), (examples / (name + ".rtq")).string()});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, readFile(examples / (name + ".expected")));
}

INSTANTIATE_TEST_SUITE_P(Examples, Example,
                         ::testing::Values("road-of-one-file", "printed-report", "optional-file"),
                         [](const auto &info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(Rtqls, RoadOfOneFileLeavesItsBytesInTheWorkDirectory)
{
    Outcome o = run({"run", "--dir", "work", fs::path(RTQLS_EXAMPLES) / "road-of-one-file.rtq"});
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(readFile(dir_ / "work" / "road.txt"), "AB\r\nCD\r\n");
}

TEST_F(Rtqls, WithoutDirAScriptWritesIntoATemporaryDirectoryItRemoves)
{
    fs::create_directory(dir_ / "tmp");
    fs::path script = dir_ / "s.rtq";
    writeFile(script, "SELECT F ASSIGN TO \"made.txt\".\nOPEN OUTPUT F.\nWRITE F FROM \"X\".\nCLOSE F.\nDUMP F.\n");
    Outcome o = run({"run", script.string()}, "", dir_, {"TMPDIR=" + (dir_ / "tmp").string()});
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_NE(o.out.find("3 bytes"), std::string::npos) << o.out;
    EXPECT_FALSE(fs::exists(dir_ / "made.txt"));
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));

    o = run({"run", "--keep", script.string()}, "", dir_, {"TMPDIR=" + (dir_ / "tmp").string()});
    ASSERT_EQ(o.exit, 0) << o.err;
    ASSERT_FALSE(fs::is_empty(dir_ / "tmp"));
    fs::path kept = fs::directory_iterator(dir_ / "tmp")->path();
    EXPECT_EQ(readFile(kept / "made.txt"), "X\r\n");
    EXPECT_NE(o.err.find(kept.string()), std::string::npos) << o.err;
}

// ------------------------------------------------------ script clauses

struct ClauseCase {
    const char *name;
    const char *script;
    std::vector<const char *> shown;  // lines of standard output, in order
    const char *fileBytes;            // t.txt afterwards
};

void PrintTo(const ClauseCase &c, std::ostream *os)
{
    *os << c.name;
}

class Clause : public Rtqls, public ::testing::WithParamInterface<ClauseCase> {};

TEST_P(Clause, ReachesTheHandler)
{
    const ClauseCase &c = GetParam();
    writeFile(dir_ / "s.rtq", c.script);
    Outcome o = run({"run", "--dir", ".", "s.rtq"});
    EXPECT_EQ(o.exit, 0) << o.err << o.out;
    // The status column moves with the longest statement; compare words.
    std::string out;
    for (char ch : o.out)
        if (ch != ' ' || out.empty() || out.back() != ' ')
            out += ch;
    size_t at = 0;
    for (const char *line : c.shown) {
        size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << out;
        at = found + std::string_view(line).size();
    }
    EXPECT_EQ(readFile(dir_ / "t.txt"), c.fileBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Script, Clause,
    ::testing::Values(
        ClauseCase{"EbcdicDataDropsTrailingEbcdicSpaces",
                   "select f assign to \"t.txt\" ebcdic-data\nopen output f\nwrite f from \"AB@\" *> expect 00\n"
                   "close f\nopen input f\nread f *> expect 00 \"AB\"\n",
                   {"read f 00 \"AB\" length 2"},
                   "AB\r\n"},
        ClauseCase{"WithoutEbcdicDataTheByteStays",
                   "SELECT F ASSIGN TO 't.txt'.\nOPEN OUTPUT F.\nWRITE F FROM X\"414240\".\nCLOSE F.\n",
                   {"00"},
                   "AB@\r\n"},
        ClauseCase{"RecordLimits",
                   "SELECT F ASSIGN TO \"t.txt\" RECORD 2 TO 3.\nOPEN OUTPUT F.\n"
                   "WRITE F FROM \"A\".     *> expect 44\nWRITE F FROM \"ABCD\".  *> expect 44\n"
                   "WRITE F FROM \"ABC\".   *> expect 00\nCLOSE F.\n",
                   {"44 record length out of range; declarative ran", "44", "00"},
                   "ABC\r\n"},
        ClauseCase{"StatusNoneStillShowsTheStatus",
                   "SELECT F ASSIGN TO \"t.txt\" FILE STATUS IS NONE.\nOPEN OUTPUT F.\nCLOSE F.\n"
                   "OPEN INPUT F.\nREAD F. *> expect 10\nREAD F. *> expect 46\n",
                   {"10 at end", "46 read after end"},
                   ""},
        ClauseCase{"NationalStatus",
                   "SELECT F ASSIGN TO \"t.txt\" STATUS NATIONAL.\nOPEN OUTPUT F.\nCLOSE F UNIT. *> expect 07\n"
                   "WRITE F FROM \"A\" & \"B\". *> expect 00\nCLOSE F.\n",
                   {"07 no reel or unit", "00"},
                   "AB\r\n"},
        ClauseCase{"FlushOnLengthWritesTheRecordOut",
                   "SELECT F ASSIGN TO \"t.txt\" FLUSH 4.\nOPEN OUTPUT F.\nWRITE F FROM \"AB  \".\n"
                   "DUMP F.\nWRITE F FROM \"CD\".\nDUMP F.\nCLOSE F.\n",
                   {"DUMP F. 2 bytes\n 41 42 AB\n", "WRITE F FROM \"CD\". 00\nDUMP F. 2 bytes\n"},
                   "AB\r\nCD\r\n"},
        ClauseCase{"WithoutFlushNothingReachesTheDiskBeforeClose",
                   "SELECT F ASSIGN TO \"t.txt\".\nOPEN OUTPUT F.\nWRITE F FROM \"AB  \".\nDUMP F.\nCLOSE F.\n",
                   {"DUMP F. 0 bytes\nCLOSE"},
                   "AB\r\n"},
        ClauseCase{"AdvancingZeroAndOneLine",
                   "SELECT F ASSIGN TO \"t.txt\".\nOPEN OUTPUT F.\nWRITE F FROM \"A\" AFTER ADVANCING 1 LINE.\n"
                   "WRITE F FROM \"B\" AFTER 0 LINES.\nWRITE F FROM \"C\" AFTER PAGE.\nCLOSE F.\n"
                   "OPEN INPUT F.\nREAD F. *> expect 00 \"\"\nREAD F. *> expect 00 X\"410D42\" & X\"0D0C43\"\n",
                   {"\"\" length 0", "\"A<CR>B<CR><FF>C\" length 6"},
                   "\r\nA\rB\r\fC\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------- write/read

struct RoundTripCase {
    const char *name;
    std::vector<std::pair<std::vector<std::string>, std::string>> writes;  // options, standard input
    std::string fileBytes;
    std::string readBack;
};

void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

class RoundTrip : public Rtqls, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, WriteThenRead)
{
    const RoundTripCase &c = GetParam();
    for (const auto &[options, input] : c.writes) {
        std::vector<std::string> args = {"write"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("f.txt");
        Outcome o = run(args, input);
        ASSERT_EQ(o.exit, 0) << o.err;
        EXPECT_EQ(o.out, "");
    }
    EXPECT_EQ(readFile(dir_ / "f.txt"), c.fileBytes);
    Outcome o = run({"read", "f.txt"});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Subcommands, RoundTrip,
    ::testing::Values(
        RoundTripCase{"TwoLines", {{{}, "AB\nCD\n"}}, "AB\r\nCD\r\n", "AB\nCD\n"},
        RoundTripCase{"LastLineWithoutLf", {{{}, "AB\nCD"}}, "AB\r\nCD\r\n", "AB\nCD\n"},
        RoundTripCase{"TrailingBlanksAndEmptyLines", {{{}, "AB  \t\n\n   \nCD\n"}}, "AB\r\n\r\n\r\nCD\r\n",
                      "AB\n\n\nCD\n"},
        RoundTripCase{"NoInputMakesAnEmptyFile", {{{}, ""}}, "", ""},
        RoundTripCase{"BinaryBytesPassUnchanged", {{{}, "A\x1a\xff\x0c" "B\n"}}, "A\x1a\xff\x0c" "B\r\n",
                      "A\x1a\xff\x0c" "B\n"},
        RoundTripCase{"ExtendAddsAtTheEnd", {{{}, "AB\n"}, {{"--extend"}, "CD\n"}}, "AB\r\nCD\r\n", "AB\nCD\n"},
        RoundTripCase{"OutputEmptiesTheFile", {{{}, "AB\n"}, {{}, "CD\n"}}, "CD\r\n", "CD\n"},
        RoundTripCase{"OptionalExtendCreates", {{{"--extend", "--optional"}, "AB\n"}}, "AB\r\n", "AB\n"},
        RoundTripCase{"AdvanceThreeLines", {{{"--advance", "3"}, "AB\nCD\n"}}, "\n\nAB\r\n\n\nCD\r\n",
                      "\n\nAB\n\n\nCD\n"},
        RoundTripCase{"AdvanceOneLine", {{{"--advance=1"}, "AB\nCD\n"}}, "\r\nAB\r\nCD\r\n", "\nAB\nCD\n"},
        RoundTripCase{"AdvanceZeroLinesOverprints", {{{"--advance", "0"}, "AB\nCD\n"}}, "AB\rCD\r\n", "AB\rCD\n"},
        RoundTripCase{"Page", {{{"--page"}, "AB\nCD\n"}}, "\fAB\r\fCD\r\n", "\fAB\r\fCD\n"},
        RoundTripCase{"ExtendWithPageAfterPlainWrite", {{{}, "AB\n"}, {{"--extend", "--page"}, "CD\n"}},
                      "AB\r\n\fCD\r\n", "AB\n\fCD\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Rtqls, ReadSplitsALineLongerThanTheRecordOrPadsIt)
{
    writeFile(dir_ / "f.txt", "ABCDEFGHIJ\r\nXY\r\n");
    Outcome o = run({"read", "--record-length", "4", "f.txt"});
    EXPECT_EQ(o.exit, 0) << o.err;
    // Each READ takes record length + 1 characters of an over-long line.
    EXPECT_EQ(o.out, "ABCDE\nFGHIJ\n\nXY\n");

    o = run({"read", "--padded", "--record-length=4", "f.txt"});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, "ABCD\nFGHI\n    \nXY  \n");
}

TEST_F(Rtqls, WriteStopsAtALineLongerThanTheRecord)
{
    Outcome o = run({"write", "--record-length", "3", "f.txt"}, "ABC\nABCD\nXY\n");
    EXPECT_EQ(o.exit, 1);
    EXPECT_NE(o.err.find("line 2: WRITE gave status 44"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("4 bytes, the record length is 3"), std::string::npos) << o.err;
    EXPECT_EQ(readFile(dir_ / "f.txt"), "ABC\r\n");
}

// ------------------------------------------------------------------- dump

struct DumpCase {
    const char *name;
    std::string bytes;
    bool hex;
    std::string shown;
};

void PrintTo(const DumpCase &c, std::ostream *os)
{
    *os << c.name;
}

class Dump : public Rtqls, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(Dump, MakesEveryByteVisible)
{
    const DumpCase &c = GetParam();
    writeFile(dir_ / "f.txt", c.bytes);
    Outcome o = c.hex ? run({"dump", "--hex", "f.txt"}) : run({"dump", "f.txt"});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Subcommands, Dump,
    ::testing::Values(
        DumpCase{"LinePerLf", "AB\r\nCD\r\n", false, "AB<CR><LF>\nCD<CR><LF>\n"},
        DumpCase{"PageAndBareLf", "\fX\r\fY\r\n\n", false, "<FF>X<CR><FF>Y<CR><LF>\n<LF>\n"},
        DumpCase{"NulSubAndNoFinalLf", std::string("A\0B\x1a", 4), false, "A<NUL>B<SUB>\n"},
        DumpCase{"OtherBytesInHex", "<\t\xff\x7f\n", false, "<x3C><x09><xFF><x7F><LF>\n"},
        DumpCase{"EmptyFile", "", false, ""},
        DumpCase{"HexColumnsLineUp", "AB\r\nCDE\n", true, "41 42 0D 0A  AB<CR><LF>\n43 44 45 0A  CDE<LF>\n"},
        DumpCase{"HexOfShorterLineIsPadded", "A\nBCD\n", true, "41 0A        A<LF>\n42 43 44 0A  BCD<LF>\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// ----------------------------------------------------------------- errors

struct ErrorCase {
    const char *name;
    std::vector<std::string> args;
    const char *script;  // written to s.rtq when not null
    int exit;
    const char *message;  // on standard error
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class Misuse : public Rtqls, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Misuse, GivesAMessageAndAnExitStatus)
{
    const ErrorCase &c = GetParam();
    if (c.script != nullptr)
        writeFile(dir_ / "s.rtq", c.script);
    Outcome o = run(c.args);
    EXPECT_EQ(o.exit, c.exit) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Misuse,
    ::testing::Values(
        ErrorCase{"NoCommand", {}, nullptr, 2, "no command given"},
        ErrorCase{"UnknownCommand", {"frob"}, nullptr, 2, "unknown command 'frob'"},
        ErrorCase{"MissingScript", {"run", "--dir", ".", "none.rtq"}, nullptr, 2,
                  "cannot read the script 'none.rtq': No such file or directory"},
        ErrorCase{"ScriptIsADirectory", {"run", "--dir", ".", "."}, nullptr, 2, "Is a directory"},
        ErrorCase{"UnknownStatement", {"run", "--dir", ".", "s.rtq"},
                  "SELECT F ASSIGN TO \"a\".\n\nWRTIE F FROM \"x\".\n", 2, "s.rtq:3: unknown statement 'WRTIE'"},
        ErrorCase{"UndeclaredFile", {"run", "--dir", ".", "s.rtq"}, "*> none\nOPEN INPUT G.\n", 2,
                  "s.rtq:2: file G is not declared"},
        ErrorCase{"BadHex", {"run", "--dir", ".", "s.rtq"}, "SELECT F ASSIGN TO \"a\".\nDUMP X\"4G\".\n", 2,
                  "s.rtq:2: hex literal X\"4G\" holds a character that is not a hex digit"},
        ErrorCase{"UnclosedLiteral", {"run", "--dir", ".", "s.rtq"}, "DISPLAY \"abc\n", 2,
                  "s.rtq:1: literal without its closing \""},
        ErrorCase{"BadExpectation", {"run", "--dir", ".", "s.rtq"},
                  "SELECT F ASSIGN TO \"a\".\nOPEN INPUT F. *> expect 5\n", 2,
                  "s.rtq:2: expected a two-digit status after 'expect'"},
        ErrorCase{"TwoStatementsOnALine", {"run", "--dir", ".", "s.rtq"},
                  "SELECT F ASSIGN TO \"a\". CLOSE F.\n", 2, "s.rtq:1: unexpected 'CLOSE' after the period"},
        ErrorCase{"StatusMismatch", {"run", "--dir", ".", "s.rtq"},
                  "SELECT F ASSIGN TO \"a\".\nOPEN INPUT F. *> expect 00\nOPEN OUTPUT F. *> expect 00\n", 1,
                  "s.rtq:2: OPEN INPUT F. gave 35, expected 00"},
        ErrorCase{"RecordMismatch", {"run", "--dir", ".", "s.rtq"},
                  "SELECT F ASSIGN TO \"a\".\nOPEN OUTPUT F.\nWRITE F FROM \"AB\".\nCLOSE F.\n"
                  "OPEN INPUT F.\nREAD F. *> expect 00 \"AC\"\n",
                  1, "s.rtq:6: READ F. delivered \"AB\", expected \"AC\""},
        ErrorCase{"RunUnknownOption", {"run", "--fast", "s.rtq"}, nullptr, 2, "unknown option '--fast'"},
        ErrorCase{"RunMissingDirValue", {"run", "--dir"}, nullptr, 2, "option --dir needs a value"},
        ErrorCase{"WriteUnknownOption", {"write", "-x", "f"}, nullptr, 2, "unknown option '-x'"},
        ErrorCase{"WriteBadRecordLength", {"write", "--record-length", "8x", "f"}, nullptr, 2,
                  "--record-length wants a number from 1 to"},
        ErrorCase{"WriteAdvanceAndPage", {"write", "--advance", "2", "--page", "f"}, nullptr, 2,
                  "--advance and --page exclude each other"},
        ErrorCase{"WriteExtendMissingFile", {"write", "--extend", "absent.txt"}, nullptr, 1,
                  "cannot open 'absent.txt': OPEN EXTEND gave status 35"},
        ErrorCase{"WriteIntoMissingDirectory", {"write", "no/such/f.txt"}, nullptr, 1,
                  "cannot open 'no/such/f.txt': OPEN OUTPUT gave status 30"},
        ErrorCase{"ReadMissingFile", {"read", "absent.txt"}, nullptr, 1,
                  "cannot open 'absent.txt': OPEN INPUT gave status 35 (file not found)"},
        ErrorCase{"ReadMissingOperand", {"read"}, nullptr, 2, "missing FILE"},
        ErrorCase{"ReadTwoOperands", {"read", "a", "b"}, nullptr, 2, "one FILE only"},
        ErrorCase{"DumpMissingFile", {"dump", "absent.txt"}, nullptr, 1,
                  "cannot read 'absent.txt': No such file or directory"},
        ErrorCase{"DumpFlagWithValue", {"dump", "--hex=1", "f"}, nullptr, 2, "option --hex takes no value"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Rtqls, AMismatchIsMarkedAndTheRestStillRuns)
{
    writeFile(dir_ / "s.rtq", "SELECT F ASSIGN TO \"a\".\nOPEN INPUT F. *> expect 00\nOPEN OUTPUT F. *> expect 00\n");
    Outcome o = run({"run", "--dir", ".", "s.rtq"});
    EXPECT_EQ(o.exit, 1);
    EXPECT_NE(o.out.find("OPEN INPUT F.   35  file not found; declarative ran  MISMATCH: expected 00"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("OPEN OUTPUT F.  00\n"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("1 statement did not give the expected outcome"), std::string::npos) << o.err;
}

TEST_F(Rtqls, ABadScriptRunsNothing)
{
    writeFile(dir_ / "s.rtq", "SELECT F ASSIGN TO \"made.txt\".\nOPEN OUTPUT F.\nBOGUS.\nCLOSE F WHATEVER.\n");
    Outcome o = run({"run", "--dir", ".", "s.rtq"});
    EXPECT_EQ(o.exit, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("s.rtq:3:"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("s.rtq:4: unexpected 'WHATEVER'"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "made.txt"));
}

class Help : public Rtqls, public ::testing::WithParamInterface<const char *> {};

TEST_P(Help, ShowsTheUsage)
{
    std::string command = GetParam();
    Outcome o = command.empty() ? run({"--help"}) : run({command, "--help"});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out.rfind(command.empty() ? "usage: rtqls COMMAND" : "usage: rtqls " + command, 0), 0u) << o.out;
    EXPECT_EQ(o.err, "");
}

INSTANTIATE_TEST_SUITE_P(Commands, Help, ::testing::Values("", "run", "write", "read", "dump"),
                         [](const auto &info) {
                             return std::string(*info.param ? info.param : "tool");
                         });

}  // namespace
