/*
 * The bridge's tables on their own: the ADVANCING plan, with the table of
 * phrases in docs/bridge.md as its cases, and the op code table beside that
 * file's list of operations.
 */
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/advance.h"
#include "bridge/opcodes.h"
#include "host/rtq_records.h"

namespace {

using namespace rtqbridge;

constexpr uint8_t kLines = RTQ_ADVANCE_PHRASE;
constexpr uint8_t kPage = RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE;
const HandlerWrite kPlain{false, 0, 1};
HandlerWrite record(uint8_t flags, uint32_t count) { return {false, flags, count}; }
HandlerWrite empty(uint8_t flags, uint32_t count) { return {true, flags, count}; }
const Owed kNothing{};
Owed lines(unsigned n) { return {Owed::Lines, n}; }
const Owed kPageOwed{Owed::Page, 0};
Phrase after(unsigned n) { return {true, false, n}; }
Phrase before(unsigned n) { return {false, false, n}; }
const Phrase kAfterPage{true, true, 0};
const Phrase kBeforePage{false, true, 0};

struct PlanCase {
    const char *name;    // the docs/bridge.md row it stands for
    Owed owed;           // what the record before still owes
    bool recordBefore;   // the file has a record already
    Phrase phrase;
    std::vector<HandlerWrite> writes;
    Owed owedAfter;
};

// docs/bridge.md's ADVANCING table, row by row. The handler's own rules: k line
// ends between two records (k = 0: CR), a first record AFTER k preceded by
// max(1, k - 1) empty lines, a page as CR FF.
const PlanCase kPlanCases[] = {
    {"AfterRecordThenAfterN", kNothing, true, after(3), {record(kLines, 3)}, kNothing},
    {"FirstRecordAfterOne", kNothing, false, after(1), {record(kLines, 1)}, kNothing},
    {"FirstRecordAfterTwoIsTwoEmptyLines", kNothing, false, after(2), {record(kLines, 3)}, kNothing},
    {"BeforeMThenAfterNIsMPlusN", lines(2), true, after(3), {record(kLines, 5)}, kNothing},
    {"BeforeZeroThenAfterZeroOverprints", lines(0), true, after(0), {record(kLines, 0)}, kNothing},
    {"BeforePageThenAfterNIsAPageThenN", kPageOwed, true, after(2), {empty(kPage, 1), record(kLines, 2)}, kNothing},
    {"BeforePageThenAfterZeroIsThePage", kPageOwed, true, after(0), {record(kPage, 1)}, kNothing},
    {"AnyThenAfterPage", lines(1), true, kAfterPage, {record(kPage, 1)}, kNothing},
    {"BeforePageThenAfterPageIsAnEmptyPage", kPageOwed, true, kAfterPage, {empty(kPage, 1), record(kPage, 1)},
     kNothing},
    {"AfterRecordThenBeforeHasItsOwnLine", kNothing, true, before(3), {kPlain}, lines(3)},
    {"BeforeOneThenPlain", lines(1), true, before(1), {kPlain}, lines(1)},
    {"BeforeMThenBeforeIsMLines", lines(2), true, before(1), {record(kLines, 2)}, lines(1)},
    {"BeforeZeroThenBeforeOverprints", lines(0), true, before(1), {record(kLines, 0)}, lines(1)},
    {"BeforePageThenBeforeIsAPage", kPageOwed, true, kBeforePage, {record(kPage, 1)}, kPageOwed},
};

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, WritesAsTheDocumentedTableSays)
{
    const PlanCase &c = GetParam();
    const AdvancePlan plan = planWrite(c.owed, c.recordBefore, c.phrase);
    ASSERT_EQ(plan.count, static_cast<int>(c.writes.size()));
    for (int i = 0; i < plan.count; ++i) {
        EXPECT_EQ(plan.writes[i].empty, c.writes[i].empty) << i;
        EXPECT_EQ(plan.writes[i].flags, c.writes[i].flags) << i;
        EXPECT_EQ(plan.writes[i].count, c.writes[i].count) << i;
    }
    EXPECT_TRUE(plan.owedAfter == c.owedAfter);
}

