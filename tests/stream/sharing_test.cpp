/*
 * Sharing between processes: others may read a file a stream has open but
 * not write it, and a refused open changes nothing on disk. The platform's
 * open settles it on its own, so no handle ever exists that another opener
 * could get ahead of.
 */
#include "stream_fixture.h"

namespace {

struct ShareCase {
    const char *name;
    const char *held;  // the other process's mode
    const char *mine;
    int error;         // 0: both open
};

// Test names say enough; a byte dump of the case would not.
void PrintTo(const ShareCase &c, std::ostream *os) { *os << c.name; }

class Sharing : public StreamTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(Sharing, WithASecondProcess)
{
    const ShareCase &c = GetParam();
    const std::string file = path("f");
    const std::string original = "AB\r\n\x1a";
    writeFile(file, original);
    testprocess::Holder other(c.held, file);
    ASSERT_TRUE(other.ready()) << other.said();
    const std::string whileHeld = readFile(file);

    // The platform's open alone gives the answer.
    const intptr_t h = lsPlatformDefault.open(file.c_str(), c.mine[0] == 'r' ? LS_OPEN_READ : LS_OPEN_WRITE_CREATE);
    if (c.error == 0) {
        EXPECT_GE(h, 0);
    } else {
        EXPECT_EQ(h, -LS_PE_INUSE);
    }
    if (h >= 0) {
        EXPECT_EQ(lsPlatformDefault.close(h), 0);
    }

    lsSetErrno(0);
    LsStream *s = lsOpen(file.c_str(), c.mine);
    if (c.error == 0) {
        EXPECT_NE(s, nullptr) << lsErrno();
    } else {
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(lsErrno(), c.error);
        EXPECT_EQ(readFile(file), whileHeld) << "a refused open leaves the file as it was";
    }
    if (s != nullptr) {
        EXPECT_EQ(lsClose(s), 0);
    }
    EXPECT_EQ(other.finish(), 0);

    // Once the other process has closed, the same open succeeds.
    s = lsOpen(file.c_str(), c.mine);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lsClose(s), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Sharing,
    ::testing::Values(ShareCase{"ReadWhileWritten", "w", "r", LS_EINUSE},
                      ShareCase{"ReadWhileAppended", "a", "r", LS_EINUSE},
                      ShareCase{"WriteWhileRead", "r", "w", LS_EINUSE},
                      ShareCase{"AppendWhileRead", "r", "a", LS_EINUSE},
                      ShareCase{"WriteWhileWritten", "ab", "w", LS_EINUSE},
                      ShareCase{"TwoReaders", "r", "r", 0}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
