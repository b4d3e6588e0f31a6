/*
 * Tests of the rtqls program, started as a process of its own (through the
 * build's emulator when there is one) in a fresh directory per test, with
 * its standard streams on real pipes, files, devices and sockets: the
 * examples must print exactly their .expected files, the subcommands must
 * leave the right bytes on disk and give them back, every misuse and every
 * failing input or output must end with its message and exit status, and
 * no input may make it grow without bound.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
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

using testfiles::readFile;
using testfiles::writeFile;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC defines these macros when building with AddressSanitizer or ThreadSanitizer; the flag
// relaxes memory limits and sets sanitizer options below.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

/* Where the program's standard input comes from. */
enum class In {
    Text,               // a pipe carrying the input, then closed
    Directory,          // the test's directory: every read fails
    DevZero,            // /dev/zero: endless, without a single LF
    ResetAfterInput,    // a socket carrying the input, reset once the target exists
};

/* Where its standard output goes. */
enum class Out {
    File,               // a file the test reads afterwards
    DevFull,            // /dev/full: every write fails with ENOSPC
    ClosedPipe,         // a pipe nobody reads any more
    ClosedPipeIgnored,  // the same, with SIGPIPE ignored by the program
    ReadThenClose,      // a pipe the test reads `drain` bytes of, then closes
};

// All the ways one run can be set up; the defaults are a pipe for input and a file for output,
// with no limits and no guard.
struct Launch {
    std::vector<std::string> args;
    In in = In::Text;
    // The bytes written into a Text pipe or a ResetAfterInput socket after the program starts.
    std::string input;
    Out out = Out::File;
    std::vector<std::string> env;
    rlim_t fileSizeLimit = 0;  // RLIMIT_FSIZE, when not 0
    rlim_t addressSpaceLimit = 0;  // RLIMIT_AS, when not 0
    std::string target;        // for ResetAfterInput: the file whose creation is awaited
    size_t drain = 0;          // for ReadThenClose
    unsigned guardSeconds = 0; // when not 0, SIGALRM ends a program that hangs
};

// exit stays -1 when the child could not be started or waited for.
struct Outcome {
    int exit = -1;
    std::string out;
    std::string err;
    long peakKb = 0;           // the program's peak resident size
};

/* Waits for the child and its resource usage: its exit status, or 128 + the
 * signal that ended it. */
int finishWithUsage(pid_t pid, long &peakKb)
{
    // wait4 gives the child's status together with its resource use; ru_maxrss is the peak
    // resident size, in KiB on Linux. A child ended by SIGPIPE (13) gives 141.
    int status = 0;
    struct rusage usage {};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid)
        return -1;
    peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/* Polls until the file is there; false after half a minute. */
bool awaitFile(const fs::path &path)
{
    // 3000 polls of 10 ms each make the half minute.
    for (int i = 0; i < 3000; ++i) {
        if (fs::exists(path))
            return true;
        usleep(10000);
    }
    return false;
}

