/*
 * The mode switch of a multi-line advance against the world outside the
 * writing process: a writer program (a second process on the replacement
 * host run-time) that writes every record AFTER ADVANCING n LINES, while
 * this process tries to open the same file, reads it plainly, renames it,
 * feeds it through a FIFO, runs the writer below a working directory deeper
 * than any path buffer, or lets it append to a file it may not read.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "test_host.h"
#include "test_process.h"

using namespace testhost;

namespace {

constexpr uid_t kNobody = 65534;

std::string recordNumber(unsigned long n)
{
    char text[32];
    snprintf(text, sizeof text, "record %06lu", n);
    return text;
}

/*
 * What the writer program leaves on disk for `count` records, each written
 * AFTER ADVANCING `lines` LINES (lines >= 2), then CLOSE: the owed line end
 * as CR LF, the further blank lines as bare LFs, the record.
 */
std::string expectedFile(unsigned long count, unsigned lines, bool lineEndOwedAtOpen = false)
{
    std::string file;
    for (unsigned long i = 0; i < count; ++i) {
        if (i > 0 || lineEndOwedAtOpen)
            file += "\r\n";
        file += std::string(lines - 1, '\n');
        file += recordNumber(i);
    }
    return count > 0 ? file + "\r\n" : file;
}

bool isPrefix(const std::string &part, const std::string &whole)
{
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

/* The writer program, driven line by line over two pipes. */
class Writer {
public:
    Writer(const std::string &file, unsigned lines, const char *mode = "output",
           const std::function<void()> &beforeExec = {})
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = testprocess::start(RTQ_ADVANCE_WRITER, {file, std::to_string(lines), mode}, in[0], out[1], -1,
                                  beforeExec);
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~Writer()
    {
        endInput();
        if (fromChild_ >= 0)
            close(fromChild_);
        if (pid_ > 0)
            testprocess::finish(pid_);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void send(const std::string &line)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(write(toChild_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void endInput()
    {
        if (toChild_ >= 0)
            close(toChild_);
        toChild_ = -1;
    }
    /* True when a whole line is waiting (or the writer has gone). */
    bool lineReady()
    {
        if (pending_.find('\n') != std::string::npos)
            return true;
        pollfd p{fromChild_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0)
            return false;
        char buf[256];
        const ssize_t n = read(fromChild_, buf, sizeof buf);
        if (n <= 0)
            return true;
        pending_.append(buf, static_cast<size_t>(n));
        return pending_.find('\n') != std::string::npos;
    }
    /* The next line it says, without its LF; "" when it has gone. */
    std::string readLine()
    {
        for (;;) {
            const size_t lf = pending_.find('\n');
            if (lf != std::string::npos) {
                std::string line = pending_.substr(0, lf);
                pending_.erase(0, lf + 1);
                return line;
            }
            char buf[256];
            const ssize_t n = read(fromChild_, buf, sizeof buf);
            if (n <= 0)
                return std::exchange(pending_, std::string());
            pending_.append(buf, static_cast<size_t>(n));
        }
    }
    /* Ends its input, takes its last word, and waits for it: its exit status. */
    int finish(std::string *lastWord)
    {
        endInput();
        *lastWord = readLine();
        const int status = testprocess::finish(pid_);
        pid_ = -1;
        return status;
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
};

/* OPEN of the file by a program of this process, as far as its status. */
uint16_t openStatus(const std::string &path, uint16_t mode)
{
    FileRecords f(path, 32);
    f.init();
    f.open(mode);
    const uint16_t status = f.fcb.statusCode;
    if (f.fcb.stream != nullptr)
        f.close();
    return status;
}

/* Every record READ gives until AT END (the blank lines as empty records). */
std::vector<std::string> readAll(const std::string &path, uint16_t *openedWith)
{
    std::vector<std::string> records;
    FileRecords f(path, 32);
    f.init();
    f.open(RTQ_MODE_INPUT);
    *openedWith = f.fcb.statusCode;
    if (f.fcb.stream == nullptr)
        return records;
    for (;;) {
        f.read();
        if (f.fcb.statusCode != 0)
            break;
        records.push_back(f.record());
    }
    f.close();
    return records;
}

/* What READ gives for the writer's file: each record after its blank lines. */
std::vector<std::string> expectedRecords(unsigned long count, unsigned lines)
{
    std::vector<std::string> records;
    for (unsigned long i = 0; i < count; ++i) {
        records.insert(records.end(), lines - 1, std::string());
        records.push_back(recordNumber(i));
    }
    return records;
}

/*
 * While the writer runs, every OPEN that would write, and every OPEN INPUT
 * of this system, is refused with 41 and changes nothing; a plain reader
 * (one that asks for no lock, as a viewer or a copy program does) is let in
 * and always finds a prefix of the finished file; and the writer never
 * fails because of either. Before the switch kept the file open, a second
 * writer got in between two records and emptied the file.
 */
TEST(SwitchAgainstOtherOpeners, NoOneGetsInAndTheFileIsWhole)
{
    TempDir dir;
    const std::string path = dir.path("advanced.txt");
    // The writer goes in batches and keeps going until every kind of
    // opener has had its tries while records were being written: a slow
    // build (a sanitizer, an emulator, a loaded machine) then writes more
    // records instead of giving the openers fewer chances.
    const unsigned long batch = 2000, atLeast = 20000, atMost = 400000;
    const size_t triesWanted = 5;
    HandlerLibrary::plain(); // loaded before the writer starts, not while it runs

    Writer writer(path, 3);
    ASSERT_TRUE(writer.started());
    ASSERT_EQ(writer.readLine(), "open 00");

    struct Attempt {
        const char *what;
        uint16_t mode;
        size_t tries = 0;
        size_t refused = 0;
    };
    Attempt attempts[] = {{"OPEN OUTPUT", RTQ_MODE_OUTPUT}, {"OPEN EXTEND", RTQ_MODE_EXTEND},
                          {"OPEN INPUT", RTQ_MODE_INPUT}};
    const auto enoughTries = [&attempts, triesWanted] {
        for (const Attempt &a : attempts)
            if (a.tries < triesWanted)
                return false;
        return true;
    };
    size_t plainReads = 0, partialReads = 0, notPrefix = 0, round = 0;
    unsigned long count = 0;
    while (!HasFailure() && count < atMost && (count < atLeast || !enoughTries())) {
        // What the file holds once this batch is written; whatever a plain
        // reader sees meanwhile must be a beginning of it.
        const std::string upTo = expectedFile(count + batch, 3);
        writer.send("w " + std::to_string(batch));
        for (; !writer.lineReady(); ++round) {
            Attempt &a = attempts[round % 3];
            ++a.tries;
            const uint16_t status = openStatus(path, a.mode);
            a.refused += status == 41;
            EXPECT_EQ(status, 41) << a.what << " while the writer runs, try " << a.tries;
            const std::string seen = readFile(path);
            ++plainReads;
            partialReads += !seen.empty() && seen.size() < upTo.size();
            notPrefix += !isPrefix(seen, upTo);
            if (HasFailure())
                break;
        }
        ASSERT_EQ(writer.readLine(), "wrote " + std::to_string(batch) + " 00") << "the writer failed";
        count += batch;
    }
    std::string closed;
    EXPECT_EQ(writer.finish(&closed), 0);
    EXPECT_EQ(closed, "close 00");
    const std::string finished = expectedFile(count, 3);
    EXPECT_EQ(notPrefix, 0u) << "a plain reader saw bytes the writer never wrote";
    EXPECT_TRUE(enoughTries()) << count << " records written, and still too few tries to show anything";
    EXPECT_GE(partialReads, 1u) << "no plain read came while the writer was part of the way through";
    std::printf("[ figures  ] %lu records; %zu/%zu/%zu OPEN OUTPUT/EXTEND/INPUT refused, %zu plain reads "
                "(%zu partial)\n",
                count, attempts[0].refused, attempts[1].refused, attempts[2].refused, plainReads, partialReads);

    const std::string disk = readFile(path);
    EXPECT_EQ(disk.size(), finished.size());
    EXPECT_TRUE(disk == finished) << "the writer's file is not whole";
    uint16_t opened = 99;
    const std::vector<std::string> records = readAll(path, &opened);
    EXPECT_EQ(opened, 0) << "after the CLOSE a reader gets in";
    EXPECT_TRUE(records == expectedRecords(count, 3)) << records.size() << " records read back";
}

/* A FIFO stays one open file across the switches: the reader gets it all. */
TEST(SwitchOnAFifo, TheReaderGetsEveryRecord)
{
    TempDir dir;
    const std::string path = dir.path("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const unsigned long count = 20000;
    HandlerLibrary::plain();

    Writer writer(path, 2);
    ASSERT_TRUE(writer.started());
    writer.send("w " + std::to_string(count));
    writer.endInput(); // it closes once it has written them all
    uint16_t opened = 99;
    const std::vector<std::string> records = readAll(path, &opened);
    EXPECT_EQ(opened, 0);
    const std::vector<std::string> expected = expectedRecords(count, 2);
    EXPECT_EQ(records.size(), expected.size());
    EXPECT_TRUE(records == expected) << "the records read are not those written";

    EXPECT_EQ(writer.readLine(), "open 00");
    EXPECT_EQ(writer.readLine(), "wrote " + std::to_string(count) + " 00");
    std::string closed;
    EXPECT_EQ(writer.finish(&closed), 0) << "the writer did not end well (128 + signal)";
    EXPECT_EQ(closed, "close 00");
}

/* The file renamed while the writer runs: every record goes to it. */
TEST(SwitchAfterARename, EveryRecordIsInTheRenamedFile)
{
    TempDir dir;
    const std::string path = dir.path("before.txt");
    const std::string renamed = dir.path("after.txt");
    Writer writer(path, 3);
    ASSERT_TRUE(writer.started());
    ASSERT_EQ(writer.readLine(), "open 00");
    writer.send("w 3000");
    // Renamed as soon as anything reached it, so mostly while it writes.
    while (readFile(path, "").empty() && !writer.lineReady())
        usleep(100);
    ASSERT_EQ(rename(path.c_str(), renamed.c_str()), 0);
    EXPECT_EQ(writer.readLine(), "wrote 3000 00");
    writer.send("w 3000");
    EXPECT_EQ(writer.readLine(), "wrote 3000 00");
    std::string closed;
    EXPECT_EQ(writer.finish(&closed), 0);
    EXPECT_EQ(closed, "close 00");
    EXPECT_FALSE(hasEntry(path)) << "records went to a new file under the old name";
    const std::string disk = readFile(renamed);
    EXPECT_EQ(disk.size(), expectedFile(6000, 3).size());
    EXPECT_TRUE(disk == expectedFile(6000, 3));
}

/*
 * A directory tree deeper than any path buffer, made and removed through
 * directory handles, since no whole path to its bottom can be used.
 */
class DeepDirectory {
public:
    DeepDirectory(const std::string &base, size_t minimumLength) : base_(base)
    {
        const std::string segment(200, 'd');
        int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
        size_t length = base.size();
        while (fd >= 0 && length <= minimumLength) {
            if (mkdirat(fd, segment.c_str(), 0700) != 0) {
                close(fd);
                fd = -1;
                break;
            }
            const int next = openat(fd, segment.c_str(), O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
            ++depth_;
            length += 1 + segment.size();
        }
        bottom_ = fd;
        length_ = length;
    }
    ~DeepDirectory()
    {
        if (bottom_ >= 0)
            close(bottom_);
        // From the top: each level's contents go before the level itself.
        removeBelow(open(base_.c_str(), O_RDONLY | O_DIRECTORY), depth_);
    }
    DeepDirectory(const DeepDirectory &) = delete;
    DeepDirectory &operator=(const DeepDirectory &) = delete;

    bool made() const { return bottom_ >= 0; }
    size_t length() const { return length_; }
    /* Changes the working directory to the bottom, one level at a time. */
    bool enter() const
    {
        if (chdir(base_.c_str()) != 0)
            return false;
        const std::string segment(200, 'd');
        for (size_t i = 0; i < depth_; ++i)
            if (chdir(segment.c_str()) != 0)
                return false;
        return true;
    }
    std::string readAt(const char *name) const
    {
        std::string bytes;
        const int fd = openat(bottom_, name, O_RDONLY);
        if (fd < 0)
            return "<absent>";
        char buf[65536];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            bytes.append(buf, static_cast<size_t>(n));
        close(fd);
        return bytes;
    }

private:
    static void removeBelow(int fd, size_t levels)
    {
        if (fd < 0)
            return;
        const std::string segment(200, 'd');
        if (levels > 0) {
            removeBelow(openat(fd, segment.c_str(), O_RDONLY | O_DIRECTORY), levels - 1);
            unlinkat(fd, segment.c_str(), AT_REMOVEDIR);
        }
        if (DIR *d = fdopendir(dup(fd))) {
            while (dirent *e = readdir(d))
                if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                    unlinkat(fd, e->d_name, 0);
            closedir(d);
        }
        close(fd);
    }

    std::string base_;
    size_t depth_ = 0;
    size_t length_ = 0;
    int bottom_ = -1;
};

/* A relative name below a working directory deeper than 4096 bytes. */
TEST(SwitchBelowADeepDirectory, RecordsWithAdvancesAreWritten)
{
    TempDir dir;
    DeepDirectory deep(dir.dir(), 4200);
    ASSERT_TRUE(deep.made());
    ASSERT_GT(deep.length(), 4096u);
    Writer writer("deep.txt", 3, "output", [&deep] {
        if (!deep.enter())
            _exit(125);
    });
    ASSERT_TRUE(writer.started());
    ASSERT_EQ(writer.readLine(), "open 00");
    writer.send("w 200");
    EXPECT_EQ(writer.readLine(), "wrote 200 00");
    std::string closed;
    EXPECT_EQ(writer.finish(&closed), 0);
    EXPECT_EQ(closed, "close 00");
    EXPECT_EQ(hex(deep.readAt("deep.txt")), hex(expectedFile(200, 3)));
}

/*
 * A file its user may write but not read. OPEN EXTEND appends to it (the
 * final 0x1A it cannot see stays where it is) and so does every switch;
 * a file the user may read loses its final 0x1A as ever.
 */
struct UnreadableCase {
    const char *name;
    mode_t permissions;
    const char *mode;        // the writer's OPEN
    std::string existing;
    std::string before;      // what stays of the existing bytes
};

void PrintTo(const UnreadableCase &c, std::ostream *os) { *os << c.name; }

const UnreadableCase kUnreadableCases[] = {
    {"ExtendWriteOnlyKeepsFinalCtrlZ", 0200, "extend", "AB\r\n\x1A", "AB\r\n\x1A"},
    {"ExtendWriteOnlyPlainEnd", 0200, "extend", "AB\r\n", "AB\r\n"},
    {"ExtendWriteOnlyEmpty", 0200, "extend", "", ""},
    {"ExtendReadableCutsFinalCtrlZ", 0600, "extend", "AB\r\n\x1A", "AB\r\n"},
    {"OutputWriteOnly", 0200, "output", "old\x1A", ""},
};

class SwitchOnAnUnreadableFile : public ::testing::TestWithParam<UnreadableCase> {};

/* True when a child can become `nobody` here (as root), or already is not root. */
bool canActUnprivileged()
{
    if (geteuid() != 0)
        return true;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 && geteuid() != 0 ? 0
                                                                                                        : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_P(SwitchOnAnUnreadableFile, AppendsAndKeepsWhatItCannotSee)
{
    const UnreadableCase &c = GetParam();
    if (!canActUnprivileged())
        GTEST_SKIP() << "root here cannot become the unprivileged user " << kNobody
                     << ", and root may read any file: nothing to show";
    TempDir dir;
    const std::string sub = dir.path("own");
    ASSERT_EQ(chmod(dir.dir().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string path = sub + "/f.txt";
    writeFile(path, c.existing);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(sub.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), c.permissions), 0);

    {
        Writer writer(path, 3, c.mode, [root] {
            if (root && !(setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0))
                _exit(125);
        });
        ASSERT_TRUE(writer.started());
        ASSERT_EQ(writer.readLine(), "open 00");
        writer.send("w 3");
        EXPECT_EQ(writer.readLine(), "wrote 3 00");
        std::string closed;
        EXPECT_EQ(writer.finish(&closed), 0);
        EXPECT_EQ(closed, "close 00");
    }
    chmod(path.c_str(), 0600);
    EXPECT_EQ(hex(readFile(path)), hex(c.before + expectedFile(3, 3)));
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchOnAnUnreadableFile, ::testing::ValuesIn(kUnreadableCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
