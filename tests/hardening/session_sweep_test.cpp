/*
 * A whole session (write a file, extend it, read it back) run again and
 * again through the loaded handler with one fault at platform call 1, 2, 3,
 * ... of each kind, until a run meets no fault. The program is a careful
 * one: it stops at the first status it did not expect and closes the file.
 * Every run must show the fault where it happened, leave a prefix of the
 * fault-free file on disk, and hold no handle or memory afterwards. The
 * host is each platform's (sweep_host.h): the same sweep runs on Windows.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fault_injector.h"
#include "host/rtq_records.h"
#include "sweep_host.h"
#include "test_files.h"

using faults::Effect;
using faults::Entry;
using faults::Injector;
using faults::only;
using sweephost::SessionFile;
using testfiles::readFile;
using testfiles::TempDir;

namespace {

/* A kind of fault, swept over every call it can hit. */
struct Fault {
    const char *name;
    faults::Fault fault;
    bool invisible;  // a caller must never see it: the session runs as if there were none
};
void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }

const Fault kFaults[] = {
    {"FailOpen", {only(Entry::Open)}, false},
    {"FailRead", {only(Entry::Read)}, false},
    {"FailWrite", {only(Entry::Write)}, false},
    {"ShortWrite", {only(Entry::Write), Effect::ShortWrite}, false},
    {"PartialWrite", {only(Entry::Write), Effect::PartialWrite}, true},
    {"FailSeek", {only(Entry::Seek)}, false},
    {"FailTruncate", {only(Entry::Truncate)}, false},
    {"OpenInUse", {only(Entry::Open), Effect::Error, -LS_PE_INUSE}, false},  // another opener holds the file
    {"FailKind", {only(Entry::Kind)}, false},
    {"FailExists", {only(Entry::Exists)}, false},
    {"FailClose", {only(Entry::Close)}, false},
    {"Interrupt", {faults::kAnyEntry, Effect::Error, -LS_PE_INTR}, true},
};

enum class Verb { Open, Write, Read, Close };
enum class Advance { None, Lines, Page };

struct Step {
    Verb verb;
    uint16_t mode = 0;
    std::string record = {};
    Advance advance = Advance::None;
    uint32_t lines = 0;
};

constexpr uint32_t kMaxRecord = 4096;

// Records large enough that the stream's buffer fills in the middle of a
// WRITE, and one holding LFs (each becomes CR LF on disk).
std::string bulk(size_t n, char seed)
{
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (seed + i) % 26);
    for (size_t i = 97; i < n; i += 211)
        s[i] = '\n';
    s.back() = 'Z';
    return s;
}

std::vector<Step> writingSteps()
{
    return {
        {Verb::Open, RTQ_MODE_OUTPUT},
        {Verb::Write, 0, "alpha"},
        {Verb::Write, 0, "bravo  \t", Advance::Lines, 1},
        {Verb::Write, 0, bulk(3000, 1), Advance::Lines, 3},
        {Verb::Write, 0, "charlie", Advance::Lines, 0},
        {Verb::Write, 0, "delta", Advance::Page},
        {Verb::Write, 0, bulk(2500, 7)},
        {Verb::Close},
        {Verb::Open, RTQ_MODE_EXTEND},
        {Verb::Write, 0, "echo"},
        {Verb::Write, 0, "foxtrot", Advance::Lines, 2},
        {Verb::Write, 0, "golf", Advance::Page},
        {Verb::Write, 0, bulk(4000, 3), Advance::Lines, 1},
        {Verb::Write, 0, ""},
        {Verb::Write, 0, "hotel", Advance::Lines, 3},
        {Verb::Close},
        {Verb::Open, RTQ_MODE_INPUT},
    };
}

