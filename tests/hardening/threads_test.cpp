/*
 * Eight threads at once on the real host run-time, each with files of its
 * own: OPEN, WRITE, READ and CLOSE in rounds, with error declaratives that
 * call the handler again (a nested guarded call on the same thread) and
 * some that end abnormally (a longjmp to the handler's recovery point).
 * Every file must read back as written, every declarative must have left
 * its record, and each thread's recovery point word must be back where it
 * was after every verb. Built with ThreadSanitizer in the tsan preset.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "rtqrlib/rtq_host.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 40;
constexpr int kRecords = 40;
constexpr uint32_t kMax = 32;

thread_local int abnormalEnds = 0;

void countAbnormalEnd(int, int, int, const char *, void *) { ++abnormalEnds; }

/* What one thread saw; checked on the main thread. */
struct Outcome {
    std::vector<std::string> problems;
    int declaratives = 0;
    int expectedDeclaratives = 0;
    int expectedAbnormal = 0;
    int abnormal = 0;
    size_t logRecords = 0;
};

std::string recordName(int thread, int round, int k)
{
    return "t" + std::to_string(thread) + "r" + std::to_string(round) + "k" + std::to_string(k);
}

// The thread's work, under a recovery point of its own so that word 0 holds
// a real value for every guarded call to put back.
void work(int thread, const std::string &dir, Outcome &out)
{
    rtq::Handler &handler = rtq::Handler::standard();
    rtq::File log({.name = dir + "/decl-" + std::to_string(thread) + ".log", .maxRecordLength = kMax}, &handler);
    if (log.open(rtq::OpenMode::Output) != 0) {
        out.problems.push_back("log open");
        return;
    }
    abnormalEnds = 0;

    const int outer = rtq::recoverable([&] {
        void *const word0 = rtq::threadBlock()[0];
        auto check = [&](const char *what, int status, int expected) {
            if (expected >= 10)
                ++out.expectedDeclaratives;
            if (status != expected)
                out.problems.push_back(std::string(what) + " gave " + std::to_string(status));
            if (rtq::threadBlock()[0] != word0)
                out.problems.push_back(std::string(what) + " left word 0 changed");
        };

        for (int round = 0; round < kRounds; ++round) {
            rtq::File file({.name = dir + "/t" + std::to_string(thread) + "-" + std::to_string(round) + ".txt",
                            .maxRecordLength = kMax},
                           &handler);
            // Odd threads' declaratives end abnormally on every other call;
            // all of them first write a record to the log (a nested WRITE).
            int calls = 0;
            file.setDeclarative([&](rtq::File &f, int) {
                ++out.declaratives;
                ++calls;
                log.write("status " + std::to_string(f.status()));
                if (thread % 2 == 1 && calls % 2 == 0) {
                    ++out.expectedAbnormal;
                    rtq::endDeclarativeAbnormally(thread + 1);
                }
            });

            std::vector<std::string> expected;
            check("OPEN OUTPUT", file.open(rtq::OpenMode::Output), 0);
            for (int k = 0; k < kRecords; ++k) {
                const std::string rec = recordName(thread, round, k);
                if (k % 7 == 3) {
                    check("WRITE 2 LINES", file.writeAfterLines(rec, 2), 0);
                    expected.push_back("");
                } else {
                    check("WRITE", file.write(rec + "   "), 0);
                }
                expected.push_back(rec);
                if (k % 9 == 5)
                    check("WRITE too long", file.write(std::string(kMax + 1, 'x')), 44);
            }
            check("CLOSE", file.close(), 0);

            check("OPEN INPUT", file.open(rtq::OpenMode::Input), 0);
            for (size_t i = 0; i < expected.size(); ++i) {
                check("READ", file.read(), 0);
                if (file.record() != expected[i]) {
                    out.problems.push_back("record " + std::to_string(i) + " is '" + std::string(file.record()) +
                                           "', not '" + expected[i] + "'");
                    break;
                }
            }
            check("READ at end", file.read(), 10);
            check("READ past end", file.read(), 46);
            check("CLOSE input", file.close(), 0);
        }
    });
    if (outer != 0)
        out.problems.push_back("the thread's own recovery point was resumed");
    out.abnormal = abnormalEnds;

    if (log.close() != 0)
        out.problems.push_back("log close");
    if (log.open(rtq::OpenMode::Input) != 0) {
        out.problems.push_back("log reopen");
        return;
    }
    while (log.read() == 0)
        ++out.logRecords;
    log.close();
}

TEST(Threads, EightThreadsWithNestedAndAbnormalDeclaratives)
{
    char tmpl[] = "/tmp/rtqthreads.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    rtq::setDebugStartMsgHook(countAbnormalEnd);
    std::vector<Outcome> outcomes(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Start together, so the verbs really overlap.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            work(t, dir, outcomes[t]);
        });
    for (auto &th : threads)
        th.join();
    rtq::setDebugStartMsgHook(nullptr);

    int totalDeclaratives = 0;
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        const Outcome &o = outcomes[t];
        for (const auto &p : o.problems)
            ADD_FAILURE() << p;
        // Refused WRITEs (44), AT END (10) and past the end (46).
        EXPECT_EQ(o.declaratives, o.expectedDeclaratives);
        EXPECT_GE(o.declaratives, kRounds * 3);
        EXPECT_EQ(o.logRecords, static_cast<size_t>(o.declaratives)) << "each declarative's nested WRITE";
        EXPECT_EQ(o.abnormal, o.expectedAbnormal);
        if (t % 2 == 1) {
            EXPECT_GT(o.abnormal, 0);
        }
        totalDeclaratives += o.declaratives;
    }
    std::filesystem::remove_all(dir);
    std::printf("[ figures  ] %d threads x %d rounds, %d declaratives\n", kThreads, kRounds, totalDeclaratives);
}

} // namespace
