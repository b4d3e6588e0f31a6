/*
 * COBOL programs through libcob's own features after (and around) files the
 * bridge opened and closed: SORT and MERGE USING and GIVING, DELETE FILE, a
 * refused OPEN, a file left open at STOP RUN, CANCEL of a called program
 * with its file open, and an ASSIGN item never given storage. Each scenario
 * runs through the bridge and with GnuCOBOL's own files: the same statuses,
 * the same records (CR LF aside), a normal end.
 */
#include <cctype>
#include <string>
#include <vector>

#include "tests/bridge/bridge_fixture.h"

namespace {

using namespace bridgetest;

struct LifeCase {
    const char *scenario;
    const char *name;                         // the second argument
    const char *out;                          // what the program DISPLAYs, both builds
    std::vector<std::pair<const char *, const char *>> files;  // as GnuCOBOL leaves them
};

// SORT GIVING writes through libcob itself (LF lines) in both builds.
const LifeCase kLifeCases[] = {
    {"sort", "",
     "sort +000000000 00   \nread 00 aa  \nread 00 bb  \nclose 00\n",
     {{"in.txt", "bb\naa\n"}, {"out.txt", "aa\nbb\n"}}},
    {"merge", "",
     "merge +000000000   \nread 00 aa  \nread 00 ab  \n",
     {{"in.txt", "aa\nbb\n"}, {"in2.txt", "ab\ncc\n"}, {"out.txt", "aa\nab\nbb\ncc\n"}}},
    {"delete", "", "delete 00\nopen 35\ndelete 35\nopen 00\ndelete 00\n", {{"in.txt", nullptr}}},
    {"leftopen", "", "read 00 aa  \nread 00 bb  \n", {{"in.txt", "bb\naa\nzz\n"}, {"out.txt", "aa\nbb\n"}}},
    {"cancel", "", "sub open 00 call 1\nsub write 00\nsub open 00 call 1\nsub write 00\n", {{"sub.txt", "s\ns\n"}}},
    {"null", "", "open 31\nwrite 48\n", {{"field with NULL address", nullptr}}},
    // An OPEN refused (35, 30, 31) and tried again under another name.
    {"retry", "absent.txt", "open 35\nopen 00\nread 00 hello   \n", {{"absent.txt", nullptr}}},
    {"retryout", "nodir/x.txt", "open 30\nopen 00\nread 00 hello   \n", {{"nodir", nullptr}}},
    {"retry", "", "open 31\nopen 00\nread 00 hello   \n", {{"there.txt", "hello\n"}}},
    {"retrybased", "", "open 31\nopen 31\nopen 00\nread 00 hello   \n", {{"there.txt", "hello\n"}}},
    // A CANCELled program's file, closed by libcob, is closed in full.
    {"cancelsort", "", "sort +000000000\nopen 00\nread 00 l2  \n", {{"log.txt", "l2\nl1\n"}, {"out.txt", "l1\nl2\n"}}},
    // Two SELECTs of one name sharing one record area are two files.
    {"samearea", "", "open 00 00\nread a 00 sa  \nread b 00 sa  \nclose 00 00\n", {{"same.txt", "sa\n"}}},
    {"samelock", "", "open 38 00\nread b 00 sa  \n", {{"same.txt", "sa\n"}}},
    {"lockdelete", "", "delete 38\n", {{"in.txt", "bb\naa\n"}}},
};

void PrintTo(const LifeCase &c, std::ostream *os)
{
    *os << c.scenario << " " << c.name;
}

std::string rowName(const LifeCase &c)
{
    std::string name = c.scenario;
    for (const char *p = c.name; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

class LifeTest : public BridgeTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(LifeTest, LibcobsOwnFeaturesFindTheFilesAsGnuCobolLeavesThem)
{
    const LifeCase &c = GetParam();
    for (bool bridge : {true, false}) {
        const char *who = bridge ? "bridge" : "GnuCOBOL";
        clear({"in.txt", "in2.txt", "out.txt", "sub.txt", "stdout.txt", "log.txt", "same.txt"});
        put("sub.txt", "");
        put("there.txt", "hello\n");
        Outcome r = run(program("lifecycle", bridge), {c.scenario, c.name});
        EXPECT_EQ(r.exit, 0) << who;
        EXPECT_EQ(r.out, c.out) << who;
        for (const auto &[name, bytes] : c.files) {
            if (bytes == nullptr) {
                EXPECT_FALSE(testfiles::hasEntry(path(name))) << who << " " << name;
                continue;
            }
            EXPECT_EQ(lfOnly(file(name)), bytes) << who << " " << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, LifeTest, ::testing::ValuesIn(kLifeCases),
                         [](const auto &info) { return rowName(info.param); });

}  // namespace
