/*
 * What rtqls does with a name is decided by what the name turns out to be
 * once opened, never by its spelling: convert replaces only a regular file
 * (through links, keeping its mode and owner) and leaves a directory, a
 * device, a FIFO or a socket as it was; no command waits on a FIFO, not
 * even one swapped in under a name while it is being looked at; and every
 * command ends by the same exit rule. Run as a normal user (a root test
 * drops to an unprivileged one for those rows) and, as root, on a device
 * node the test makes itself.
 */
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtqls_process.h"

namespace {

namespace fs = std::filesystem;
using testfiles::readFile;
using testfiles::writeFile;

// The unprivileged user a root test runs the program as.
constexpr uid_t nobody = 65534;
// Long enough for a sanitized build; a program that hangs is ended by it.
constexpr unsigned guard = 60;

/* What a name in the test's directory is made as. */
enum class Made { Absent, Regular, Fifo, Socket, Directory, Device, LinkToRegular, LinkToFifo, LinkToNothing };

// Creates the name as the given kind and returns whether the last system call succeeded, so a test
// can ASSERT on it before rtqls runs; Absent makes nothing and always succeeds. The .real variants
// put the target beside the name, and entryOf on "out.txt.real" later reads that target's mode.
bool make(const std::string &path, Made made)
{
    switch (made) {
    case Made::Absent: return true;
    // Mode 0640 is set explicitly so the mode the test later expects does not depend on the test's
    // own umask.
    case Made::Regular: writeFile(path, "OLD\r\n"); return chmod(path.c_str(), 0640) == 0;
    case Made::Fifo: return mkfifo(path.c_str(), 0666) == 0;
    case Made::Directory: return mkdir(path.c_str(), 0777) == 0;
    // A character device node; mknod of one is refused to a normal user, which is why that case is
    // marked rootOnly.
    case Made::Device: return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Made::LinkToRegular:
        writeFile(path + ".real", "OLD\r\n");
        // The link holds only the file name plus ".real", a relative target, so "DIR/out.txt"
        // resolves to "DIR/out.txt.real" wherever the test's directory is. The target gets 0604,
        // unlike the 0640 a new file gets under the umask 027, so a kept mode can be told apart
        // from a fresh one.
        return chmod((path + ".real").c_str(), 0604) == 0 && symlink(fs::path(path).filename().string().append(".real").c_str(), path.c_str()) == 0;
    case Made::LinkToFifo:
        return mkfifo((path + ".real").c_str(), 0666) == 0 &&
               symlink(fs::path(path).filename().string().append(".real").c_str(), path.c_str()) == 0;
    // The link points to a name that is never created, so following it finds no file.
    case Made::LinkToNothing: return symlink("nothing-here", path.c_str()) == 0;
    // Binding a Unix socket creates the socket file under that name; after close the name stays, a
    // socket nobody listens on.
    case Made::Socket: {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // sun_path must hold the name and its terminating NUL, hence >= rather than >; the
        // zero-initialised address supplies that NUL, since copy writes none.
        if (fd < 0 || path.size() >= sizeof address.sun_path)
            return false;
        path.copy(address.sun_path, path.size());
        bool made = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        close(fd);
        return made;
    }
    }
    // Reached only for a value outside the enumeration.
    return false;
}

/* The kind of the entry itself (links not followed), its mode bits and owner. */
struct Entry {
    mode_t type = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// Uses lstat, so a link reports itself rather than its target. A missing name yields an Entry of
// all zeros, whose type 0 matches no S_IF kind; the mode keeps the setuid, setgid and sticky bits
// along with the permissions.
Entry entryOf(const std::string &path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return {};
    return {mode_t(st.st_mode & S_IFMT), mode_t(st.st_mode & 07777), st.st_uid, st.st_gid};
}

class Judged : public RtqlsProcess {
protected:
    /* Settings for a run as a normal user: as root, the directory and what
     * is in it are handed to the unprivileged user first. */
    Settings asAUser()
    {
        Settings s;
        s.guardSeconds = guard;
        // As root the program runs as nobody, which could not create a temporary or rename in a
        // root-owned directory; so the directory and each entry made so far are handed over.
        // lchown changes a link itself, and its .real target is a separate entry the loop also
        // reaches.
        if (geteuid() == 0) {
            s.user = nobody;
            chown(dir().c_str(), nobody, nobody);
            // The iterator does not descend, so a directory made as out.txt is handed over but not
            // whatever it contains.
            for (const auto &entry : fs::directory_iterator(dir()))
                lchown(entry.path().c_str(), nobody, nobody);
        }
        return s;
    }
};

// ------------------------------------------------------------- convert OUT

struct OutCase {
    const char *name;
    Made made;
    int exit;
    const char *message;  // on standard error; empty: none
    // Set for the device case: a normal user cannot create the node, so the row is skipped instead
    // of failing.
    bool rootOnly = false;
};

// GoogleTest calls this to print a failing parameter by its row name instead of its raw bytes.
void PrintTo(const OutCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConvertOut : public Judged, public ::testing::WithParamInterface<OutCase> {};

TEST_P(ConvertOut, ReplacesOnlyARegularFileAndLeavesTheRestAsItWas)
{
    const OutCase &c = GetParam();
    if (c.rootOnly && geteuid() != 0)
        GTEST_SKIP() << "only root can make a device node";
    // Trailing blanks and LF endings in the input; a successful convert must leave "AB\r\nCD\r\n"
    // in OUT.
    writeFile(path("in.txt"), "AB  \nCD\n");
    ASSERT_TRUE(make(path("out.txt"), c.made)) << c.name;
    Settings s = asAUser();
    // A new OUT should get 0640, the 0666 bits with 027 cleared, which is what the Absent row
    // expects.
    s.umask = 027;
    const Entry before = entryOf(path("out.txt"));
    // Zero-filled unless the row made a .real target; only the LinkToRegular row reads it.
    const Entry realBefore = entryOf(path("out.txt.real"));
    // The names before the run; after it they must match exactly, so a temporary left beside OUT
    // shows up as an extra name.
    std::vector<std::string> listed = entries();
    Outcome o = rtqls({"convert", "in.txt", "out.txt"}, s);
    EXPECT_EQ(o.exit, c.exit) << o.err;
    if (*c.message) {
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
    // Nothing left beside it; a new OUT is the one new name.
    if (c.made == Made::Absent)
        listed.push_back("out.txt");
    // entries() returns sorted names, and push_back may have broken that order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(entries(), listed);
    const Entry after = entryOf(path("out.txt"));
    // lstat-based, so a link must still be a link and a refused directory or FIFO must keep its
    // kind; only an absent name may become a regular file.
    EXPECT_EQ(after.type, c.made == Made::Absent ? S_IFREG : before.type) << "what OUT is changed";
    // A refused OUT must keep its mode too; the remaining checks apply only to a successful
    // replacement.
    if (c.exit != 0) {
        EXPECT_EQ(after.mode, before.mode);
        return;
    }
    // Through a link the new bytes go into the link's target, out.txt.real, while the link itself
    // stays.
    const std::string replaced = c.made == Made::LinkToRegular ? path("out.txt.real") : path("out.txt");
    EXPECT_EQ(readFile(replaced), "AB\r\nCD\r\n");
    // The mode to expect: 0640 for a new file from the umask, the file's own 0640 for a regular
    // one, and the target's 0604 for a link.
    const mode_t kept = c.made == Made::Absent ? 0640 : c.made == Made::Regular ? before.mode : realBefore.mode;
    EXPECT_EQ(entryOf(replaced).mode, kept) << std::oct << "mode " << entryOf(replaced).mode << ", not " << kept;
}

// The lambda names each test after its row, so a failure reads as ConvertOut/Kinds/Fifo and so on.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConvertOut,
    ::testing::Values(
        OutCase{"AbsentIsMadeWithTheUmasksMode", Made::Absent, 0, ""},
        OutCase{"RegularKeepsItsMode", Made::Regular, 0, ""},
        OutCase{"LinkIsKeptAndItsFileReplaced", Made::LinkToRegular, 0, ""},
        OutCase{"Fifo", Made::Fifo, 1, "'out.txt' is a FIFO; convert replaces only a regular file"},
        OutCase{"Socket", Made::Socket, 1, "'out.txt' is a socket"},
        OutCase{"Directory", Made::Directory, 1, "'out.txt' is a directory"},
        OutCase{"LinkToAFifo", Made::LinkToFifo, 1, "'out.txt' is a FIFO"},
        OutCase{"LinkToNothing", Made::LinkToNothing, 1, "'out.txt' is a symbolic link to no file"},
        OutCase{"DeviceOfItsOwn", Made::Device, 1, "'out.txt' is a device", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Runs as root without asAUser; arbitrary owner and group ids and a setgid mode 02604 are set, and
// all three must still be there after the file's contents are replaced.
TEST_F(Judged, ConvertAsRootKeepsTheOwnerOfTheFileItReplaces)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    writeFile(path("in.txt"), "AB\n");
    writeFile(path("out.txt"), "OLD\r\n");
    ASSERT_EQ(chown(path("out.txt").c_str(), 1234, 4321), 0);
    ASSERT_EQ(chmod(path("out.txt").c_str(), 02604), 0);
    Outcome o = rtqls({"convert", "in.txt", "out.txt"});
    ASSERT_EQ(o.exit, 0) << o.err;
    const Entry after = entryOf(path("out.txt"));
    EXPECT_EQ(after.owner, 1234u);
    EXPECT_EQ(after.group, 4321u);
    EXPECT_EQ(after.mode, mode_t(02604)) << std::oct << after.mode;
    EXPECT_EQ(readFile(path("out.txt")), "AB\r\n");
}

// ----------------------------------------------- no command waits for a peer

struct RefusedCase {
    const char *name;
    std::vector<std::string> args;
    Made made;  // what t.txt is
    const char *message;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class NoWait : public Judged, public ::testing::WithParamInterface<RefusedCase> {};

// No asAUser here, so this also runs as root; a command that waited would be ended by the guard's
// SIGALRM with status 128 plus the signal, which fails the check for 1.
TEST_P(NoWait, RefusesWithAMessageInsteadOfWaiting)
{
    const RefusedCase &c = GetParam();
    writeFile(path("in.txt"), "AB\n");
    ASSERT_TRUE(make(path("t.txt"), c.made));
    Settings s;
    s.guardSeconds = guard;
    Outcome o = rtqls(c.args, s);
    EXPECT_EQ(o.exit, 1) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    // The refused name must still be a FIFO or socket, untouched by the attempt.
    EXPECT_EQ(entryOf(path("t.txt")).type, c.made == Made::Fifo ? S_IFIFO : S_IFSOCK);
}

// The dump row names "t.txt " with a trailing space, yet it is refused as the FIFO t.txt, and its
// message quotes the name as given.
INSTANTIATE_TEST_SUITE_P(
    Commands, NoWait,
    ::testing::Values(
        RefusedCase{"CheckOfAFifo", {"check", "t.txt"}, Made::Fifo, "'t.txt': it is a FIFO; check reads regular"},
        RefusedCase{"CheckOfASocket", {"check", "t.txt"}, Made::Socket, "'t.txt': it is a socket"},
        RefusedCase{"ConvertFromAFifo", {"convert", "t.txt", "out.txt"}, Made::Fifo,
                    "cannot read 't.txt': it is a FIFO, not a regular file"},
        RefusedCase{"ConvertFromASocket", {"convert", "t.txt", "out.txt"}, Made::Socket,
                    "cannot read 't.txt': it is a socket"},
        RefusedCase{"DumpOfAFifoNamedWithATrailingSpace", {"dump", "t.txt "}, Made::Fifo,
                    "cannot read 't.txt ': it is a FIFO; dump shows files and devices"},
        RefusedCase{"DumpOfASocket", {"dump", "t.txt"}, Made::Socket, "cannot read 't.txt': it is a socket"}),
    [](const auto &info) { return std::string(info.param.name); });

/* A child that swaps the name between a regular file and a FIFO, as fast as
 * it can, until it is killed. */
pid_t startSwapping(const std::string &dir, const std::string &name)
{
    // Parent gets the child's pid, or -1 if fork failed; the child never returns and ends only
    // when killed. Each pass fills a regular file with "AB\r\n" and renames it over the name, then
    // makes a FIFO and renames that over it, so the name is always present as one or the other.
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    const std::string target = dir + "/" + name, file = dir + "/swap.file", fifo = dir + "/swap.fifo";
    for (;;) {
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            (void)!write(fd, "AB\r\n", 4);
            close(fd);
        }
        rename(file.c_str(), target.c_str());
        // Each earlier rename moved swap.fifo away, so a fresh FIFO can be made under that name
        // again.
        mkfifo(fifo.c_str(), 0644);
        rename(fifo.c_str(), target.c_str());
    }
}

// Sixty rounds of dump, check and convert against a name that flips between a file and a FIFO;
// each run may succeed or be refused, but a hang would end by the guard's SIGALRM and fail the
// exit check.
TEST_F(Judged, ANameSwappedBetweenAFileAndAFifoNeverHangsACommand)
{
    pid_t swapper = startSwapping(dir(), "t.txt");
    ASSERT_GT(swapper, 0);
    Settings s;
    s.guardSeconds = guard;
    // One count per command, in the order of the commands vector.
    int ended[3] = {0, 0, 0};
    for (int round = 0; round < 60; ++round) {
        const std::vector<std::vector<std::string>> commands = {
            {"dump", "t.txt"}, {"check", "t.txt"}, {"convert", "t.txt", "out.txt"}};
        for (size_t i = 0; i < commands.size(); ++i) {
            Outcome o = rtqls(commands[i], s);
            EXPECT_TRUE(o.exit == 0 || o.exit == 1) << commands[i][0] << " ended with " << o.exit << ": " << o.err;
            ended[i] += o.exit == 0 || o.exit == 1;
        }
    }
    // SIGKILL, since the child's loop has no other way out; waitpid reaps it so no zombie outlives
    // the test.
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    // Reports how often each command ended normally; only the EXPECT above judges the test.
    std::cout << "[ swapped  ] dump, check, convert ended " << ended[0] << ", " << ended[1] << ", " << ended[2]
              << " of 60 times each\n";
}

/* A child that makes the name a regular file, then a directory, and again,
 * until it is killed. */
pid_t startFileAndDirectory(const std::string &dir, const std::string &name)
{
    // As in startSwapping, only the parent returns. The child cycles the name through an empty
    // regular file, nothing, a directory and nothing again, so a convert may find OUT absent, a
    // file or a directory at any step.
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    const std::string target = dir + "/" + name, file = dir + "/swap.file";
    for (;;) {
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            close(fd);
        rename(file.c_str(), target.c_str());
        unlink(target.c_str());
        mkdir(target.c_str(), 0755);
        rmdir(target.c_str());
    }
}

// An input of 2000 lines makes each convert take long enough for the name to change while it
// works.
TEST_F(Judged, AConvertWhoseTargetChangesUnderItLeavesNoTemporaryFile)
{
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "LINE " + std::to_string(i) + "\n";
    writeFile(path("in.txt"), lines);
    pid_t swapper = startFileAndDirectory(dir(), "out.txt");
    ASSERT_GT(swapper, 0);
    Settings s;
    s.guardSeconds = guard;
    int done = 0, refused = 0;
    for (int round = 0; round < 80; ++round) {
        Outcome o = rtqls({"convert", "in.txt", "out.txt"}, s);
        EXPECT_TRUE(o.exit == 0 || o.exit == 1) << o.exit << ": " << o.err;
        (o.exit == 0 ? done : refused) += 1;
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    // A temporary named ".out.txt.rtqls-" plus a suffix, the form the sync test below reads from
    // the trace, must not survive a convert that was refused or disturbed.
    for (const std::string &name : entries())
        EXPECT_EQ(name.find(".out.txt.rtqls-"), std::string::npos) << "left behind: " << name;
    std::cout << "[ swapped  ] convert done " << done << ", refused " << refused << " of 80\n";
}

// ------------------------------------------------- the file reaches the disk

TEST_F(Judged, ConvertSyncsTheNewFileBeforeItTakesTheName)
{
    // strace cannot follow a program running under the build's emulator, so the test runs only
    // natively and where strace is installed.
    if (!testprocess::emulatorWords().empty() || access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "needs strace, on a native build";
    writeFile(path("in.txt"), "AB\nCD\n");
    Settings s;
    s.guardSeconds = guard;
    s.program = "/usr/bin/strace";
    s.env = {"ASAN_OPTIONS=detect_leaks=0"};  // the leak check cannot run under a tracer
    // strace follows forks (-f), prints each descriptor's path in angle brackets (-y), writes to
    // the trace file (-o) and records only syncs and renames; rtqls is then the traced program and
    // the test's arguments follow it.
    s.before = {"-f", "-y", "-o", path("trace"), "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", RTQLS_PROGRAM};
    writeFile(path("out.txt"), "OLD\r\n");
    Outcome o = rtqls({"convert", "in.txt", "out.txt"}, s);
    ASSERT_EQ(o.exit, 0) << o.err;
    const std::string trace = readFile(path("trace"));
    unlink(path("trace").c_str());
    // rename("DIR/.out.txt.rtqls-XXXXXX", ...): the new file's name.
    const size_t renamed = trace.find("rename");
    ASSERT_NE(renamed, std::string::npos) << trace;
    const size_t from = trace.find('"', renamed), to = trace.find('"', from + 1);
    ASSERT_NE(to, std::string::npos) << trace;
    const std::string temporary = trace.substr(from + 1, to - from - 1);
    EXPECT_NE(temporary.find("/.out.txt.rtqls-"), std::string::npos) << trace;
    // With -y an fsync of the temporary appears as "<path>". When no such sync exists, find
    // returns npos, which is larger than any offset, so the next check fails as it should.
    const size_t synced = trace.find("<" + temporary + ">");
    EXPECT_LT(synced, renamed) << "no sync of " << temporary << " before its rename:\n" << trace;
    EXPECT_EQ(readFile(path("out.txt")), "AB\r\nCD\r\n");
}

// ------------------------------------------------------- one exit rule

struct ExitCase {
    const char *name;
    std::vector<std::string> args;
    int exit;
};

void PrintTo(const ExitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExitRule : public Judged, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitRule, IsTheSameForEveryCommand)
{
    const ExitCase &c = GetParam();
    writeFile(path("in.txt"), "AB\n");
    // Every case gets a FIFO and a directory to name; a FIFO operand must be refused, never opened
    // and waited on.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
    ASSERT_EQ(mkdir(path("dir").c_str(), 0777), 0);
    Settings s;
    s.guardSeconds = guard;
    Outcome o = rtqls(c.args, s);
    EXPECT_EQ(o.exit, c.exit) << o.err;
    // Every one of these failures must explain itself on standard error.
    EXPECT_NE(o.err, "");
}

// Per command: an unknown option and a missing operand exit 2; an absent file or a directory exits
// 1 for all but write; a FIFO operand exits 1 for dump, check and convert. The last three rows
// cover write into a directory and convert into a directory or FIFO. In all 4+2+4+5+5+5+3 = 28
// cases.
std::vector<ExitCase> exitCases()
{
    std::vector<ExitCase> cases;
    for (const char *command : {"run", "write", "read", "dump", "check", "convert"}) {
        const std::string c = command;
        // Only convert takes two operands; operands adds "out.txt" after the named IN.
        const bool two = c == "convert";
        auto operands = [&](const std::string &file) {
            return two ? std::vector<std::string>{c, file, "out.txt"} : std::vector<std::string>{c, file};
        };
        cases.push_back({command, {c, "--no-such-option", "in.txt"}, 2});
        cases.push_back({command, {c}, 2});
        if (c != "write") {
            cases.push_back({command, operands("absent.txt"), 1});
            cases.push_back({command, operands("dir"), 1});
        }
        if (c != "run" && c != "write" && c != "read")
            cases.push_back({command, operands("fifo"), 1});
    }
    cases.push_back({"write", {"write", "dir"}, 1});
    cases.push_back({"convert", {"convert", "in.txt", "dir"}, 1});
    cases.push_back({"convert", {"convert", "in.txt", "fifo"}, 1});
    return cases;
}

// Non-alphanumeric bytes become "_" and operands run together, so
// {"run","--no-such-option","in.txt"} becomes "run___no_such_optionin_txt_0"; the index suffix
// keeps names that would otherwise clash unique.
INSTANTIATE_TEST_SUITE_P(Commands, ExitRule, ::testing::ValuesIn(exitCases()), [](const auto &info) {
    std::string name = info.param.args[0] + "_";
    for (size_t i = 1; i < info.param.args.size(); ++i)
        for (char ch : info.param.args[i])
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name + "_" + std::to_string(info.index);
});

class HelpOutput : public Judged, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(HelpOutput, ThatCannotBeWrittenExitsOne)
{
    Settings s;
    // Output to /dev/full: the help text cannot be written, and that failure must give exit 1 and
    // a message.
    s.output = "/dev/full";
    Outcome o = rtqls(GetParam(), s);
    EXPECT_EQ(o.exit, 1) << o.err;
    EXPECT_NE(o.err.find("standard output: No space left on device"), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HelpOutput,
    ::testing::Values(std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
                      std::vector<std::string>{"run", "--help"}, std::vector<std::string>{"write", "--help"},
                      std::vector<std::string>{"read", "--help"}, std::vector<std::string>{"dump", "--help"},
                      std::vector<std::string>{"check", "--help"}, std::vector<std::string>{"convert", "--help"}),
    [](const auto &info) {
        // Keeps only letters and digits, so {"run","--help"} gives "runhelp" and {"--version"}
        // gives "version".
        std::string name;
        for (const std::string &arg : info.param)
            for (char ch : arg)
                if (std::isalnum(static_cast<unsigned char>(ch)))
                    name += ch;
        return name;
    });

TEST_F(Judged, VersionIsTheProjects)
{
    Outcome o = rtqls({"--version"});
    EXPECT_EQ(o.exit, 0) << o.err;
    // Exactly one line: the program name, a space, the project's version and a newline.
    EXPECT_EQ(o.out, std::string("rtqls ") + RTQ_PROJECT_VERSION + "\n");
}

TEST_F(Judged, CheckHelpSaysANulIsData)
{
    Outcome help = rtqls({"check", "--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_NE(help.out.find("NUL bytes inside a line (kept in the record as data)"), std::string::npos) << help.out;
    // The help must not use the phrase "a NUL," anywhere.
    EXPECT_EQ(help.out.find("a NUL,"), std::string::npos) << help.out;
    // And the tool does as its help says: a NUL alone loses nothing.
    writeFile(path("nul.txt"), std::string("A\0B\r\n", 5));
    EXPECT_EQ(rtqls({"check", "nul.txt"}).exit, 0);
}

}  // namespace