class Rtqls : public TempDirTest {
protected:
    /* rtqls with these arguments, in the test's directory, with standard
     * input and output as the launch says. */
    Outcome launch(const Launch &l)
    {
        // Dot-named files in the test's directory; they are removed again before launch returns,
        // so a test's own listing never sees them.
        fs::path outPath = dir_ / ".stdout", errPath = dir_ / ".stderr";
        int in = -1, feed = -1;
        // The child reads from one end; the test writes the input into the other after the start
        // and then closes it, which gives the program end of file.
        if (l.in == In::Text) {
            int fds[2];
            if (pipe(fds) != 0)
                return {};
            in = fds[0];
            feed = fds[1];
        } else if (l.in == In::ResetAfterInput) {
            int fds[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
                return {};
            in = fds[0];
            feed = fds[1];
            // Left unread at the test's end: closing that end then resets
            // the connection instead of ending it.
            if (write(in, "x", 1) != 1)
                return {};
        } else {
            in = open(l.in == In::Directory ? dir_.c_str() : "/dev/zero", O_RDONLY);
        }
        int out = -1, drain = -1;
        if (l.out == Out::File) {
            out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else if (l.out == Out::DevFull) {
            out = open("/dev/full", O_WRONLY);
        } else {
            int fds[2];
            if (pipe(fds) != 0)
                return {};
            // For ClosedPipe the read end is closed at once, so the program's first write meets a
            // pipe with no reader.
            out = fds[1];
            if (l.out == Out::ReadThenClose)
                drain = fds[0];
            else
                close(fds[0]);
        }
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The lambda runs in the child between fork and exec: any failed setup ends it with 126,
        // which no test expects.
        const pid_t pid = testprocess::start(RTQLS_PROGRAM, l.args, in, out, err, [&] {
            if (in < 0 || out < 0 || err < 0 || chdir(dir_.c_str()) != 0)
                _exit(126);
            // Restored to the default because an ignored disposition survives exec; the test
            // runner might otherwise pass SIGPIPE ignored to every run.
            for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGXFSZ})
                signal(sig, SIG_DFL);
            if (l.out == Out::ClosedPipeIgnored)
                signal(SIGPIPE, SIG_IGN);
            if (l.fileSizeLimit != 0) {
                // The limit is meant to fail writes, not to end the program.
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {l.fileSizeLimit, l.fileSizeLimit};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    _exit(126);
            }
            if (l.addressSpaceLimit != 0) {
                struct rlimit limit = {l.addressSpaceLimit, l.addressSpaceLimit};
                if (setrlimit(RLIMIT_AS, &limit) != 0)
                    _exit(126);
            }
            for (const std::string &setting : l.env)
                putenv(const_cast<char *>(setting.c_str()));
            if (l.guardSeconds != 0) {
                signal(SIGALRM, SIG_DFL);
                alarm(l.guardSeconds);  // kept across exec
            }
        });
        // The child has its own copies; the parent's would keep a pipe end alive, so a drained
        // output pipe would not report end of file.
        for (int fd : {in, out, err})
            if (fd >= 0)
                close(fd);
        if (feed >= 0) {
            // write may take less than asked, so the loop resumes at the offset reached; it stops
            // at the first error, such as a program that has already ended.
            for (size_t done = 0; done < l.input.size();) {
                ssize_t put = write(feed, l.input.data() + done, l.input.size() - done);
                if (put <= 0)
                    break;
                done += size_t(put);
            }
            // The test waits until the program has created its target, so the reset falls after
            // the OPEN; closing an end with the "x" still unread then resets the connection for
            // the program's next read.
            if (l.in == In::ResetAfterInput) {
                EXPECT_TRUE(awaitFile(dir_ / l.target)) << "the program never opened " << l.target;
            }
            close(feed);
        }
        // Reads up to drain bytes, for the Memory rows 192 MiB, then closes, so the program's next
        // write finds no reader.
        if (drain >= 0) {
            char buffer[65536];
            for (size_t taken = 0; taken < l.drain;) {
                ssize_t got = read(drain, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                taken += size_t(got);
            }
            close(drain);
        }
        Outcome outcome;
        // Waited for only after input is fed and output drained, so neither side blocks the other.
        outcome.exit = finishWithUsage(pid, outcome.peakKb);
        outcome.out = readFile(outPath, "");
        outcome.err = readFile(errPath);
        fs::remove(outPath);
        fs::remove(errPath);
        return outcome;
    }

    /* rtqls with these arguments, standard input fed through a pipe. */
    Outcome run(const std::vector<std::string> &args, const std::string &input = "",
                const std::vector<std::string> &env = {})
    {
        Launch l;
        l.args = args;
        l.input = input;
        l.env = env;
        return launch(l);
    }

    // Initialised from dir() after the TempDirTest base is constructed, so each test sees its own
    // fresh directory.
    const fs::path dir_ = dir();
};

// ---------------------------------------------------------------- examples

class Example : public Rtqls, public ::testing::WithParamInterface<const char *> {};

TEST_P(Example, PrintsItsExpectedOutput)
{
    // The examples' .rtq scripts and their .expected outputs are read from the source tree.
    fs::path examples = RTQLS_EXAMPLES;
    std::string name = GetParam();
    // --dir points the run at the test's directory, so the files a script writes land there.
    Outcome o = run({"run", "--dir", dir_.string(), (examples / (name + ".rtq")).string()});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, readFile(examples / (name + ".expected")));
}

