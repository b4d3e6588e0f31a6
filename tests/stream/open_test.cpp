/*
 * Opening: the name rule, what each kind of refusal records as the
 * library's error number, the existence test, and what opening for writing
 * does to a file already there.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "fault_injector.h"
#include "stream_fixture.h"

#include "stream/ls_impl.h"

namespace {

using OpenNames = StreamTest;

// Checks lsOpen's refusals and what a successful open does to the disk. Each refusal case opens
// one name against a directory "dir" and a file "plain" made under path(), and must record its
// error number whatever number was there before, without changing lsOpenCount. Other tests cover
// trailing white space in names, lsExists, running out of descriptors, eight threads opening and
// closing at once, and opening for writing. The last two groups wrap lsPlatform in a
// faults::Injector, which counts Truncate calls or makes the nth Seek or Truncate fail.
struct RefusalCase {
    const char *name;
    std::string file;  // relative to the test directory unless absolute
    const char *mode;
    int error;
};

// Test names say enough; a byte dump of the case would not.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class OpenRefusals : public StreamTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(OpenRefusals, RecordTheirErrorNumber)
{
    const RefusalCase &c = GetParam();
    ASSERT_EQ(mkdir(path("dir").c_str(), 0777), 0);
    writeFile(path("plain"), "x");
    // Empty names, absolute names and names starting with a comma or a space are passed as they
    // are; any other name is joined to the test directory. So "" stays empty, and ",x" and "
    // \t\r\n" reach the name rule instead of becoming paths inside the directory.
    const std::string name = c.file.empty() || c.file[0] == '/' || c.file[0] == ',' || c.file[0] == ' '
                                 ? c.file
                                 : path(c.file);
    // A refusal that still registered a stream would show here as a changed count at the end.
    const size_t before = lsOpenCount();
    // Whatever an earlier failure left must not decide what this one says.
    for (int earlier : {0, int(LS_ENOTREAD), int(LS_EINUSE)}) {
        // Seeding 0 catches a refusal that never sets the number: the check would see the seed.
        // The other two seeds catch a refusal that sets it only when it is zero.
        lsSetErrno(earlier);
        EXPECT_EQ(lsOpen(name.c_str(), c.mode), nullptr);
        EXPECT_EQ(lsErrno(), c.error) << "after " << earlier;
    }
    EXPECT_EQ(lsOpenCount(), before);
    EXPECT_FALSE(hasEntry(path("dir/x")));
}

// The expected numbers fall into three groups. A missing file for reading is LS_ENOTFOUND, but a
// missing or non-directory step on the way is LS_EREFUSED. A name breaking the name rule (empty,
// blank, leading comma) is LS_ENAME. An unknown mode like "rw" or an overlong name is LS_EREFUSED,
// not LS_ENAME.
INSTANTIATE_TEST_SUITE_P(Cases, OpenRefusals,
    ::testing::Values(
        RefusalCase{"MissingForReading", "missing", "r", LS_ENOTFOUND},
        RefusalCase{"MissingDirectoryOnTheWay", "nodir/x", "w", LS_EREFUSED},
        RefusalCase{"MissingDirectoryForReading", "nodir/x", "r", LS_EREFUSED},
        RefusalCase{"FileUsedAsDirectory", "plain/x", "r", LS_EREFUSED},
        RefusalCase{"DirectoryForReading", "dir", "r", LS_EREFUSED},
        RefusalCase{"DirectoryForWriting", "dir", "w", LS_EREFUSED},
        RefusalCase{"DirectoryForAppending", "dir", "a", LS_EREFUSED},
        RefusalCase{"EmptyName", "", "w", LS_ENAME},
        RefusalCase{"OnlyWhiteSpace", " \t\r\n", "w", LS_ENAME},
        RefusalCase{"LeadingComma", ",x", "w", LS_ENAME},
        RefusalCase{"UnknownMode", "plain", "rw", LS_EREFUSED},
        RefusalCase{"NameTooLong", std::string(5000, 'n'), "w", LS_EREFUSED}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OpenNames, TrailingWhiteSpaceIsIgnored)
{
    // The padding uses every C white-space character. The file must be created as plain "name", so
    // the whole trailing run is dropped before the system sees the name.
    const std::string padded = path("name") + " \t\n\v\f\r   ";
    LsStream *s = lsOpen(padded.c_str(), "w");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(lsWrite("AB\n", 1, 3, s), 3u);
    EXPECT_EQ(lsClose(s), 0);
    // The "AB\n" handed over is stored as "AB\r\n": writing turns each LF into CR LF.
    EXPECT_EQ(readFile(path("name")), "AB\r\n");
    EXPECT_FALSE(hasEntry(path("name ")));

    // Reading with a different padding of three spaces still finds the same file.
    s = lsOpen((path("name") + "   ").c_str(), "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(readPieces(s, 10), std::vector<std::string>{"AB\n"});
    EXPECT_EQ(lsClose(s), 0);
}

TEST_F(OpenNames, ExistenceTest)
{
    ASSERT_EQ(mkdir(path("dir").c_str(), 0777), 0);
    writeFile(path("f"), "");
    // The link's target "nowhere" is relative to the test directory and does not exist there, so
    // the link dangles.
    ASSERT_EQ(symlink("nowhere", path("dangling").c_str()), 0);
    EXPECT_TRUE(lsExists(path("f").c_str()));
    EXPECT_TRUE(lsExists((path("f") + " \t\r\n").c_str()));
    EXPECT_TRUE(lsExists(path("dir").c_str())) << "a directory counts";
    EXPECT_FALSE(lsExists(path("dangling").c_str())) << "a link counts by what it leads to";
    EXPECT_FALSE(lsExists((std::string(5000, 'n')).c_str())) << "a name no file can have";
    EXPECT_FALSE(lsExists(path("missing").c_str()));
    EXPECT_FALSE(lsExists(path("f/x").c_str()));
    // Empty and blank names are never reported as existing.
    EXPECT_FALSE(lsExists(""));
    EXPECT_FALSE(lsExists("   "));
}

TEST_F(OpenNames, TooManyOpenFilesIsARefusal)
{
    writeFile(path("f"), "x");
    const std::string file = path("f");
    // The lambda reports success as an empty string and anything else as a description of what
    // went wrong.
    const std::string report = inChild([&]() -> std::string {
        struct rlimit limit;
        getrlimit(RLIMIT_NOFILE, &limit);
        // Only the soft limit is lowered, so the opens below run out of descriptors after a few
        // dozen calls.
        limit.rlim_cur = 64;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return "setrlimit failed";
        // Opening /dev/null until open fails leaves no free descriptor, so lsOpen's own open must
        // fail and be reported as LS_EREFUSED.
        while (open("/dev/null", O_RDONLY) >= 0) {
        }
        lsSetErrno(0);
        if (lsOpen(file.c_str(), "r") != nullptr)
            return "opened with no descriptor left";
        return lsErrno() == LS_EREFUSED ? "" : "error number " + std::to_string(lsErrno());
    });
    EXPECT_EQ(report, "");
}

TEST_F(OpenNames, ManyThreadsOpenAndCloseAtOnce)
{
    const size_t before = lsOpenCount();
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and the main thread reads them after the joins, so no
    // lock is needed.
    std::vector<std::string> failures(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const std::string file = path("t" + std::to_string(t));
            // A thread stops at its first failure, so the slot keeps the first thing that went
            // wrong.
            for (int i = 0; i < 40 && failures[t].empty(); ++i) {
                LsStream *s = lsOpen(file.c_str(), "w");
                if (s == nullptr) {
                    failures[t] = "open w";
                    break;
                }
                lsWrite("AB\n", 1, 3, s);
                // Each round opens with "w", so the file starts empty and the read-back is always
                // "AB\n" then "\n". Reopening with "ab" must hand back the same stream pointer.
                if (lsReopen("ab", s) != s || lsWrite("\n", 1, 1, s) != 1 || lsClose(s) != 0)
                    failures[t] = "write";
                s = lsOpen(file.c_str(), "r");
                if (s == nullptr || readPieces(s, 100) != std::vector<std::string>{"AB\n", "\n"})
                    failures[t] = "read back";
                if (s != nullptr)
                    lsClose(s);
                if (lsOpen((file + "-missing").c_str(), "r") != nullptr)
                    failures[t] = "missing file opened";
            }
        });
    }
    for (auto &th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(failures[t], "") << "thread " << t;
    EXPECT_EQ(lsOpenCount(), before);
    // Every thread's last call is the refused open of a missing file, and the main thread expects
    // that refusal's number after the joins.
    EXPECT_EQ(lsErrno(), LS_ENOTFOUND);
}


struct EmptyingCase {
    const char *name;
    const char *before;  // null: no file
    // The number of Truncate calls the injector must see during the open.
    size_t truncates;    // what the open asks of the system
    bool untouched;      // the file's modification time stays as it was
};
void PrintTo(const EmptyingCase &c, std::ostream *os) { *os << c.name; }

class OpenForWriting : public StreamTest, public ::testing::WithParamInterface<EmptyingCase> {};

// A file with data is emptied and written from its start; a new or empty
// one is never truncated, which the kernel shows too: a truncate, even to
// the size a file has, gives it a new modification time.
TEST_P(OpenForWriting, EmptiesOnlyAFileThatHoldsData)
{
    const EmptyingCase &c = GetParam();
    const std::string file = path("f");
    // Access and modification times are both set far in the past, so any truncate shows as a
    // changed tv_sec.
    const timespec old[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
    if (c.before != nullptr) {
        writeFile(file, c.before);
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    }
    faults::Injector injector(&lsPlatform, &lsPlatformDefault);
    // watch() only records platform calls; nothing is made to fail here.
    injector.watch();
    LsStream *s = lsOpen(file.c_str(), "w");
    ASSERT_NE(s, nullptr);
    // NoFile and EmptyFile expect 0 truncates; both files with data expect exactly 1.
    EXPECT_EQ(injector.count(faults::Entry::Truncate), c.truncates) << faults::describe(injector.calls());
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Every case ends at size zero: a new file is created empty, an empty one stays empty, the
    // others are truncated.
    EXPECT_EQ(st.st_size, 0);
    if (c.before != nullptr) {
        // Only EmptyFile keeps its old time, because it was never truncated; NoFile has no old
        // time to compare.
        EXPECT_EQ(st.st_mtim.tv_sec == old[1].tv_sec, c.untouched);
    }
    ASSERT_EQ(lsWrite("AB\n", 1, 3, s), 3u);
    EXPECT_EQ(lsClose(s), 0);
    // For LongerThanWhatIsWritten, any old bytes left past "AB\r\n" would show up here.
    EXPECT_EQ(readFile(file), "AB\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenForWriting,
    ::testing::Values(
        EmptyingCase{"NoFile", nullptr, 0, false},
        EmptyingCase{"EmptyFile", "", 0, true},
        EmptyingCase{"OneByte", "x", 1, false},
        EmptyingCase{"LongerThanWhatIsWritten", "an old record\r\nand another\r\n", 1, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Every refusal on the way to emptying a file comes before the file is
// changed: its data are still there.
TEST_F(OpenNames, AFailedEmptyingLeavesTheData)
{
    const std::string file = path("f");
    writeFile(file, "kept\r\n");
    faults::Injector injector(&lsPlatform, &lsPlatformDefault);
    // Seek is failed on its first and then its second call and Truncate on its first. Each time
    // the open must be refused and the file must keep "kept\r\n".
    for (faults::Entry entry : {faults::Entry::Seek, faults::Entry::Truncate}) {
        for (size_t nth = 1; nth <= (entry == faults::Entry::Seek ? 2u : 1u); ++nth) {
            injector.failNth(entry, nth);
            const size_t before = lsOpenCount();
            EXPECT_EQ(lsOpen(file.c_str(), "w"), nullptr) << faults::nameOf(entry) << " " << nth;
            // fired() confirms the injected failure was actually reached, so the refusal comes
            // from it and not from something else.
            EXPECT_TRUE(injector.fired()) << faults::describe(injector.calls());
            EXPECT_EQ(lsOpenCount(), before);
            EXPECT_EQ(readFile(file), "kept\r\n") << faults::describe(injector.calls());
        }
    }
}

}  // namespace
