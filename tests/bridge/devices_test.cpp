/*
 * KEYBOARD and DISPLAY on the process's own standard streams, side by side
 * with GnuCOBOL's own: what a READ leaves unread stays for the next reader
 * (an ACCEPT, KEYBOARD opened again), records of any length the FCD allows
 * go through both, and nothing is made in TMPDIR.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "tests/bridge/bridge_fixture.h"

namespace {

using namespace bridgetest;

class DeviceTest : public BridgeTest {
protected:
    /* The program with standard input from input.txt, through a pipe
     * (cat |) or as the file itself; its standard output. */
    Outcome runOn(const std::string &name, bool bridge, bool piped)
    {
        mkdir(path("tmp").c_str(), 0700);
        const std::string script = piped ? "cat input.txt | \"$0\" > screen.txt" : "\"$0\" < input.txt > screen.txt";
        const std::string where = dir();
        const std::string tmp = path("tmp");
        const pid_t pid = testprocess::start("/bin/sh", {"-c", script, program(name, bridge)}, -1, -1, -1, [&] {
            if (chdir(where.c_str()) != 0)
                _exit(126);
            setenv("TMPDIR", tmp.c_str(), 1);
            alarm(120);
        });
        Outcome r;
        r.exit = testprocess::finish(pid);
        r.out = file("screen.txt");
        return r;
    }
    bool tmpIsEmpty()
    {
        DIR *d = opendir(path("tmp").c_str());
        if (d == nullptr)
            return false;
        int entries = 0;
        while (readdir(d) != nullptr)
            ++entries;
        closedir(d);
        return entries == 2;  // . and ..
    }
};

TEST_F(DeviceTest, WhatKeyboardDidNotReadStaysForTheNextReader)
{
    put("input.txt", "l1\nl2\nl3\nl4\nl5\n");
    const std::string expected = "read 00 l1        \nread 00 l2        \naccept l3        \nopen 00\n"
                                 "read 00 l4        \nread 00 l5        \nread 10 l5        \n";
    for (bool piped : {false, true}) {
        for (bool bridge : {true, false}) {
            const Outcome r = runOn("keyboard", bridge, piped);
            EXPECT_EQ(r.exit, 0);
            EXPECT_EQ(r.out, expected) << (bridge ? "bridge" : "GnuCOBOL") << (piped ? " piped" : " file");
        }
    }
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(DeviceTest, RecordsOfAnyLengthGoThroughBothBetweenDisplayStatements)
{
    // Four records of 1,048,000 bytes, one of 8 MiB, and a short one.
    std::string input;
    for (char c : {'a', 'b', 'c', 'd'})
        input += std::string(1048000, c) + "\n";
    input += std::string(8u << 20, 'e') + "\nend\n";
    put("input.txt", input);
    std::string expected = "open 00 00\n";
    std::size_t at = 0;
    for (int n = 1; n <= 6; ++n) {
        const std::size_t end = input.find('\n', at) + 1;
        expected += "record 000" + std::to_string(n) + "\n" + input.substr(at, end - at) + "written 00\n";
        at = end;
    }
    expected += "records 0006 00 00\n";
    for (bool piped : {true, false}) {
        for (bool bridge : {true, false}) {
            const Outcome r = runOn("bigio", bridge, piped);
            EXPECT_EQ(r.exit, 0);
            const std::string out = lfOnly(r.out);
            EXPECT_EQ(out.size(), expected.size()) << (bridge ? "bridge" : "GnuCOBOL") << (piped ? " piped" : " file");
            EXPECT_TRUE(out == expected) << (bridge ? "bridge" : "GnuCOBOL") << (piped ? " piped" : " file");
        }
    }
    EXPECT_TRUE(tmpIsEmpty());
}

}  // namespace

namespace {

using namespace bridgetest;

TEST_F(BridgeTest, ADisplayStatementLandsWhereTheRecordsBeforeItLeftTheScreen)
{
    // A BEFORE phrase's motion (a plain WRITE's included) is on the screen
    // with its record, every line and a page's form feed, so a DISPLAY
    // statement lands below it; after a record written AFTER the line stays
    // open, and neither the next record nor the CLOSE ends it again. The
    // same bytes as GnuCOBOL's own DISPLAY file, CR LF for its LF.
    const Outcome r = run(program("screen", true), {});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "one\r\ns1\n"
                     "two\fs2\n"
                     "\r\n\nthrees3\n"
                     "four\r\n\ns4\n"
                     "\r\nfives5\n"
                     "six\r\n\fsevens6\n"
                     "eight\r\n\rnineend 00\n");
    const Outcome theirs = run(program("screen", false), {});
    EXPECT_EQ(theirs.exit, 0);
    EXPECT_EQ(lfOnly(r.out), theirs.out);
}

}  // namespace
