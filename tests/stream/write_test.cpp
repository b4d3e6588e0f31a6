/*
 * What reaches the disk: text and binary modes, the append rules, the mode
 * switch keeping order and identity, the buffer's write-out points, and
 * character devices writing whole lines at once.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "format_model.h"
#include "stream_fixture.h"

namespace {

// One step of a case: a write of the bytes in `arg`, an lsReopen switch to the mode in `arg`, or a
// flush with `arg` empty.
struct Op {
    enum Kind { Write, Switch, Flush } kind;
    std::string arg;
};
Op w(std::string bytes) { return {Op::Write, std::move(bytes)}; }
Op sw(std::string mode) { return {Op::Switch, std::move(mode)}; }
Op flush() { return {Op::Flush, {}}; }

// A case starts from `before`, opens with `mode`, runs the steps in order, and expects the file to
// hold exactly `after` once the stream is closed.
struct WriteCase {
    const char *name;
    std::optional<std::string> before;  // absent file when empty
    const char *mode;
    std::vector<Op> ops;
    std::string after;
};

// Test names say enough; a byte dump of the case would not.
void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

std::string lfRun(size_t n) { return std::string(n, '\n'); }

// Letters A to Z in turn, with an LF at each index i where i % 61 == 60, giving lines of 60
// letters; pattern(62) is 60 letters, an LF, then 'J'.
std::string pattern(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += i % 61 == 60 ? '\n' : static_cast<char>('A' + i % 26);
    return s;
}

/*
 * Runs of 1 to 48 bytes with one LF at every place, two LFs, and none:
 * the LF before, inside and after each sixteen-byte step of the copy, and
 * in the short rest after the last step.
 */
std::vector<std::string> lfPlacements()
{
    std::vector<std::string> runs;
    // For each length n this yields 1 + 2n runs, 2400 in all for n = 1 to 48.
    for (size_t n = 1; n <= 48; ++n) {
        std::string plain;
        for (size_t i = 0; i < n; ++i)
            plain += static_cast<char>('a' + i % 26);
        runs.push_back(plain);
        for (size_t at = 0; at < n; ++at) {
            std::string one = plain;
            one[at] = '\n';
            runs.push_back(one);
            std::string two = one;
            // The second LF lands at (at * 7 + 3) % n and can coincide with the first; for n = 5
            // and at = 1 it goes to index 0.
            two[(at * 7 + 3) % n] = '\n';
            runs.push_back(two);
        }
    }
    return runs;
}

// Each run is its own lsWrite, so the boundaries between calls fall at every run end, while the
// expectation is encoded from the joined bytes.
std::vector<Op> writesOf(const std::vector<std::string> &runs)
{
    std::vector<Op> ops;
    for (const std::string &run : runs)
        ops.push_back(w(run));
    return ops;
}

std::string joined(const std::vector<std::string> &runs)
{
    std::string all;
    for (const std::string &run : runs)
        all += run;
    return all;
}

