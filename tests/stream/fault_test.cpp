/*
 * Failures: a real short write at the file size limit, and through the
 * platform table what the kernel will not do on demand (a failing read, a
 * failing open, interrupted calls, out of memory).
 */
#include <signal.h>
#include <sys/resource.h>

#include "fault_injector.h"
#include "format_model.h"
#include "stream_fixture.h"

#include "stream/ls_impl.h"

namespace {

using Faults = StreamTest;

TEST_F(Faults, ShortWriteAtTheFileSizeLimit)
{
    const std::string file = path("f");
    std::string handed;
    for (int i = 0; i < 3 * 4096; ++i)
        handed += i % 64 == 63 ? '\n' : static_cast<char>('a' + i % 26);
    const size_t limit = 6000;
    const std::string report = inChild([&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit r = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0)
            return "setrlimit failed";
        LsStream *s = lsOpen(file.c_str(), "w");
        if (s == nullptr)
            return "open failed";
        std::string bad;
        const char *data = handed.data();
        // Two buffers fit under the limit once translated; the third does not.
        if (lsWrite(data, 1, 4096, s) != 4096 || lsWrite(data + 4096, 1, 4096, s) != 4096)
            bad += "early write failed; ";
        if (lsError(s))
            bad += "indicator set too early; ";
        if (lsWrite(data + 8192, 1, 4096, s) >= 4096)
            bad += "the write that hit the limit took everything; ";
        if (!lsError(s))
            bad += "indicator not set; ";
        if (lsWrite("x", 1, 1, s) != 0)
            bad += "a later write took bytes; ";
        if (lsFlush(s) == 0)
            bad += "flush succeeded; ";
        if (lsClose(s) == 0)
            bad += "close succeeded; ";
        return bad;
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(readFile(file), formatmodel::encodeText(handed).substr(0, limit)) << "bytes before the failure are on disk";
}

TEST_F(Faults, ShortWriteFailsTheClose)
{
    const std::string file = path("f");
    const std::string report = inChild([&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit r = {3, 3};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0)
            return "setrlimit failed";
        LsStream *s = lsOpen(file.c_str(), "w");
        if (s == nullptr)
            return "open failed";
        if (lsWrite("AB\n", 1, 3, s) != 3)
            return "buffered write failed";
        return lsClose(s) != 0 ? "" : "close succeeded";
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(readFile(file), "AB\r");
}

// Each platform error, and the library error number it stands for.
const struct {
    int platformError;
    int error;
} kErrorMap[] = {{LS_PE_NOTFOUND, LS_ENOTFOUND}, {LS_PE_INUSE, LS_EINUSE}, {LS_PE_NOMEM, LS_ENOMEM},
                 {LS_PE_ISDIR, LS_EREFUSED},   {LS_PE_REFUSED, LS_EREFUSED}, {LS_PE_IO, LS_EREFUSED}};

TEST_F(Faults, ReadErrorSetsTheIndicator)
{
    writeFile(path("f"), "ABC\r\nDEF");
    struct Case {
        size_t failing;
        std::vector<std::string> before;  // lines delivered before the failure
        size_t storedAtFailure;
    };
    for (const Case &c : {Case{1, {}, 0}, Case{2, {"ABC\n"}, 3}}) {
        SCOPED_TRACE(c.failing);
        LsStream *s = nullptr;
        char buffer[64];
        size_t stored = 0;
        {
            faults::Injector injector(&lsPlatform, &lsPlatformDefault);
            injector.failNth(faults::Entry::Read, c.failing);
            s = lsOpen(path("f").c_str(), "r");
            ASSERT_NE(s, nullptr);
            for (const auto &line : c.before) {
                ASSERT_NE(lsGets(buffer, sizeof buffer, s, &stored), nullptr);
                EXPECT_EQ(std::string(buffer, stored), line);
            }
            EXPECT_EQ(lsGets(buffer, sizeof buffer, s, &stored), nullptr);
            EXPECT_TRUE(injector.fired());
        }
        EXPECT_EQ(stored, c.storedAtFailure) << "what was stored before the failure is counted";
        EXPECT_TRUE(lsError(s));
        EXPECT_FALSE(lsEof(s));
        // The indicator stays: no more reads, though the file is readable.
        EXPECT_EQ(lsGets(buffer, sizeof buffer, s, &stored), nullptr);
        EXPECT_EQ(lsGetc(s), -1);
        EXPECT_EQ(lsClose(s), 0) << "a failed read does not fail the close";
    }
}

/*
 * What a switch can still fail on: writing out what the old mode buffered
 * (here at a real file size limit), or a mode it cannot reach without
 * opening anew. Either way the stream is released with its handle and its
 * lock, and what reached the file before stays.
 */
TEST_F(Faults, FailedSwitchReleasesTheStream)
{
    const struct {
        const char *label;
        const char *from;
        const char *to;
        rlim_t limit;       // RLIM_INFINITY: none
        const char *disk;
    } cases[] = {
        {"write-out at the limit, to binary", "w", "ab", 2, "AB"},
        {"write-out at the limit, back to text", "ab", "a", 1, "A"},
        {"a mode no switch reaches", "w", "w", RLIM_INFINITY, "AB\r\n"},
        {"an unknown mode", "a", "rb", RLIM_INFINITY, "AB\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = path(std::string("f") + c.from + c.to);
        const std::string report = inChild([&]() -> std::string {
            signal(SIGXFSZ, SIG_IGN);
            const size_t before = lsOpenCount();
            LsStream *s = lsOpen(file.c_str(), c.from);
            if (s == nullptr)
                return "open failed";
            if (lsWrite("AB\n", 1, 3, s) != 3)
                return "write failed";
            struct rlimit r = {c.limit, c.limit};
            if (c.limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &r) != 0)
                return "setrlimit failed";
            if (lsReopen(c.to, s) != nullptr)
                return "the switch succeeded";
            std::string bad;
            if (lsErrno() != LS_EREFUSED)
                bad += "error number " + std::to_string(lsErrno()) + "; ";
            if (lsOpenCount() != before)
                bad += "not released; ";
            // Its lock went with it: the file can be opened for writing again.
            LsStream *again = lsOpen(file.c_str(), "ab");
            if (again == nullptr)
                bad += "the lock outlived the stream; ";
            else
                lsClose(again);
            return bad;
        });
        EXPECT_EQ(report, "");
        EXPECT_EQ(testfiles::hex(readFile(file)), testfiles::hex(c.disk)) << "what reached the file before stays";
    }
}

TEST_F(Faults, OpenFailuresMapByMeaning)
{
    faults::Injector injector(&lsPlatform, &lsPlatformDefault);
    for (const auto &c : kErrorMap) {
        injector.arm(faults::Fault{faults::only(faults::Entry::Open), faults::Effect::Error, -c.platformError}, 1);
        lsSetErrno(0);
        EXPECT_EQ(lsOpen(path("f").c_str(), "w"), nullptr);
        EXPECT_TRUE(injector.fired());
        EXPECT_EQ(lsErrno(), c.error) << c.platformError;
    }
    EXPECT_FALSE(hasEntry(path("f")));
}

// A session that touches every entry; returns what it saw.
std::string session(const std::string &file)
{
    std::string seen;
    LsStream *s = lsOpen(file.c_str(), "w");
    if (s == nullptr)
        return "open w failed";
    std::string data;
    for (int i = 0; i < 9000; ++i)
        data += i % 7 == 0 ? '\n' : i % 5 == 0 ? '\r' : 'x';
    seen += std::to_string(lsWrite(data.data(), 1, data.size(), s)) + ";";
    seen += lsReopen("ab", s) == s ? "ab;" : "ab failed;";
    seen += std::to_string(lsWrite("\n\x1a", 1, 2, s)) + ";";
    seen += lsReopen("a", s) == s ? "a;" : "a failed;";
    seen += std::to_string(lsWrite("end", 1, 3, s)) + ";";
    seen += std::to_string(lsClose(s)) + ";";
    seen += std::to_string(lsExists(file.c_str())) + ";";
    s = lsOpen(file.c_str(), "r");
    if (s == nullptr)
        return seen + "open r failed";
    for (const auto &line : readPieces(s, 4000))
        seen += line + "|";
    seen += std::to_string(lsError(s));
    seen += std::to_string(lsEof(s));
    seen += std::to_string(lsClose(s));
    return seen;
}

// Every entry answers "interrupted" on every other call.
TEST_F(Faults, InterruptedCallsAreRetriedUnseen)
{
    const std::string expected = session(path("plain"));
    const std::string expectedFile = readFile(path("plain"));
    size_t interruptions = 0;
    {
        faults::Injector injector(&lsPlatform, &lsPlatformDefault);
        injector.arm(faults::Fault{faults::kAnyEntry, faults::Effect::Error, -LS_PE_INTR}, 1, 2);
        EXPECT_EQ(session(path("interrupted")), expected);
        for (const faults::Call &c : injector.calls())
            interruptions += c.failed;
    }
    EXPECT_EQ(readFile(path("interrupted")), expectedFile);
    EXPECT_GT(interruptions, 20u);
}

}  // namespace