INSTANTIATE_TEST_SUITE_P(Examples, Example,
                         ::testing::Values("road-of-one-file", "printed-report", "optional-file"),
                         [](const auto &info) {
                             // road-of-one-file: RoadOfOneFile
                             std::string name;
                             bool upper = true;
                             for (const char *c = info.param; *c; ++c) {
                                 if (*c == '-') {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
                                 upper = false;
                             }
                             return name;
                         });

TEST_F(Rtqls, RoadOfOneFileLeavesItsBytesInTheWorkDirectory)
{
    // "work" is not made by the test; the run must leave road.txt under it with CRLF line ends.
    Outcome o = run({"run", "--dir", "work", fs::path(RTQLS_EXAMPLES) / "road-of-one-file.rtq"});
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(readFile(dir_ / "work" / "road.txt"), "AB\r\nCD\r\n");
}

TEST_F(Rtqls, WithoutDirAScriptWritesIntoATemporaryDirectoryItRemoves)
{
    fs::create_directory(dir_ / "tmp");
    fs::path script = dir_ / "s.rtq";
    // The script writes "X", which reaches the file as "X\r\n", the three bytes DUMP must report.
    writeFile(script, "SELECT F ASSIGN TO \"made.txt\".\nOPEN OUTPUT F.\nWRITE F FROM \"X\".\nCLOSE F.\nDUMP F.\n");
    // TMPDIR is pointed into the test's directory so what the run creates and removes there can be
    // checked.
    Outcome o = run({"run", script.string()}, "", {"TMPDIR=" + (dir_ / "tmp").string()});
    ASSERT_EQ(o.exit, 0) << o.err;
    EXPECT_NE(o.out.find("3 bytes"), std::string::npos) << o.out;
    EXPECT_FALSE(fs::exists(dir_ / "made.txt"));
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));

    // With --keep the temporary directory stays, and its path must appear on standard error.
    o = run({"run", "--keep", script.string()}, "", {"TMPDIR=" + (dir_ / "tmp").string()});
    ASSERT_EQ(o.exit, 0) << o.err;
    ASSERT_FALSE(fs::is_empty(dir_ / "tmp"));
    // The only entry in tmp after the kept run.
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
    // --dir "." runs the script against the test's directory, where t.txt is then checked.
    Outcome o = run({"run", "--dir", ".", "s.rtq"});
    EXPECT_EQ(o.exit, 0) << o.err << o.out;
    // The status column moves with the longest statement; compare words.
    std::string out;
    // Each run of spaces becomes one, so "F.   00" and "F. 00" compare alike.
    for (char ch : o.out)
        if (ch != ' ' || out.empty() || out.back() != ' ')
            out += ch;
    size_t at = 0;
    // Each line is searched from the end of the previous match, so the lines must appear in the
    // order given.
    for (const char *line : c.shown) {
        size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << out;
        at = found + std::string_view(line).size();
    }
    EXPECT_EQ(readFile(dir_ / "t.txt"), c.fileBytes);
}

// In the advancing row the file bytes are "\r\nA\rB\r\fC\r\n": the first READ gives the empty
// record before the first CRLF, the second the six bytes A, CR, B, CR, FF, C up to the final CRLF.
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
    // Each entry is one write run: its options, then f.txt, with its text as standard input; later
    // runs write the same file.
    for (const auto &[options, input] : c.writes) {
        std::vector<std::string> args = {"write"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("f.txt");
        Outcome o = run(args, input);
        ASSERT_EQ(o.exit, 0) << o.err;
        EXPECT_EQ(o.out, "");
    }
    // On disk each line ends in CRLF with trailing blanks dropped, while read gives LF line ends
    // back.
    EXPECT_EQ(readFile(dir_ / "f.txt"), c.fileBytes);
    Outcome o = run({"read", "f.txt"});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, c.readBack);
}

// The advance rows show where line feeds land: advance 3 writes two LFs before each record,
// advance 0 a bare CR that overprints, and page an FF before each record.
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
    // A ten-byte line and a two-byte one, read back with a record length of 4.
    writeFile(dir_ / "f.txt", "ABCDEFGHIJ\r\nXY\r\n");
    Outcome o = run({"read", "--record-length", "4", "f.txt"});
    EXPECT_EQ(o.exit, 0) << o.err;
    // Each READ takes record length + 1 characters of an over-long line.
    EXPECT_EQ(o.out, "ABCDE\nFGHIJ\n\nXY\n");

    o = run({"read", "--padded", "--record-length=4", "f.txt"});
    EXPECT_EQ(o.exit, 0) << o.err;
    // With --padded each record shows exactly 4 columns: the fifth byte of ABCDE and FGHIJ is cut,
    // the empty record becomes four spaces, and XY gets two.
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
    // The bytes are written exactly, with no line-end conversion, and dump must show each of them.
    writeFile(dir_ / "f.txt", c.bytes);
    Outcome o = c.hex ? run({"dump", "--hex", "f.txt"}) : run({"dump", "f.txt"});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(o.out, c.shown);
}

// In --hex each line's hex column is padded to the widest line: "41 0A" takes 5 characters and 8
// spaces of padding, the 11 of "42 43 44 0A" plus its two-space gap, so the text columns start at
// the same place.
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
    // Only the script rows write s.rtq; the others test argument handling alone.
    if (c.script != nullptr)
        writeFile(dir_ / "s.rtq", c.script);
    Outcome o = run(c.args);
    EXPECT_EQ(o.exit, c.exit) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
}