/* What one run of the session did. */
struct SessionRun {
    std::vector<Step> steps;            // as carried out, READs included
    std::vector<int> statuses;          // one per step
    std::vector<std::string> records;   // one per READ with status 0
    int firstUnexpected = -1;           // step index
    int closeAfterFailure = -1;         // status of the careful program's CLOSE
    size_t closeCalls = 0;              // CLOSE routine calls made
    size_t genericCloses = 0;           // _rtqGenericClose calls seen
    std::string disk;
    int descriptorsBefore = 0;
    int descriptorsAfter = 0;
};

class Session {
public:
    // Records of five bytes are flushed as they are written, so some write
    // failures come at a flush, where the WRITE does not report them and the
    // next verb must.
    explicit Session(const std::string &path) : file_(path, kMaxRecord, 5) {}

    int perform(const Step &s)
    {
        switch (s.verb) {
        case Verb::Open:
            return file_.open(s.mode);
        case Verb::Write:
            if (s.advance == Advance::Lines)
                return file_.writeLines(s.record, s.lines);
            if (s.advance == Advance::Page)
                return file_.writePage(s.record);
            return file_.write(s.record);
        case Verb::Read:
            return file_.read();
        case Verb::Close:
            ++closeCalls;
            return file_.close();
        }
        return -1;
    }

    std::string record() const { return file_.record(); }
    size_t closeCalls = 0;

private:
    SessionFile file_;
};

/*
 * Runs the session. With a reference run given, each step's status is
 * compared with the reference one and the run stops at the first that
 * differs; without, READs go on until one is unsuccessful.
 */
SessionRun runSession(const TempDir &dir, Injector *plan, const SessionRun *reference)
{
    SessionRun run;
    const std::string path = dir.path("session.txt");
    ::remove(path.c_str());
    sweephost::resetCloses();
    run.descriptorsBefore = sweephost::openHandles();
    {
        Session session(path);
        std::vector<Step> script = writingSteps();
        for (size_t i = 0;; ++i) {
            Step step{Verb::Read};
            if (i < script.size())
                step = script[i];
            else if (reference && i >= reference->steps.size())
                break;
            else if (reference)
                step = reference->steps[i];
            if (plan)
                plan->setStep(static_cast<int>(i));
            const int status = session.perform(step);
            run.steps.push_back(step);
            run.statuses.push_back(status);
            if (step.verb == Verb::Read && status == 0)
                run.records.push_back(session.record());
            if (reference ? status != reference->statuses[i] : (status != 0 && step.verb != Verb::Read)) {
                run.firstUnexpected = static_cast<int>(i);
                if (step.verb == Verb::Write || step.verb == Verb::Read) {
                    if (plan)
                        plan->setStep(-1);
                    run.closeAfterFailure = session.perform(Step{Verb::Close});
                }
                break;
            }
            if (!reference && step.verb == Verb::Read && status != 0) {
                // The end of the file: close it, as the last step.
                run.steps.push_back(Step{Verb::Close});
                run.statuses.push_back(session.perform(Step{Verb::Close}));
                break;
            }
        }
        run.closeCalls = session.closeCalls;
    }
    run.genericCloses = sweephost::genericCloses();
    run.descriptorsAfter = sweephost::openHandles();
    // A file the failed OPEN never made holds nothing, a prefix of anything.
    run.disk = readFile(path, "");
    return run;
}

