/*
 * The comparer judged on made-up runs (it must part what differs and let
 * through exactly the listed differences), and the fixed rows: scenarios
 * the generator once found differing, run through both builds for good.
 */
#include <gtest/gtest.h>

#include "compare.h"

namespace agreement {
namespace {

struct JudgeCase {
    const char *name;
    const char *script;  // script lines, one a line
    std::string bridgeOut, gnucobolOut;
    std::map<std::string, std::string> bridgeFiles, gnucobolFiles;
    bool same;
};

const std::map<std::string, std::string> kFolder = {{"sub/", ""}};

const JudgeCase kJudgeCases[] = {
    {"EqualOutputs", "O 01 I\n", "00001 O 01 35\n", "00001 O 01 35\n", {}, {}, true},
    {"AStatusDiffers", "O 01 I\n", "00001 O 01 00\n", "00001 O 01 35\n", {}, {}, false},
    {"ARecordDiffers", "R 01\n", "00001 R 01 00\n00001 [ab]\n", "00001 R 01 00\n00001 [abc]\n", {}, {}, false},
    {"ALineMissing", "R 01\n", "00001 R 01 00\n", "00001 R 01 00\n00001 []\n", {}, {}, false},
    {"OptionalOutput", "N 03 x\nO 03 O\n", "00002 O 03 00\n", "00002 O 03 05\n", {}, {}, true},
    {"OptionalOutputOnlyForTheOptionalFile", "O 01 O\n", "00001 O 01 00\n", "00001 O 01 05\n", {}, {}, false},
    {"NoRewind", "U 01\n", "00001 U 01 00\n", "00001 U 01 07\n", {}, {}, true},
    {"PlainCloseIsNotNoRewind", "C 01\n", "00001 C 01 00\n", "00001 C 01 07\n", {}, {}, false},
    {"KeyboardForOutput", "O 07 O\n", "00001 O 07 37\n", "00001 O 07 30\n", {}, {}, true},
    {"KeyboardForInputIsNotADeviceMode", "O 07 I\n", "00001 O 07 37\n", "00001 O 07 30\n", {}, {}, false},
    {"DirectoryForOutput", "N 01 sub\nO 01 O\n", "00002 O 01 30\n", "00002 O 01 37\n", kFolder, kFolder, true},
    {"DirectoryInputLeavesItsSelectOutTillItsNextOpen",
     "N 01 sub\nO 01 I\nR 01\nC 01\nO 01 I\n",
     "00002 O 01 30\n00003 R 01 47\n00004 C 01 42\n00005 O 01 30\n",
     "00002 O 01 00\n00003 R 01 10\n00004 C 01 00\n00005 O 01 00\n", kFolder, kFolder, true},
    {"DirectoryInputOnlyForAFolder", "N 01 a.txt\nO 01 I\n", "00002 O 01 30\n", "00002 O 01 00\n", kFolder, kFolder,
     false},
    {"DirectoryInputStillComparesOtherSelects", "N 01 sub\nO 01 I\nR 02\n", "00002 O 01 30\n00003 R 02 47\n",
     "00002 O 01 00\n00003 R 02 46\n", kFolder, kFolder, false},
    {"DeleteStaleError", "D 02\n", "00001 D 02 00\n", "00001 D 02 35\n", {}, {}, true},
    {"DeleteStaleErrorOfTheBridgesBuild", "D 02\n", "00001 D 02 37\n", "00001 D 02 35\n", {}, {}, true},
    {"DeleteOfAnOpenFileIsNotStale", "D 02\n", "00001 D 02 41\n", "00001 D 02 00\n", {}, {}, false},
    {"DeleteOfALockedFileIsNotStale", "D 02\n", "00001 D 02 00\n", "00001 D 02 38\n", {}, {}, false},
    // A record after an AFTER record: on its line in GnuCOBOL's own.
    {"AfterRecordLine", "", "x\r\nhead\r\nDET\r\n", "x\nheadDET\n", {}, {}, true},
    {"AfterRecordLineOnlyWhenTheTextIsTheTwo", "", "head\r\nDET\r\n", "headDEX\n", {}, {}, false},
    {"PageAfterALineEnd", "", "two\r\fhead\r\n", "two\n\fhead\n", {}, {}, true},
    {"APageIsNotALine", "", "two\r\nhead\r\n", "two\fhead\n", {}, {}, false},
    {"OverprintAtTheEnd", "", "a\r\nb\r\n", "a\nb\r", {}, {}, true},
    {"UnendedLastLineOfGnuCobol", "", "a\r\nb\r\n", "a\nb", {}, {}, true},
    {"TheBridgeEndsItsLastLine", "", "a\r\nb", "a\nb\n", {}, {}, false},
    {"FilesCrLfReadAsLf", "", "", "", {{"a.txt", "x\r\ny\r\n"}}, {{"a.txt", "x\ny\n"}}, true},
    {"AFileLeftOnlyByOne", "", "", "", {{"a.txt", ""}}, {}, false},
    {"AFileWithAnotherRecord", "", "", "", {{"a.txt", "x\r\ny\r\n"}}, {{"a.txt", "x\nz\n"}}, false},
    {"AFileWithAnEmptyLineMore", "", "", "", {{"a.txt", "x\r\n\r\n"}}, {{"a.txt", "x\n"}}, false},
    // An empty record after an AFTER record, in a file written with ADVANCING.
    {"PrintFileAfterRecordLine", "N 06 p.txt\n", "", "", {{"p.txt", "head\r\n\r\n"}}, {{"p.txt", "head\n"}}, true},
};

class JudgeTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeTest, PartsWhatDiffersAndOnlyThat)
{
    const JudgeCase &c = GetParam();
    const Scenario s = fromText(c.script);
    agreement::Run b, g;  // named in full: testing::Test has a Run() of its own
    b.exit = g.exit = 0;
    b.out = c.bridgeOut;
    g.out = c.gnucobolOut;
    b.files = c.bridgeFiles;
    g.files = c.gnucobolFiles;
    const std::string diffs = compareRuns(s, b, g);
    EXPECT_EQ(diffs.empty(), c.same) << diffs;
}

INSTANTIATE_TEST_SUITE_P(Cases, JudgeTest, ::testing::ValuesIn(kJudgeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(JudgeEndTest, ImplicitCloseWarningsAloneAreNotCompared)
{
    agreement::Run b, g;
    b.exit = g.exit = 0;
    g.err = "libcob: warning: implicit CLOSE of D1 ('a.txt')\n";
    EXPECT_EQ(compareRuns(Scenario{}, b, g), "");
    b.err = "libcob: error: something else\n";
    EXPECT_NE(compareRuns(Scenario{}, b, g), "");
}

TEST(JudgeEndTest, AHungOrFailedRunIsADifference)
{
    agreement::Run b, g;  // named in full: testing::Test has a Run() of its own
    b.exit = g.exit = 0;
    b.hung = true;
    EXPECT_NE(compareRuns(Scenario{}, b, g), "");
    b.hung = false;
    b.exit = 1;
    EXPECT_NE(compareRuns(Scenario{}, b, g), "");
}

// The generator is a pure function of its seed, so a printed seed is a
// reproducer.
TEST(GeneratorTest, ASeedGivesTheSameScenarioEveryTime)
{
    for (uint64_t seed : {1u, 77u, 123456u}) {
        const std::string text = toText(generate(seed, Mix{}));
        EXPECT_EQ(text, toText(generate(seed, Mix{})));
        EXPECT_EQ(text, toText(fromText(text)));
    }
    EXPECT_NE(toText(generate(1, Mix{})), toText(generate(2, Mix{})));
}

}  // namespace
}  // namespace agreement
