/*
 * The comparer judged on made-up runs (it must part what differs and let
 * through exactly the listed differences), and the fixed rows: scenarios
 * the generator once found differing (and the faults), run through
 * both builds for good.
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
    // A record after an AFTER record: on its line in GnuCOBOL's own disk
    // file; on standard output the bridge's DISPLAY file does the same.
    {"AfterRecordLine", "N 06 p.txt\n", "", "", {{"p.txt", "x\r\nhead\r\nDET\r\n"}}, {{"p.txt", "x\nheadDET\n"}}, true},
    {"AfterRecordLineTwiceOver", "N 06 p.txt\n", "", "", {{"p.txt", "x\r\nhead\r\nDET\r\nmore\r\n"}},
     {{"p.txt", "x\nheadDETmore\n"}}, true},
    {"StandardOutputIsNeverJoined", "", "x\r\nhead\r\nDET\r\n", "x\nheadDET\n", {}, {}, false},
    {"AfterRecordLineOnlyWhenTheTextIsTheTwo", "", "head\r\nDET\r\n", "headDEX\n", {}, {}, false},
    {"PageAfterALineEnd", "", "two\r\fhead\r\n", "two\n\fhead\n", {}, {}, true},
    {"PageThenLineEnd", "", "two\r\f\r\n", "two\f", {}, {}, true},
    {"PageThenAnEmptyRecord", "", "two\r\f\r\n", "two\f\r", {}, {}, true},
    {"APageIsNotALine", "", "two\r\nhead\r\n", "two\fhead\n", {}, {}, false},
    {"OverprintAtTheEnd", "", "a\r\nb\r\n", "a\nb\r", {}, {}, true},
    {"AnEmptyLineBegunByACarriageReturn", "", "a\r\n\r\n", "a\n\r", {}, {}, true},
    {"TwoCarriageReturnsAreOne", "", "ab\r\rc\r\n", "ab\rc\n", {}, {}, true},
    {"AnOverprintIsNotALine", "", "ab\r\nc\r\n", "ab\rc\n", {}, {}, false},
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

// ------------------------------------------------------------ fixed rows

struct Row {
    const char *name;
    const char *scenario;
};

const Row kRows[] = {
    // GnuCOBOL's own CLOSE of a device not open is 00, in every form.
    {"CloseOfADeviceNotOpen", "C 09\nL 07\nU 09\nC 07\nL 10\n"},
    // A device is never locked.
    {"DeviceOpensAgainAfterCloseWithLock", 
     "O 09 O\nL 09\nO 09 O\nW 09 N 0 3 ab\nC 09\nO 07 I\nL 07\nO 07 I\nR 07\n"},
    {"DeleteFileAfterARefusedOpen", 
     "file c.txt LF 5 ab\nN 02 c.txt\nN 06 nodir/p.txt\nO 06 O\nD 02\nO 02 I\n"},
    {"OverprintFirstAndLast", "N 06 p.txt\nO 06 O\nW 06 A 0 8 i_\nW 06 B 0 5 x\n"},
    {"PageLastThenExit", "N 06 sub/p.txt\nO 06 O\nW 06 BP 0 149 60fj_pr\n"},
    {"AfterThenBeforePage", "N 06 p.txt\nO 06 O\nW 06 AP 0 4677 d6jx7_vpd\nW 06 BP 0 18 ygfl\nC 06\n"},
    {"CalledProgramsFileClosedThenSorted", 
     "file e.txt LF 83 oqd\nfile e.txt LF 9 aqd\nN 01 a.txt\nN 02 $AGREE_DIR/e.txt\nK NM a.txt\nK OW\nK WR\nK CL\n"
     "X\nS 2\nO 01 I\nR 01\nR 01\nR 01\nR 01\n"},
    {"FolderOpenedForInput", "N 03 sub\nO 03 I\nR 03\nC 03\nO 03 O\nO 03 E\n"},
    {"ScriptsInFoldersOfTheirOwn", 
     "dir c1/sub\ndir c2/sub\nZ 00 c1\nN 01 a.txt\nO 01 O\nW 01 N 0 5 x\nZ 00 ../c2\nW 01 N 0 2 y\nC 01\n"
     "O 01 O\nW 01 N 0 3 z\nC 01\nO 01 I\nR 01\n"},
    {"RecordsPastOneMiBToTheEndAndBeyond", 
     "N 01 a.txt\nO 01 O\nW 01 N 0 1100000 xyz\nW 01 N 0 0 q\nW 01 N 0 1200000 k_\nC 01\nO 01 I\nR 01\nR 01\n"
     "R 01\nR 01\nR 01\nC 01\n"},
    {"KeyboardAfterAnAccept", 
     "stdin LF 5 k1\nstdin CRLF 70 k2\nstdin LF 60000 k4\nstdin NONE 3 k3\nA\nO 07 I\nR 07\nR 07\nR 07\nR 07\nR 07\n"
     "O 09 O\nW 09 BP 0 3 pg\nW 09 N 0 2 ln\n"},
    // The faults, mended on another branch.
    {"RetriedOpenUsesTheNewName", 
     "file there.txt LF 5 hello\nN 01 absent.txt\nO 01 I\nN 01 there.txt\nO 01 I\nR 01\n"},
    {"CancelledProgramsFileBeforeASort", 
     "K NM log.txt\nK OW\nK WR\nK WR\nX\nN 01 log.txt\nN 02 out.txt\nS 1\nO 01 I\nR 01\n"},
    {"SameRecordAreaOnOneName", 
     "file a.txt LF 3 abc\nN 04 a.txt\nN 05 a.txt\nO 04 I\nO 05 I\nR 04\nC 04\nC 05\nO 04 I\nL 04\nO 05 I\n"},
    {"KeyboardInputLeftAtClose", 
     "stdin LF 2 l1\nstdin LF 2 l2\nstdin LF 2 l3\nstdin LF 2 l4\nstdin LF 2 l5\nO 07 I\nR 07\nR 07\nC 07\nA\n"
     "O 07 I\nR 07\nR 07\n"},
    {"KeyboardLargeRecordsOnAPipe", 
     "stdin-pipe\nstdin LF 1048000 a\nstdin LF 1048000 b\nstdin LF 1048000 c\nstdin LF 1048000 d\nO 08 I\nR 08\n"
     "R 08\nR 08\nR 08\nR 08\n"},
    {"DisplayRecordsPastOneMiB", "O 10 O\nW 10 N 0 1100000 d\nW 10 N 0 1100000 e\nC 10\n"},
    // Found here: the name a file's first verb met is kept until an OPEN
    // succeeds, whatever the ASSIGN item says by then.
    {"FirstVerbBeforeAnyOpenKeepsTheName", 
     "file a.txt LF 3 abc\nR 01\nN 01 a.txt\nO 01 I\nR 01\nN 02 b.txt\nC 02\nN 02 sub\nO 02 O\n"},
    // Found here: DISPLAY owed a BEFORE phrase's other lines to its next
    // record, and ended an AFTER record's line again at its next record,
    // CLOSE or the program's end, after the program's DISPLAY statements.
    {"DisplayBeforeTwoLines", "O 09 O\nW 09 B 2 3 abc\nW 09 N 0 2 zz\nC 09\n"},
    {"DisplayBeforeZero", "O 09 O\nW 09 B 0 5 4nv1\nC 09\n"},
    {"DisplayAfterPageLeftOpen", "N 03 sub/d.txt\nO 09 O\nD 03\nW 09 AP 0 2111 y_\nO 03 O\n"},
    // Every phrase between DISPLAY statements: an AFTER record's line is
    // left open for the next statement, BEFORE's motion comes at once.
    {"DisplayEveryPhrase", 
     "O 09 O\nW 09 A 2 3 abc\nW 09 B 0 2 zz\nW 09 A 0 2 yy\nW 09 BP 0 2 pp\nW 09 A 1 2 qq\nW 09 A 3 2 rr\n"
     "W 09 AP 0 2 ss\nW 09 B 3 2 tt\nW 09 N 0 2 uu\nC 09\nO 09 O\nW 09 A 1 2 vv\nC 09\n"},
};

class RowTest : public ::testing::TestWithParam<Row> {};

TEST_P(RowTest, AgreesWithGnuCobolsOwnFiles)
{
    const Row &row = GetParam();
    const Builds builds{AGREE_BRIDGE, AGREE_GNUCOBOL};
    EXPECT_EQ(compareScenario(fromText(row.scenario), builds), "");
}

INSTANTIATE_TEST_SUITE_P(Found, RowTest, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace agreement