bool isPrefix(const std::string &part, const std::string &whole)
{
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

/* The status a step must show for the fault (where it shows). */
int statusFor(const Fault &fault, Verb verb)
{
    if (verb == Verb::Open && fault.fault.error == -LS_PE_INUSE)
        return 41;
    return 30;
}

struct SweepFigures {
    size_t positions = 0;
    size_t runs = 0;
};

SweepFigures totals;

class SessionSweep : public ::testing::TestWithParam<Fault> {
protected:
    void TearDown() override { sweephost::restoreTable(); }
};

TEST_P(SessionSweep, EveryPositionShowsWhereItFailedAndKeepsAPrefix)
{
    const Fault &fault = GetParam();
    ASSERT_NE(sweephost::table(), nullptr);
    TempDir dir;

    const SessionRun reference = runSession(dir, nullptr, nullptr);
    ASSERT_EQ(reference.firstUnexpected, -1);
    ASSERT_EQ(reference.statuses.end()[-2], 10) << "the reading ends AT END";
    ASSERT_GT(reference.records.size(), 10u);
    ASSERT_GT(reference.disk.size(), 9000u);

    Injector plan(sweephost::table(), sweephost::tableDefault());
    // Runs whose fault met a WRITE with a multi-line advance, where the mode
    // switch writes out the buffer: the one failure the switch can still meet.
    size_t inMultiLineAdvance = 0;
    size_t position = 1;
    for (;; ++position) {
        ASSERT_LT(position, 5000u) << "the sweep does not end";
        plan.arm(fault.fault, position);
        const SessionRun run = runSession(dir, &plan, &reference);
        SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(position) +
                     ", fired in step " + std::to_string(plan.firedAtStep()));
        ++totals.runs;

        EXPECT_EQ(run.descriptorsAfter, run.descriptorsBefore) << "a handle was left open";
        EXPECT_EQ(run.genericCloses, run.closeCalls) << "every CLOSE hands the file to the host";
        EXPECT_TRUE(isPrefix(run.disk, reference.disk))
            << "disk holds " << run.disk.size() << " bytes, not a prefix of the " << reference.disk.size();
        for (size_t i = 0; i < run.records.size(); ++i)
            EXPECT_EQ(run.records[i], reference.records[i]) << "record " << i;

        if (!plan.fired() || fault.invisible) {
            EXPECT_EQ(run.firstUnexpected, -1)
                << "status " << (run.firstUnexpected >= 0 ? run.statuses[run.firstUnexpected] : 0) << " at step "
                << run.firstUnexpected;
            EXPECT_EQ(run.disk, reference.disk);
            EXPECT_EQ(run.records.size(), reference.records.size());
            if (!plan.fired())
                break;
            continue;
        }

        const int at = plan.firedAtStep();
        ASSERT_GE(at, 0);
        const Step &failing = reference.steps[at];
        inMultiLineAdvance += failing.verb == Verb::Write && failing.advance == Advance::Lines && failing.lines >= 2;
        ASSERT_GE(run.firstUnexpected, 0) << "the fault in step " << at << " was never reported";
        const Verb verb = reference.steps[at].verb;
        // A failed flush is not the WRITE's to report, and a READ that drops
        // the character after a full record reads ahead: the next verb sees
        // those (the stream's error stays set).
        const int latest = verb == Verb::Read || verb == Verb::Write ? at + 1 : at;
        EXPECT_GE(run.firstUnexpected, at) << "reported before it happened";
        EXPECT_LE(run.firstUnexpected, latest) << "reported late";
        EXPECT_EQ(run.statuses[run.firstUnexpected], statusFor(fault, run.steps[run.firstUnexpected].verb));
        if (run.closeAfterFailure >= 0) {
            EXPECT_TRUE(run.closeAfterFailure == 0 || run.closeAfterFailure == 30) << run.closeAfterFailure;
        }
        if (HasFailure())
            break;
    }
    const std::string name = fault.name;
    if (name == "FailWrite" || name == "ShortWrite" || name == "FailSeek") {
        EXPECT_GE(inMultiLineAdvance, 1u) << "the sweep never met the mode switch's write-out";
    }
    totals.positions += position - 1;
    RecordProperty("positions", static_cast<int>(position - 1));
    std::printf("[ figures  ] %s: %zu positions swept, %zu runs, %zu in a multi-line advance\n",
                fault.name, position - 1, position, inMultiLineAdvance);
}

INSTANTIATE_TEST_SUITE_P(Faults, SessionSweep,
                         ::testing::ValuesIn(kFaults),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