// The table covers text translation (a handed LF becomes CR LF and a CR passes alone, so CR LF
// becomes CR CR LF), binary mode leaving bytes as they are, append cutting one final Ctrl-Z at
// open even with nothing written, a switch back to "a" cutting a final Ctrl-Z written in binary,
// and runs of buffer size and longer checked against formatmodel::encodeText.
std::vector<WriteCase> writeCases()
{
    return {
        {"TwoRecords", {}, "w", {w("AB"), w("\n"), w("CD"), w("\n")}, "AB\r\nCD\r\n"},
        {"AdvanceThreeLines", {}, "w",
         {w("AB"), w("\n"), sw("ab"), w("\n"), w("\n"), sw("a"), w("CD"), w("\n")}, "AB\r\n\n\nCD\r\n"},
        {"AdvancePage", {}, "w", {w("AB"), w("\r\x0c"), w("CD"), w("\n")}, "AB\r\x0c" "CD\r\n"},
        {"AdvanceZeroLines", {}, "w", {w("AB"), w("\r"), w("CD")}, "AB\rCD"},
        {"LfInsideARecord", {}, "w", {w("A\nB"), w("\n")}, "A\r\nB\r\n"},
        {"CrLfGivenBecomesCrCrLf", {}, "w", {w("A\r\n")}, "A\r\r\n"},
        {"ControlBytesPass", {}, "w", {w(bytes("\x1a\x0c\0\r", 4))}, bytes("\x1a\x0c\0\r", 4)},
        {"WriteEmptiesAnExistingFile", "old contents\r\n", "w", {w("N")}, "N"},
        {"WriteWithNothingWritten", "old", "w", {}, ""},
        {"AppendCutsFinalCtrlZ", "AB\r\n\x1a", "a", {w("CD\n")}, "AB\r\nCD\r\n"},
        {"AppendCutsOnlyTheLastCtrlZ", "A\x1a\x1a", "a", {w("B")}, "A\x1a" "B"},
        {"AppendKeepsInnerCtrlZ", "\x1a" "A", "a", {w("B")}, "\x1a" "AB"},
        {"AppendCutsEvenWithNothingWritten", "AB\x1a", "a", {}, "AB"},
        {"AppendToEmpty", "", "a", {w("X\n")}, "X\r\n"},
        {"AppendCreates", {}, "a", {w("X\n")}, "X\r\n"},
        {"BinaryAppendKeepsCtrlZ", "AB\r\n\x1a", "ab", {w("CD\n")}, "AB\r\n\x1a" "CD\n"},
        {"SwitchesKeepOrder", "0\r\n", "a",
         {w("1\n"), sw("ab"), w("2\n"), sw("a"), w("3\n"), sw("ab"), w("4\n"), sw("a"), w("5")},
         "0\r\n1\r\n2\n3\r\n4\n5"},
        {"SwitchToTextCutsACtrlZWrittenInBinary", {}, "w", {w("A"), sw("ab"), w("\x1a"), sw("a"), w("B")}, "AB"},
        {"SwitchWithEmptyBuffer", {}, "w", {sw("ab"), sw("a"), w("\n")}, "\r\n"},
        {"FlushInBetween", {}, "w", {w("A\n"), flush(), w("B"), flush(), w("\n")}, "A\r\nB\r\n"},
        {"LongLfRun", {}, "w", {w(lfRun(10000))}, formatmodel::encodeText(lfRun(10000))},
        {"LfAtBufferEnd", {}, "w", {w(std::string(4095, 'x') + "\n" + "y")}, std::string(4095, 'x') + "\r\ny"},
        {"ManyBuffers", {}, "w", {w(pattern(5000)), w(pattern(9000)), w("\n")},
         formatmodel::encodeText(pattern(5000) + pattern(9000) + "\n")},
        {"ManyBuffersBinary", {}, "ab", {w(pattern(20000))}, pattern(20000)},
        {"LfAtEveryPlaceOfShortRuns", {}, "w", writesOf(lfPlacements()),
         formatmodel::encodeText(joined(lfPlacements()))},
    };
}

