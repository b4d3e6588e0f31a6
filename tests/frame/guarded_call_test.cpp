/*
 * The guarded call with workers of our own: recovery points installed and put
 * back on both exits, the abnormal end reported once with the right values,
 * nesting through a declarative, and per-thread recovery points.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "frame/file_status.h"
#include "frame/guarded_call.h"
#include "rtqrlib/rtq_host.h"
#include "test_files.h"

namespace {

// One call of the debug start-message hook: its three integers, the code set it was given (stored
// as an empty string when null), its word1 argument, and what word 0 of the calling thread's block
// held at that moment.
struct DebugCall {
    int a, b, c;
    std::string codeSet;
    void *word1;
    void *word0AtCall;
};

// Each thread's calls live on its own frame, reached through a plain
// pointer: with emulated thread-local storage (mingw) a thread_local that has
// a destructor can be torn down out of order at thread exit, and the crash
// that follows comes at random.
std::vector<DebugCall> mainThreadDebugCalls;
// Every thread starts out pointing at the main thread's list. A worker thread repoints it at a
// list on its own stack before its first guarded call, so that list has to outlive the thread's
// last hook call.
thread_local std::vector<DebugCall> *debugCallsOfThread = &mainThreadDebugCalls;
std::vector<DebugCall> &debugCalls()
{
    return *debugCallsOfThread;
}

// What the process's locale calls its character set; on Windows, where the
// C library has no such query, the OEM code page of the "C" locale.
std::string localeCodeSet()
{
    return testfiles::localeCodeSet();
}

// Installed as the hook by SetUp. Capturing word 0 here shows which recovery point was current
// when the message went out, for example the outer one after the guarded call has put it back.
void recordDebugCall(int a, int b, int c, const char *codeSet, void *word1)
{
    debugCalls().push_back({a, b, c, codeSet ? codeSet : "", word1, rtq::threadBlock()[0]});
}

// What a worker saw; per thread, since several threads run workers at once.
struct Probe {
    void *word0InWorker = nullptr;
    bool reachedAfterReport = false;
    uint16_t status = 0;
};
// Reset on the main thread by SetUp; each pool thread resets its own copy, since thread_local
// gives it a fresh one.
thread_local Probe probe;

// A worker that ends its operation with probe.status, like READ or WRITE.
void reportingWorker(FileControlBlock *fcb, ProgramContext *ctx)
{
    // Word 0 as the guarded call installed it, which the tests compare with the point that was
    // current before the call.
    probe.word0InWorker = rtq::threadBlock()[0];
    fcb->statusCode = probe.status;
    reportFileStatus(fcb, ctx, fileDescriptionOf(fcb, ctx));
    // Reached only if the report returned. A declarative that ends abnormally unwinds past this
    // line to the guarded call's recovery point.
    probe.reachedAfterReport = true;
}

// A minimal spec shared by every test here: a name and a five-byte record length, with the other
// fields left at their defaults.
rtq::FileSpec recordsOnly()
{
    rtq::FileSpec spec;
    spec.name = "records-only";
    spec.maxRecordLength = 5;
    return spec;
}

class GuardedCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        debugCalls().clear();
        probe = Probe{};
        rtq::setDebugStartMsgHook(recordDebugCall);
    }
    // Removing the hook keeps any later code from recording into this fixture's lists.
    void TearDown() override { rtq::setDebugStartMsgHook(nullptr); }
};

struct EndCase {
    const char *name;
    uint16_t status;   // 10 and above runs the declarative
    int resumeWith;    // 0: the declarative returns normally
};

class GuardedCallEnd : public GuardedCall, public ::testing::WithParamInterface<EndCase> {};

TEST_P(GuardedCallEnd, PutsTheOuterRecoveryPointBackAndReportsAResumptionOnce)
{
    const EndCase &c = GetParam();
    rtq::File file(recordsOnly(), nullptr);
    int declarativeRuns = 0;
    file.setDeclarative([&declarativeRuns, resume = c.resumeWith](rtq::File &, int) {
        ++declarativeRuns;
        if (resume != 0)
            rtq::endDeclarativeAbnormally(resume);
    });
    probe.status = c.status;
    // A marker in word 1, so the test can check that the abnormal-end message carries the thread's
    // own word 1.
    rtq::threadBlock()[1] = reinterpret_cast<void *>(uintptr_t(0x5A5A));

    void *outer = nullptr;
    void *afterCall = nullptr;
    // recoverable returns nonzero only if something resumed into it. A zero here shows the guarded
    // call caught the declarative's abnormal end itself.
    int outerResumed = rtq::recoverable([&] {
        outer = rtq::threadBlock()[0];
        rtqGuardedCall(reportingWorker, &file.fcb(), &file.context());
        afterCall = rtq::threadBlock()[0];
    });

    // A resumption must land in the guarded call, never in the point above it.
    EXPECT_EQ(outerResumed, 0);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(afterCall, outer);
    EXPECT_NE(probe.word0InWorker, outer);
    EXPECT_NE(probe.word0InWorker, nullptr);
    EXPECT_EQ(declarativeRuns, c.status >= 10 ? 1 : 0);

    // A message is due only when the declarative runs (status 10 and above) and then ends
    // abnormally. A status of 10 with resumeWith 0 runs the declarative and sends nothing.
    bool abnormal = c.status >= 10 && c.resumeWith != 0;
    EXPECT_EQ(probe.reachedAfterReport, !abnormal);
    ASSERT_EQ(debugCalls().size(), abnormal ? 1u : 0u);
    if (abnormal) {
        const DebugCall &call = debugCalls()[0];
        EXPECT_EQ(call.a, 0);
        EXPECT_EQ(call.b, 1);
        EXPECT_EQ(call.c, 2);
        EXPECT_EQ(call.codeSet, localeCodeSet());
        EXPECT_EQ(call.word1, reinterpret_cast<void *>(uintptr_t(0x5A5A)));
        // Word 0 was already back at the outer point when the message was sent.
        EXPECT_EQ(call.word0AtCall, outer);
    }
}

// Success never runs the declarative. DeclarativeReturns runs it and gets no message. The two
// Resumed rows end abnormally from statuses 10 and 30 with different resumption values.
INSTANTIATE_TEST_SUITE_P(Ends, GuardedCallEnd,
                         ::testing::Values(EndCase{"Success", 0, 0},
                                           EndCase{"DeclarativeReturns", 10, 0},
                                           EndCase{"ResumedWith1", 10, 1},
                                           EndCase{"ResumedWith7", 30, 7}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GuardedCall, LeavesWordZeroEmptyWhenTheThreadHadNoRecoveryPoint)
{
    rtq::File file(recordsOnly(), nullptr);
    file.setDeclarative([](rtq::File &, int) { rtq::endDeclarativeAbnormally(1); });
    probe.status = 10;
    // With no recovery point outside, the guarded call must put back null and send its message
    // while word 0 is null.
    ASSERT_EQ(rtq::threadBlock()[0], nullptr);
    rtqGuardedCall(reportingWorker, &file.fcb(), &file.context());
    EXPECT_EQ(rtq::threadBlock()[0], nullptr);
    ASSERT_EQ(debugCalls().size(), 1u);
    EXPECT_EQ(debugCalls()[0].word0AtCall, nullptr);
}

// A routine run from the declarative of another one: the inner recovery
// point sits above the outer, and each end unwinds to its own.
struct NestCase {
    const char *name;
    bool innerAbnormal;
    bool outerAbnormal;
};

struct Nest {
    void *outerPoint = nullptr;      // word 0 inside the outer worker
    void *innerPoint = nullptr;      // word 0 inside the inner worker
    void *afterInner = nullptr;      // word 0 back in the outer declarative
    bool innerContinued = false;
    bool outerDeclarativeContinued = false;
};

class GuardedCallNesting : public GuardedCall, public ::testing::WithParamInterface<NestCase> {};

TEST_P(GuardedCallNesting, UnwindsEachEndToItsOwnRecoveryPoint)
{
    const NestCase &c = GetParam();
    rtq::File outerFile(recordsOnly(), nullptr);
    rtq::File innerFile(recordsOnly(), nullptr);
    static thread_local Nest nest;
    nest = Nest{};

    innerFile.setDeclarative([inner = c.innerAbnormal](rtq::File &, int) {
        if (inner)
            rtq::endDeclarativeAbnormally(5);
    });
    // The outer declarative runs a second guarded call on innerFile, whose status 30 runs the
    // inner declarative inside the outer one.
    outerFile.setDeclarative([&innerFile, outer = c.outerAbnormal](rtq::File &, int) {
        rtqGuardedCall(
            [](FileControlBlock *fcb, ProgramContext *ctx) {
                nest.innerPoint = rtq::threadBlock()[0];
                fcb->statusCode = 30;
                reportFileStatus(fcb, ctx, fileDescriptionOf(fcb, ctx));
                nest.innerContinued = true;
            },
            &innerFile.fcb(), &innerFile.context());
        nest.afterInner = rtq::threadBlock()[0];
        if (outer)
            rtq::endDeclarativeAbnormally(3);
        nest.outerDeclarativeContinued = true;
    });

    void *base = nullptr;
    void *afterAll = nullptr;
    int resumed = rtq::recoverable([&] {
        base = rtq::threadBlock()[0];
        rtqGuardedCall(
            [](FileControlBlock *fcb, ProgramContext *ctx) {
                nest.outerPoint = rtq::threadBlock()[0];
                fcb->statusCode = 10;
                reportFileStatus(fcb, ctx, fileDescriptionOf(fcb, ctx));
            },
            &outerFile.fcb(), &outerFile.context());
        afterAll = rtq::threadBlock()[0];
    });

    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(afterAll, base);
    EXPECT_NE(nest.outerPoint, base);
    EXPECT_NE(nest.innerPoint, nest.outerPoint);
    // Whether the inner call ends normally or abnormally, it hands word 0 back to the outer
    // worker's point.
    EXPECT_EQ(nest.afterInner, nest.outerPoint);
    EXPECT_EQ(nest.innerContinued, !c.innerAbnormal);
    EXPECT_EQ(nest.outerDeclarativeContinued, !c.outerAbnormal);

    // Messages come innermost first. The inner abnormal end carries the outer worker's point; the
    // outer one carries the base point from recoverable.
    std::vector<void *> expectedWord0;
    if (c.innerAbnormal)
        expectedWord0.push_back(nest.outerPoint);
    if (c.outerAbnormal)
        expectedWord0.push_back(base);
    ASSERT_EQ(debugCalls().size(), expectedWord0.size());
    for (size_t i = 0; i < expectedWord0.size(); ++i)
        EXPECT_EQ(debugCalls()[i].word0AtCall, expectedWord0[i]) << "message " << i;
}

INSTANTIATE_TEST_SUITE_P(Ends, GuardedCallNesting,
                         ::testing::Values(NestCase{"BothNormal", false, false},
                                           NestCase{"InnerAbnormal", true, false},
                                           NestCase{"OuterAbnormal", false, true},
                                           NestCase{"BothAbnormal", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GuardedCall, ThreadsKeepTheirOwnRecoveryPoints)
{
    constexpr int threads = 8;
    constexpr int rounds = 40;
    struct Result {
        int wrongWord0 = 0;
        int wrongLanding = 0;
        size_t messages = 0;
        size_t resumptions = 0;
        int foreignWord1 = 0;
    };
    std::vector<Result> results(threads);
    // Holds every thread until all have set up, so their guarded calls overlap.
    std::barrier start(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            Result &r = results[t];
            void *myWord1 = reinterpret_cast<void *>(uintptr_t(0x1000 + t));
            rtq::threadBlock()[1] = myWord1;
            std::vector<DebugCall> myDebugCalls;
            // Repointed before any guarded call, so this thread's messages never land in the main
            // thread's list.
            debugCallsOfThread = &myDebugCalls;
            probe = Probe{};
            rtq::File file(recordsOnly(), nullptr);
            int resumeWith = 0;
            file.setDeclarative([&resumeWith](rtq::File &, int) {
                if (resumeWith != 0)
                    rtq::endDeclarativeAbnormally(resumeWith);
            });
            start.arrive_and_wait();
            int abnormal = 0;
            for (int i = 0; i < rounds; ++i) {
                // Roughly a third of rounds return normally. For example, t = 1 and i = 2 give (3)
                // % 3 == 0, so resumeWith is 0; t = 0 and i = 1 give 1 + 1 = 2.
                resumeWith = (i + t) % 3 == 0 ? 0 : 1 + (i % 7);
                probe.status = 10;
                abnormal += resumeWith != 0;
                void *outer = nullptr;
                void *after = nullptr;
                int landed = rtq::recoverable([&] {
                    outer = rtq::threadBlock()[0];
                    rtqGuardedCall(reportingWorker, &file.fcb(), &file.context());
                    after = rtq::threadBlock()[0];
                    std::this_thread::yield();
                });
                r.wrongLanding += landed != 0;
                // After each round, word 0 inside recoverable must be back at its outer point, and
                // once recoverable returns it must be null again, as it was before.
                r.wrongWord0 += after != outer || rtq::threadBlock()[0] != nullptr;
            }
            r.messages = debugCalls().size();
            r.resumptions = size_t(abnormal);
            for (const DebugCall &call : debugCalls())
                r.foreignWord1 += call.word1 != myWord1;
        });
    }
    for (std::thread &thread : pool)
        thread.join();
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_EQ(results[t].wrongLanding, 0);
        EXPECT_EQ(results[t].wrongWord0, 0);
        // Exactly one message per abnormal round, and none for rounds whose declarative returned.
        EXPECT_EQ(results[t].messages, results[t].resumptions);
        EXPECT_EQ(results[t].foreignWord1, 0);
    }
}

}  // namespace