// Exit 2 marks a usage or script error, caught before anything runs; 1 marks a failure while
// running, such as a file status of 35 or 30 named in the message.
INSTANTIATE_TEST_SUITE_P(
    Errors, Misuse,
    ::testing::Values(
        ErrorCase{"NoCommand", {}, nullptr, 2, "no command given"},
        ErrorCase{"UnknownCommand", {"frob"}, nullptr, 2, "unknown command 'frob'"},
        ErrorCase{"MissingScript", {"run", "--dir", ".", "none.rtq"}, nullptr, 1,
                  "cannot read the script 'none.rtq': No such file or directory"},
        ErrorCase{"ScriptIsADirectory", {"run", "--dir", ".", "."}, nullptr, 1, "Is a directory"},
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
    // The first OPEN fails on the missing file "a" with 35 while the script expects 00.
    writeFile(dir_ / "s.rtq", "SELECT F ASSIGN TO \"a\".\nOPEN INPUT F. *> expect 00\nOPEN OUTPUT F. *> expect 00\n");
    Outcome o = run({"run", "--dir", ".", "s.rtq"});
    // The mismatch is marked in the output and counted on standard error, yet OPEN OUTPUT still
    // runs and gives 00; the run as a whole exits 1.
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
    // Nothing was run, so the file the script would have opened is not there.
    EXPECT_FALSE(fs::exists(dir_ / "made.txt"));
}

class Help : public Rtqls, public ::testing::WithParamInterface<const char *> {};

TEST_P(Help, ShowsTheUsage)
{
    std::string command = GetParam();
    // An empty parameter stands for help without a command.
    Outcome o = command.empty() ? run({"--help"}) : run({command, "--help"});
    EXPECT_EQ(o.exit, 0) << o.err;
    // rfind at position 0 matches only at the start, so this checks that the output begins with
    // the usage line.
    EXPECT_EQ(o.out.rfind(command.empty() ? "usage: rtqls COMMAND" : "usage: rtqls " + command, 0), 0u) << o.out;
    EXPECT_EQ(o.err, "");
}

INSTANTIATE_TEST_SUITE_P(Commands, Help, ::testing::Values("", "run", "write", "read", "dump"),
                         [](const auto &info) {
                             // The empty parameter is named "tool"; the first letter is
                             // capitalised, so "run" becomes "Run".
                             std::string name = *info.param ? info.param : "tool";
                             name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
                             return name;
                         });

// ------------------------------------------- failing inputs and outputs

/* The plain encoding of lines written one WRITE each: "LINE00001\r\n" ... */
std::string numberedLines(int count, const char *end)
{
    // Each line is "LINE" and five digits, nine characters, then end; with "\r\n" that is 11 bytes
    // a line, so 1000 lines take 11000 bytes. The buffer of 16 fits those nine characters and the
    // terminator.
    std::string text;
    char line[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, "LINE%05d", i);
        text += line;
        text += end;
    }
    return text;
}

// A row of the Truth table, set up with designated initialisers; whatever a row leaves out keeps
// the default here, such as an absent target and exit 0.
struct TruthCase {
    const char *name = "";
    std::vector<std::string> args{};
    std::string script{};               // s.rtq, when not empty
    In in = In::Text;
    std::string input{};
    Out out = Out::File;
    // null means the test does not create the target before the run.
    const char *before = nullptr;       // the target's bytes before; null: absent
    int exit = 0;
    // Checked in order; an empty list requires standard error to stay empty.
    std::vector<const char *> messages{}; // each on standard error, in order; none: it stays empty
    std::string after = "<absent>";     // the target's bytes afterwards
    const char *shown = "";             // on standard output
    const char *target = "t.txt";
    rlim_t fileSizeLimit = 0;
    bool fifo = false;                  // the target is a FIFO nobody writes
};

void PrintTo(const TruthCase &c, std::ostream *os)
{
    *os << c.name;
}

class Truth : public Rtqls, public ::testing::WithParamInterface<TruthCase> {};

TEST_P(Truth, ExitStatusMessageAndTarget)
{
    const TruthCase &c = GetParam();
    if (!c.script.empty())
        writeFile(dir_ / "s.rtq", c.script);
    if (c.before != nullptr)
        writeFile(dir_ / c.target, c.before);
    // A FIFO the test never writes; any open of it for reading would wait.
    if (c.fifo) {
        ASSERT_EQ(mkfifo((dir_ / c.target).c_str(), 0600), 0);
    }
    Launch l;
    // An open of the FIFO would wait for a writer that never comes.
    l.guardSeconds = c.fifo ? 300 : 0;
    l.args = c.args;
    l.in = c.in;
    l.input = c.input;
    l.out = c.out;
    l.fileSizeLimit = c.fileSizeLimit;
    l.target = c.target;
    Outcome o = launch(l);
    EXPECT_EQ(o.exit, c.exit) << o.err;
    if (c.messages.empty()) {
        EXPECT_EQ(o.err, "");
    }
    size_t at = 0;
    for (const char *message : c.messages) {
        // Each message is searched from the end of the one before; when one is missing the
        // position stays, so the later messages are still looked for.
        size_t found = o.err.find(message, at);
        EXPECT_NE(found, std::string::npos) << "missing, in order: " << message << "\n" << o.err;
        at = found == std::string::npos ? at : found + std::string_view(message).size();
    }
    // With the default "", find returns 0, so rows that show nothing pass this check.
    EXPECT_NE(o.out.find(c.shown), std::string::npos) << o.out;
    // Reading a FIFO would wait for a writer, so only its kind is checked.
    if (c.fifo) {
        EXPECT_TRUE(fs::is_fifo(dir_ / c.target));
    } else {
        EXPECT_EQ(readFile(dir_ / c.target), c.after);
    }
}