INSTANTIATE_TEST_SUITE_P(Documented, PlanTest, ::testing::ValuesIn(kPlanCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PlanClose, WritesWhatTheLastBeforePhraseOwes)
{
    // m lines: the handler's CLOSE ends the last line, an empty record the
    // m - 1 after it; a page: an empty record after a form feed.
    const struct {
        Owed owed;
        std::vector<HandlerWrite> writes;
    } cases[] = {{kNothing, {}}, {lines(1), {}}, {lines(3), {empty(kLines, 2)}}, {kPageOwed, {empty(kPage, 1)}}};
    for (const auto &c : cases) {
        const AdvancePlan plan = planClose(c.owed);
        ASSERT_EQ(plan.count, static_cast<int>(c.writes.size())) << c.owed.lines;
        for (int i = 0; i < plan.count; ++i)
            EXPECT_TRUE(plan.writes[i] == c.writes[i]) << c.owed.lines;
    }
}

/* The paragraph under docs/bridge.md's "## Operations". */
std::string operationsParagraph()
{
    std::ifstream in(RTQ_BRIDGE_DOC);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::string heading = "## Operations\n\n";
    const std::size_t found = all.find(heading);
    if (found == std::string::npos)
        return std::string();
    const std::size_t start = found + heading.size();
    return all.substr(start, all.find("\n\n", start) - start);
}

TEST(OperationTable, IsTheDocumentedList)
{
    const std::string documented = operationsParagraph();
    ASSERT_FALSE(documented.empty());
    // Every code the list names, one by one or as a range.
    std::set<unsigned> named;
    const std::regex code("0x([0-9A-F]{4})(-0x([0-9A-F]{4}))?");
    for (std::sregex_iterator it(documented.begin(), documented.end(), code), end; it != end; ++it) {
        const unsigned first = std::stoul((*it)[1], nullptr, 16);
        const unsigned last = (*it)[3].matched ? std::stoul((*it)[3], nullptr, 16) : first;
        for (unsigned c = first; c <= last; ++c)
            named.insert(c);
    }
    std::size_t count = 0;
    const Operation *table = operations(count);
    std::set<unsigned> served;
    for (std::size_t i = 0; i < count; ++i) {
        const Operation &op = table[i];
        unsigned char bytes[2] = {static_cast<unsigned char>(op.code >> 8), static_cast<unsigned char>(op.code)};
        EXPECT_EQ(&operationOf(bytes), &op) << std::hex << op.code;
        EXPECT_NE(documented.find(op.word), std::string::npos) << op.word;
        if (op.verb == Verb::NoOp)
            continue;  // named by word alone
        served.insert(op.code);
        EXPECT_TRUE(named.count(op.code)) << "served, not documented: 0x" << std::hex << op.code;
    }
    // 0xFA83, between documented codes, is no operation
    // of libcob's (answered 91).
    const std::set<unsigned> knownGaps = {0xFA83};
    for (unsigned c : named)
        EXPECT_TRUE(served.count(c) || knownGaps.count(c)) << "documented, not served: 0x" << std::hex << c;
    // What is not in the table is no operation.
    const unsigned char unknown[][2] = {{0xFA, 0x83}, {0xFA, 0xF4}, {0x12, 0x0C}, {0x00, 0xF5}};
    for (const auto &bytes : unknown)
        EXPECT_EQ(operationOf(bytes).verb, Verb::Unknown) << int(bytes[0]) << " " << int(bytes[1]);
    unsigned char reversed[2] = {0xFA, 0x08};
    EXPECT_EQ(operationOf(reversed).variant, Variant::OpenInput);  // "0xFA08 as INPUT"
}

}  // namespace