// Built on StreamTest, so each case starts with the real platform table and a fresh directory.
class WriteRules : public StreamTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteRules, BytesOnDisk)
{
    const WriteCase &c = GetParam();
    const std::string file = path("f");
    // With `before` absent no file exists, so "w" and "a" must create it.
    if (c.before)
        writeFile(file, *c.before);
    LsStream *s = lsOpen(file.c_str(), c.mode);
    ASSERT_NE(s, nullptr) << lsErrno();
    // Every case names a regular file, so the stream must report the disk kind.
    EXPECT_EQ(lsKind(s), LS_KIND_DISK);
    for (const Op &op : c.ops) {
        switch (op.kind) {
        case Op::Write:
            // Item size 1, so the returned item count equals the byte count.
            ASSERT_EQ(lsWrite(op.arg.data(), 1, op.arg.size(), s), op.arg.size());
            break;
        case Op::Switch:
            // A switch takes only a mode and must hand back the same stream pointer.
            ASSERT_EQ(lsReopen(op.arg.c_str(), s), s) << "the switch keeps the stream's identity";
            break;
        case Op::Flush:
            ASSERT_EQ(lsFlush(s), 0);
            break;
        }
    }
    // The error flag is checked before closing and the disk only afterwards, since bytes still in
    // the buffer reach the file at the close.
    EXPECT_FALSE(lsError(s));
    EXPECT_EQ(lsClose(s), 0);
    EXPECT_EQ(readFile(file), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteRules, ::testing::ValuesIn(writeCases()),
                         [](const auto &info) { return std::string(info.param.name); });

using WriteStream = StreamTest;

TEST_F(WriteStream, WriteEmptiesTheFileAtOpen)
{
    // "w" empties the file within lsOpen itself, before any write or close.
    writeFile(path("f"), "old contents");
    LsStream *s = lsOpen(path("f").c_str(), "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(readFile(path("f")), "");
    EXPECT_EQ(lsClose(s), 0);
    EXPECT_EQ(readFile(path("f")), "");
}

TEST_F(WriteStream, BytesWaitUntilTheBufferIsFull)
{
    LsStream *s = lsOpen(path("f").c_str(), "w");
    ASSERT_NE(s, nullptr);
    // Exactly one buffer's worth of 4096 bytes stays held, and nothing reaches the disk yet.
    const std::string full(4096, 'z');
    ASSERT_EQ(lsWrite(full.data(), 1, full.size(), s), full.size());
    EXPECT_EQ(readFile(path("f")), "");
    // The 4097th byte makes the full buffer go out first; the LF itself stays buffered, so the
    // disk holds only the 'z's.
    ASSERT_EQ(lsWrite("\n", 1, 1, s), 1u);
    EXPECT_EQ(readFile(path("f")), full) << "a full buffer goes out before more is taken";
    // A zero count or a zero item size writes nothing and returns 0.
    EXPECT_EQ(lsWrite("x", 1, 0, s), 0u);
    EXPECT_EQ(lsWrite("x", 0, 1, s), 0u);
    ASSERT_EQ(lsWrite("ABCD", 2, 2, s), 2u) << "items, not bytes";
    EXPECT_EQ(lsClose(s), 0);
    // At close the buffered LF comes out as CR LF, followed by the four item bytes.
    EXPECT_EQ(readFile(path("f")), full + "\r\nABCD");
}

/*
 * What is on disk after each write: everything but the bytes since the
 * buffer last filled, whether a long run travels through the buffer or
 * past it. The expectation replays the rule itself: a buffer of 4096
 * handed-over bytes, written out (translated) when full and more follows.
 */
struct WriteOutCase {
    const char *name;
    const char *mode;
    std::vector<std::string> writes;
};

void PrintTo(const WriteOutCase &c, std::ostream *os) { *os << c.name; }

class WriteOutPoints : public StreamTest, public ::testing::WithParamInterface<WriteOutCase> {};

TEST_P(WriteOutPoints, DiskHoldsAllButTheLastBuffer)
{
    const WriteOutCase &c = GetParam();
    // For "w" and "a" mode[1] is the terminating NUL, so only "ab" counts as binary.
    const bool binary = c.mode[1] == 'b';
    LsStream *s = lsOpen(path("f").c_str(), c.mode);
    ASSERT_NE(s, nullptr);
    // `disk` is what the file must hold after each write; `pending` models the up to 4096 handed
    // bytes still in the buffer.
    std::string disk, pending;
    for (size_t i = 0; i < c.writes.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string &bytes = c.writes[i];
        for (char b : bytes) {
            // The buffer goes out only when it is full and another byte arrives: in
            // ExactBuffersWaitForMore, 8192 'x' leave 4096 on disk and 4096 pending, then the 4096
            // 'y' push the second 'x' block out while the 'y's wait.
            if (pending.size() == 4096) {
                // Text mode translates each block as a unit, so a written-out block holding LFs is
                // longer than 4096 bytes on disk.
                disk += binary ? pending : formatmodel::encodeText(pending);
                pending.clear();
            }
            pending += b;
        }
        ASSERT_EQ(lsWrite(bytes.data(), 1, bytes.size(), s), bytes.size());
        // Checked after every call, including calls whose run is longer than the buffer and passes
        // several write-out points at once.
        EXPECT_EQ(readFile(path("f")), disk);
    }
    EXPECT_EQ(lsClose(s), 0);
    // The close writes whatever is pending, translated the same way.
    EXPECT_EQ(readFile(path("f")), disk + (binary ? pending : formatmodel::encodeText(pending)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteOutPoints,
    ::testing::Values(
        WriteOutCase{"LongRunIntoEmptyBuffer", "w", {std::string(10000, 'x'), "y"}},
        WriteOutCase{"LongRunAfterBufferedBytes", "w", {"A\nB", std::string(10000, 'x'), "\n"}},
        WriteOutCase{"ExactBuffersWaitForMore", "w", {std::string(8192, 'x'), std::string(4096, 'y'), "\n"}},
        WriteOutCase{"OneOverABuffer", "w", {std::string(4097, 'x'), std::string(4095, 'y'), "z"}},
        WriteOutCase{"LfDeepInALongRun", "w", {"AB", std::string(9000, 'x') + "\n" + std::string(3000, 'y'), "\n"}},
        WriteOutCase{"LfRightAfterTheBulk", "w", {std::string(8192, 'x') + "\n", "z"}},
        WriteOutCase{"TextAppend", "a", {"A\n", std::string(20000, 'x'), "\n"}},
        WriteOutCase{"BinaryAppend", "ab", {"A\n", std::string(20000, '\n'), std::string(9000, 'x')}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WriteStream, AppendWritesAtTheEndAsItIsThen)
{
    for (const char *mode : {"a", "ab"}) {
        SCOPED_TRACE(mode);
        // Rewritten for each mode, so each pass starts from "AB\r\n".
        writeFile(path("f"), "AB\r\n");
        LsStream *s = lsOpen(path("f").c_str(), mode);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(lsWrite("CD\n", 1, 3, s), 3u);
        // Another writer (no lock asked) adds to the file meanwhile.
        const int fd = open(path("f").c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "XY", 2), 2);
        close(fd);
        // "XY" went in after "CD\n" was handed over but before the flush, and it lands first:
        // buffered bytes go to the end of the file as it is at write-out.
        ASSERT_EQ(lsFlush(s), 0);
        EXPECT_EQ(lsClose(s), 0);
        // mode[1] is 'b' for "ab" and NUL for "a", picking the bare LF or the CR LF.
        EXPECT_EQ(readFile(path("f")), std::string("AB\r\nXY") + (mode[1] ? "CD\n" : "CD\r\n"));
    }
}

/*
 * The switch carries on with the file it has open, whatever became of the
 * name meanwhile: the working directory changed, the file renamed, or
 * another file put in its place. And it never lets go of the file's lock.
 */
TEST_F(WriteStream, SwitchKeepsTheOpenFile)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The stream opens by a relative name from inside the temporary directory, and the working
    // directory is restored before any switch.
    ASSERT_EQ(chdir(path("").c_str()), 0);
    LsStream *s = lsOpen("rel", "w");
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(lsWrite("A\n", 1, 2, s), 2u);
    ASSERT_EQ(lsReopen("ab", s), s);
    ASSERT_EQ(lsWrite("B\n", 1, 2, s), 2u);
    // A new file then takes the old name; a switch that opened by name again would reach "other"
    // or a "rel" in the restored directory.
    ASSERT_EQ(rename(path("rel").c_str(), path("renamed").c_str()), 0);
    writeFile(path("rel"), "other");
    ASSERT_EQ(lsReopen("a", s), s);
    ASSERT_EQ(lsWrite("C\n", 1, 2, s), 2u);
    ASSERT_EQ(lsReopen("ab", s), s);
    // While the stream is open, a second writer and a second reader of the same file are both
    // refused with LS_EINUSE, so the switches kept the lock.
    EXPECT_EQ(lsOpen(path("renamed").c_str(), "a"), nullptr) << "another writer got in";
    EXPECT_EQ(lsErrno(), LS_EINUSE);
    EXPECT_EQ(lsOpen(path("renamed").c_str(), "r"), nullptr) << "another reader got in";
    EXPECT_EQ(lsErrno(), LS_EINUSE);
    ASSERT_EQ(lsWrite("D\n", 1, 2, s), 2u);
    EXPECT_EQ(lsClose(s), 0);
    // Pieces written in "w" or "a" got CR LF and those in "ab" kept a bare LF.
    EXPECT_EQ(readFile(path("renamed")), "A\r\nB\nC\r\nD\n");
    EXPECT_EQ(readFile(path("rel")), "other");
    // The relative name was never resolved against the restored directory.
    EXPECT_FALSE(hasEntry(std::string(cwd) + "/rel"));
}

/*
 * A reading stream has no write access a switch could turn to: it stays a
 * reading stream on its file, and what is written through it fails as it
 * would without the switch. The file is never opened for writing.
 */
TEST_F(WriteStream, SwitchOfAReadingStreamWritesNothing)
{
    writeFile(path("f"), "AB\r\nCD\r\n");
    LsStream *s = lsOpen(path("f").c_str(), "r");
    ASSERT_NE(s, nullptr);
    char line[16];
    size_t stored = 0;
    // The stored CR LF comes back as a single LF.
    ASSERT_NE(lsGets(line, sizeof line, s, &stored), nullptr);
    EXPECT_EQ(std::string(line, stored), "AB\n");
    EXPECT_EQ(lsReopen("ab", s), s);
    // In either mode each write returns 0 items.
    EXPECT_EQ(lsWrite("\n\n", 1, 2, s), 0u);
    EXPECT_EQ(lsReopen("a", s), s);
    EXPECT_EQ(lsWrite("XY", 1, 2, s), 0u);
    EXPECT_TRUE(lsError(s));
    EXPECT_EQ(lsOpen(path("f").c_str(), "a"), nullptr) << "its shared lock stays";
    EXPECT_NE(lsClose(s), 0) << "the failed write is reported at the close";
    // The file is byte for byte as it was before the open.
    EXPECT_EQ(readFile(path("f")), "AB\r\nCD\r\n");
}

// A pseudo-terminal in raw mode shows exactly the bytes the stream wrote.
class Terminal {
public:
    // If posix_openpt, grantpt or unlockpt fails, slave_ stays -1 and ok() reports false.
    Terminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        name_ = ptsname(master_);
        slave_ = open(name_.c_str(), O_RDWR | O_NOCTTY);
        struct termios t;
        if (slave_ >= 0 && tcgetattr(slave_, &t) == 0) {
            // cfmakeraw turns off output processing, so the terminal adds no CR before an LF; any
            // CR LF shown came from the stream.
            cfmakeraw(&t);
            tcsetattr(slave_, TCSANOW, &t);
        }
        // A non-blocking master lets shown() stop on a failed read once nothing is waiting instead
        // of blocking.
        fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~Terminal()
    {
        if (slave_ >= 0)
            close(slave_);
        if (master_ >= 0)
            close(master_);
    }
    bool ok() const { return slave_ >= 0; }
    const std::string &name() const { return name_; }
    int master() const { return master_; }
    // What the terminal has shown so far (nothing more arrives later: each
    // write into a pty is on the master side when it returns).
    std::string shown()
    {
        std::string out;
        char chunk[4096];
        ssize_t n;
        // Ends on 0 or on -1, which with the non-blocking master includes nothing waiting.
        while ((n = read(master_, chunk, sizeof chunk)) > 0)
            out.append(chunk, static_cast<size_t>(n));
        return out;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
};

TEST_F(WriteStream, TerminalGetsEverythingUpToTheLastLfAtOnce)
{
    Terminal tty;
    ASSERT_TRUE(tty.ok());
    LsStream *s = lsOpen(tty.name().c_str(), "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lsKind(s), LS_KIND_CHAR);
    EXPECT_TRUE(lsIsInteractive(s));
    // With no LF yet, "AB" stays buffered.
    ASSERT_EQ(lsWrite("AB", 1, 2, s), 2u);
    EXPECT_EQ(tty.shown(), "");
    // This write sends out everything up to its last LF in one go, each LF as CR LF, while "EF"
    // waits.
    ASSERT_EQ(lsWrite("\nCD\nEF", 1, 6, s), 6u);
    EXPECT_EQ(tty.shown(), "AB\r\nCD\r\n");
    // Each shown() returns only what arrived since the previous call, so after the flush it holds
    // just "EF".
    ASSERT_EQ(lsFlush(s), 0);
    EXPECT_EQ(tty.shown(), "EF");
    const std::string longLine = std::string(5000, 'x') + "\n" + "tail";
    // A line longer than the 4096-byte buffer still comes out whole with its CR LF, and "tail"
    // waits for the close.
    ASSERT_EQ(lsWrite(longLine.data(), 1, longLine.size(), s), longLine.size());
    EXPECT_EQ(tty.shown(), std::string(5000, 'x') + "\r\n");
    EXPECT_EQ(lsClose(s), 0);
    EXPECT_EQ(tty.shown(), "tail");
}

TEST_F(WriteStream, NullDeviceIsACharacterDevice)
{
    // "/dev/null" must open in all three modes and report the character kind and interactive.
    for (const char *mode : {"w", "a", "r"}) {
        LsStream *s = lsOpen("/dev/null", mode);
        ASSERT_NE(s, nullptr) << mode;
        EXPECT_EQ(lsKind(s), LS_KIND_CHAR);
        EXPECT_TRUE(lsIsInteractive(s));
        if (mode[0] == 'r') {
            // With a 10-byte buffer the first lsGets already returns null, so no piece comes back.
            EXPECT_EQ(readPieces(s, 10), std::vector<std::string>{});
        } else {
            // The write and the flush both report success even though the device keeps nothing.
            ASSERT_EQ(lsWrite("AB\nC", 1, 4, s), 4u);
            EXPECT_EQ(lsFlush(s), 0);
        }
        EXPECT_EQ(lsClose(s), 0);
    }
}

}  // namespace