const std::vector<std::string> runScript = {"run", "--dir", ".", "s.rtq"};
const char *const writeAB = "SELECT F ASSIGN TO \"t.txt\".\nOPEN OUTPUT F.\nWRITE F FROM \"AB\".\nCLOSE F.\n";

INSTANTIATE_TEST_SUITE_P(
    Tool, Truth,
    ::testing::Values(
        // Standard input that fails: before the OPEN, or part of the way.
        TruthCase{.name = "WriteFromADirectoryLeavesTheTargetAsItWas",
                  .args = {"write", "t.txt"}, .in = In::Directory, .before = "OLD\r\n", .exit = 1,
                  .messages = {"cannot read standard input: Is a directory; 't.txt' not opened, left as it was"},
                  .after = "OLD\r\n"},
        TruthCase{.name = "WriteFromAResetSocketStopsAtTheLineItCouldNotRead",
                  .args = {"write", "t.txt"}, .in = In::ResetAfterInput, .input = "AB\n", .before = nullptr,
                  .exit = 1, .messages = {"line 2: cannot read standard input: Connection reset by peer"},
                  .after = "AB\r\n"},
        TruthCase{.name = "WriteRefusesALineAsSoonAsItIsLonger",
                  .args = {"write", "--record-length", "5", "t.txt"}, .in = In::DevZero, .exit = 1,
                  .messages = {"line 1: WRITE gave status 44 (record length out of range): the line has at least "},
                  .after = ""},
        TruthCase{.name = "WriteToAFullDiskSaysWhatReachedIt",
                  .args = {"write", "t.txt"}, .input = numberedLines(2000, "\n"), .exit = 1,
                  .messages = {"WRITE gave status 30 (permanent error); nothing more written",
                               "'t.txt' holds 11005 bytes in 1000 whole lines; the lines still buffered when the "
                               "disk refused did not reach it"},
                  .after = numberedLines(2000, "\r\n").substr(0, 11005), .fileSizeLimit = 11005},
        // Standard output that fails.
        TruthCase{.name = "DumpToAFullDevice", .args = {"dump", "t.txt"}, .out = Out::DevFull, .before = "AB\r\n",
                  .exit = 1, .messages = {"rtqls dump: standard output: No space left on device"},
                  .after = "AB\r\n"},
        TruthCase{.name = "ReadToAFullDevice", .args = {"read", "t.txt"}, .out = Out::DevFull, .before = "AB\r\n",
                  .exit = 1, .messages = {"rtqls read: standard output: No space left on device"},
                  .after = "AB\r\n"},
        TruthCase{.name = "RunToAFullDevice", .args = runScript, .script = writeAB, .out = Out::DevFull,
                  .exit = 1, .messages = {"rtqls run: standard output: No space left on device"},
                  .after = "AB\r\n"},
        TruthCase{.name = "HelpToAFullDevice", .args = {"--help"}, .out = Out::DevFull, .exit = 1,
                  .messages = {"rtqls --help: standard output: No space left on device"}},
        TruthCase{.name = "CommandHelpToAFullDevice", .args = {"dump", "--help"}, .out = Out::DevFull, .exit = 1,
                  .messages = {"rtqls dump: standard output: No space left on device"}},
        // A FIFO is refused before it is opened, so nothing waits for a writer.
        TruthCase{.name = "DumpOfAFifoDoesNotWait", .args = {"dump", "t.txt"}, .exit = 1,
                  .messages = {"rtqls dump: cannot read 't.txt': it is a FIFO; dump shows files and devices, it "
                               "does not wait for a writer"},
                  .fifo = true},
        TruthCase{.name = "ScriptDumpOfAFifoDoesNotWait", .args = runScript, .script = "DUMP \"t.txt  \".\n",
                  .exit = 0, .shown = "DUMP \"t.txt  \".  a FIFO, not a regular file\n", .fifo = true},
        TruthCase{.name = "DumpToAClosedPipeEndsQuietly", .args = {"dump", "t.txt"}, .out = Out::ClosedPipe,
                  .before = "AB\r\n", .exit = 128 + SIGPIPE, .after = "AB\r\n"},
        TruthCase{.name = "DumpToAClosedPipeIgnoringSigpipeEndsQuietly", .args = {"dump", "t.txt"},
                  .out = Out::ClosedPipeIgnored, .before = "AB\r\n", .exit = 1, .after = "AB\r\n"},
        TruthCase{.name = "ReadToAClosedPipeEndsQuietly", .args = {"read", "t.txt"}, .out = Out::ClosedPipe,
                  .before = "AB\r\n", .exit = 128 + SIGPIPE, .after = "AB\r\n"},
        TruthCase{.name = "RunToAClosedPipeEndsQuietly", .args = runScript, .script = writeAB,
                  .out = Out::ClosedPipe, .exit = 128 + SIGPIPE, .after = "AB\r\n"},
        // The exit status of run.
        TruthCase{.name = "RunWithAFailureAndNoExpectation", .args = runScript,
                  .script = "SELECT F ASSIGN TO \"t.txt\".\nOPEN INPUT F.\n", .exit = 1,
                  .messages = {"s.rtq:2: OPEN INPUT F. gave status 35 (file not found), with no expectation",
                               "s.rtq: 1 statement with no expectation failed"}},
        TruthCase{.name = "RunWithTheFailureExpected", .args = runScript,
                  .script = "SELECT F ASSIGN TO \"t.txt\".\nOPEN INPUT F. *> expect 35\n", .exit = 0},
        TruthCase{.name = "RunWithAtEndAndNoExpectation", .args = runScript,
                  .script = "SELECT F ASSIGN TO \"t.txt\".\nOPEN INPUT F.\nREAD F.\nCLOSE F.\n",
                  .before = "", .exit = 0, .after = "", .shown = "10  at end"},
        TruthCase{.name = "RunWithARefusedRecordAndNoExpectation", .args = runScript,
                  .script = "SELECT F ASSIGN TO \"t.txt\" RECORD 1.\nOPEN OUTPUT F.\nWRITE F FROM \"AB\".\n"
                            "CLOSE F.\n",
                  .exit = 1, .messages = {"s.rtq:3: WRITE F FROM \"AB\". gave status 44"}, .after = ""},
        // Script errors are never skipped.
        TruthCase{.name = "ExpectationWithoutItsClosingQuote", .args = runScript,
                  .script = "SELECT F ASSIGN TO \"t.txt\".\nOPEN INPUT F.\nREAD F. *> expect 00 \"AB\n",
                  .before = "XY\r\n", .exit = 2,
                  .messages = {"s.rtq:3: in the expectation: literal without its closing \"", "nothing run"},
                  .after = "XY\r\n"},
        TruthCase{.name = "ExpectationWithAComment", .args = runScript,
                  .script = "SELECT F ASSIGN TO \"t.txt\".\nOPEN INPUT F. *> expect 00 *> 35\n", .exit = 2,
                  .messages = {"s.rtq:2: a comment inside the expectation"}},
        TruthCase{.name = "NulByteInALiteral", .args = runScript,
                  .script = std::string("SELECT F ASSIGN TO \"n\0ul.txt\".\nOPEN OUTPUT F.\nCLOSE F.\n", 48),
                  .exit = 2, .messages = {"s.rtq:1: a NUL byte in a literal"}, .target = "n"},
        TruthCase{.name = "NulByteInAHexName", .args = runScript,
                  .script = "SELECT F ASSIGN TO X\"6E00\".\nOPEN OUTPUT F.\nCLOSE F.\n", .exit = 2,
                  .messages = {"s.rtq:1: the external file name holds a NUL byte"}, .target = "n"},
        TruthCase{.name = "NulByteOutsideALiteral", .args = runScript,
                  .script = std::string("DISPLAY \"A\" \0.\n", 15), .exit = 2,
                  .messages = {"s.rtq:1: unexpected character '<NUL>'"}},
        TruthCase{.name = "ByteOrderMarkAccepted", .args = runScript,
                  .script = std::string("\xEF\xBB\xBF") + writeAB, .exit = 0, .after = "AB\r\n"},
        TruthCase{.name = "RecordLengthWithLeadingZeros", .args = runScript,
                  .script = "SELECT F ASSIGN TO \"t.txt\" RECORD 0000000000000000000005.\nOPEN OUTPUT F.\n"
                            "WRITE F FROM \"ABCDEF\". *> expect 44\nWRITE F FROM \"ABCDE\" AFTER 00000000000001 LINE."
                            " *> expect 00\nCLOSE F.\n",
                  .exit = 0, .after = "\r\nABCDE\r\n"},
        // DUMP names files as the handler does, and shows files only.
        TruthCase{.name = "DumpOfANameWithTrailingSpaces", .args = runScript,
                  .script = "SELECT F ASSIGN TO \"t.txt \t\".\nOPEN OUTPUT F.\nWRITE F FROM \"AB\".\nCLOSE F.\n"
                            "DUMP F.\nDUMP \"t.txt  \".\n",
                  .exit = 0, .after = "AB\r\n",
                  .shown = "DUMP F.             4 bytes\n    41 42 0D 0A  AB<CR><LF>\n"
                           "DUMP \"t.txt  \".     4 bytes\n"},
        TruthCase{.name = "DumpCommandOfANameWithTrailingSpaces", .args = {"dump", "t.txt  "},
                  .before = "AB\r\n", .exit = 0, .after = "AB\r\n", .shown = "AB<CR><LF>\n"},
        TruthCase{.name = "DumpOfADirectory", .args = runScript, .script = "DUMP \".\".\nDUMP \"/dev/null\".\n",
                  .exit = 0, .shown = "DUMP \".\".          a directory, not a file\n"
                                      "DUMP \"/dev/null\".  not a regular file\n"},
        TruthCase{.name = "DumpOfARefusedName", .args = runScript, .script = "DUMP \",t.txt\".\n",
                  .before = "AB\r\n", .exit = 0, .after = "AB\r\n",
                  .shown = "no such file (the handler opens no name that is empty or begins with a comma)"},
        TruthCase{.name = "DumpCommandOfADirectory", .args = {"dump", "."}, .exit = 1,
                  .messages = {"rtqls dump: cannot read '.': Is a directory"}},
        TruthCase{.name = "DumpCommandOfARefusedName", .args = {"dump", ",t.txt"}, .before = "AB\r\n", .exit = 1,
                  .messages = {"cannot read ',t.txt': the handler opens no name that is empty or begins with a comma"},
                  .after = "AB\r\n", .target = ",t.txt"},
        // One ADVANCING limit: the host's 32-bit field.
        TruthCase{.name = "WriteAdvanceBeyondTheLimit", .args = {"write", "--advance", "4294967296", "t.txt"},
                  .input = "AB\n", .exit = 2, .messages = {"--advance wants a number from 0 to 4294967295"}},
        TruthCase{.name = "ScriptAdvanceBeyondTheLimit", .args = runScript,
                  .script = "SELECT F ASSIGN TO \"t.txt\".\nOPEN OUTPUT F.\nWRITE F FROM \"A\" AFTER 4294967296.\n",
                  .exit = 2,
                  .messages = {"s.rtq:3: the number of lines after ADVANCING 4294967296 is larger than 4294967295"}},
        TruthCase{.name = "WriteAdvanceOfMoreThanAMillionLines",
                  .args = {"write", "--advance", "1000001", "t.txt"}, .input = "AB\n", .exit = 0,
                  .after = std::string(1000000, '\n') + "AB\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------- bounded memory

struct MemoryCase {
    const char *name;
    std::vector<std::string> args;
    Out out;
    size_t drain;        // bytes of output read before the pipe is closed
    int exit;
    const char *message; // on standard error
};

void PrintTo(const MemoryCase &c, std::ostream *os)
{
    *os << c.name;
}

class Memory : public Rtqls, public ::testing::WithParamInterface<MemoryCase> {};

/* An endless input, stopped by the program itself or by the reader of its
 * output going away: its peak resident size may exceed that of a dump of a
 * four-byte file by a fixed amount only, far less than the input it read. */
TEST_P(Memory, EndlessInputKeepsThePeakResidentSizeBounded)
{
    const MemoryCase &c = GetParam();
    // 16 MiB above the peak of the four-byte dump is all a run over endless input may use.
    constexpr long allowanceKb = 16 * 1024;
    std::vector<std::string> env;
    // A sanitizer holds freed memory in quarantine; limiting that keeps the comparison about the
    // program's own use.
    if (sanitized) {
        // Freed memory held back by the sanitizer is not the program's.
        env = {"ASAN_OPTIONS=quarantine_size_mb=1:hard_rss_limit_mb=1024",
               "TSAN_OPTIONS=hard_rss_limit_mb=1024"};
    }
    writeFile(dir_ / "t.txt", "AB\r\n");
    Launch base;
    base.args = {"dump", "--hex", "t.txt"};
    base.env = env;
    // The baseline: the same build, sanitizer settings and environment, dumping a four-byte file.
    Outcome small = launch(base);
    ASSERT_EQ(small.exit, 0) << small.err;

    Launch l;
    l.args = c.args;
    l.in = In::DevZero;
    l.out = c.out;
    l.drain = c.drain;
    l.env = env;
    // Should the program grow after all, it is stopped long before it could
    // take the machine's memory (under the emulator the guest's 4 GiB do).
    if (testprocess::emulatorWords().empty() && !sanitized)
        l.addressSpaceLimit = rlim_t(1) << 30;
    Outcome o = launch(l);
    EXPECT_EQ(o.exit, c.exit) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    // A program that kept what it read of the 192 MiB drained in the dump rows would exceed this
    // bound many times over.
    EXPECT_LT(o.peakKb, small.peakKb + allowanceKb) << "a dump of 4 bytes peaked at " << small.peakKb << " KiB";
}

// The dump rows have their output read for 192 MiB and then cut off, so they end by SIGPIPE with
// nothing on standard error; write from /dev/zero ends by its own refusal of the first, endless
// line.
INSTANTIATE_TEST_SUITE_P(
    Tool, Memory,
    ::testing::Values(
        MemoryCase{"WriteFromDevZero", {"write", "t.txt"}, Out::File, 0, 1,
                   "line 1: WRITE gave status 44 (record length out of range): the line has at least"},
        MemoryCase{"DumpOfDevZero", {"dump", "/dev/zero"}, Out::ReadThenClose, size_t(192) << 20, 128 + SIGPIPE, ""},
        MemoryCase{"DumpWithHexOfDevZero", {"dump", "--hex", "/dev/zero"}, Out::ReadThenClose, size_t(192) << 20,
                   128 + SIGPIPE, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------- a run ended by a signal

struct EndingCase {
    const char *name;
    int signal;
};

void PrintTo(const EndingCase &c, std::ostream *os)
{
    *os << c.name;
}

class EndedRun : public Rtqls, public ::testing::WithParamInterface<EndingCase> {};

/* The run writes a file into its temporary directory, then waits in a READ
 * of a FIFO until the signal ends it. */
TEST_P(EndedRun, RemovesItsTemporaryDirectory)
{
    const EndingCase &c = GetParam();
    fs::create_directory(dir_ / "tmp");
    fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The run first writes made.txt into its temporary directory, then opens the FIFO for reading,
    // which waits for a writer; once the test opens one, the READ waits for data that never comes.
    writeFile(dir_ / "s.rtq", "SELECT G ASSIGN TO \"made.txt\".\nOPEN OUTPUT G.\nWRITE G FROM \"X\".\nCLOSE G.\n"
                              "SELECT F ASSIGN TO \"" + fifo.string() + "\".\nOPEN INPUT F.\nREAD F.\n");
    fs::path errPath = dir_ / "err";
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard input and output both go to /dev/null; only standard error is kept.
    int null = open("/dev/null", O_RDWR);
    std::string tmpdir = "TMPDIR=" + (dir_ / "tmp").string();
    // Without --dir the run makes its directory under TMPDIR, here the test's own tmp.
    pid_t pid = testprocess::start(RTQLS_PROGRAM, {"run", (dir_ / "s.rtq").string()}, null, null, err, [&] {
        for (int sig : {SIGINT, SIGTERM, SIGPIPE})
            signal(sig, SIG_DFL);
        // putenv keeps the pointer, and tmpdir lives until exec in the child's copy of the
        // parent's memory.
        putenv(tmpdir.data());
    });
    close(err);
    close(null);
    ASSERT_GT(pid, 0);
    // The FIFO opens for writing once the run has it open for reading.
    int writer = -1;
    for (int i = 0; i < 3000 && writer < 0; ++i) {
        // A non-blocking open for writing of a FIFO fails until some process has it open for
        // reading, so success means the run has reached its OPEN; polled for up to 30 seconds.
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            usleep(10000);
    }
    EXPECT_GE(writer, 0) << "the run never opened the FIFO";
    std::vector<fs::path> made;
    for (const auto &entry : fs::directory_iterator(dir_ / "tmp"))
        made.push_back(entry.path());
    // Exactly one temporary directory, holding the made.txt the script wrote.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(readFile(made[0] / "made.txt"), "X\r\n");

    kill(pid, c.signal);
    // The run must be ended by the signal itself, status 128 plus its number, and still leave tmp
    // empty with nothing on standard error.
    EXPECT_EQ(testprocess::finish(pid), 128 + c.signal);
    if (writer >= 0)
        close(writer);
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << made[0];
    EXPECT_EQ(readFile(errPath), "");
}

INSTANTIATE_TEST_SUITE_P(Tool, EndedRun,
                         ::testing::Values(EndingCase{"Sigint", SIGINT}, EndingCase{"Sigterm", SIGTERM},
                                           EndingCase{"Sigpipe", SIGPIPE}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Rtqls, ARunEndedByAClosedPipeRemovesItsTemporaryDirectory)
{
    fs::create_directory(dir_ / "tmp");
    writeFile(dir_ / "s.rtq", writeAB);
    Launch l;
    // No --dir, so the script writes into a temporary directory under TMPDIR; its output goes to a
    // pipe with no reader.
    l.args = {"run", "s.rtq"};
    l.out = Out::ClosedPipe;
    l.env = {"TMPDIR=" + (dir_ / "tmp").string()};
    Outcome o = launch(l);
    // Ended by SIGPIPE, the run must still have removed its temporary directory and printed
    // nothing to standard error.
    EXPECT_EQ(o.exit, 128 + SIGPIPE) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

}  // namespace
