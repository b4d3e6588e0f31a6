/*
 * What the bridge's tests share: COBOL programs compiled twice (through the
 * bridge and with GnuCOBOL's own files) run as second processes in a fresh
 * directory, and a control description as libcob builds one, for calling
 * the entry directly.
 */
#ifndef RTQ_TESTS_BRIDGE_FIXTURE_H
#define RTQ_TESTS_BRIDGE_FIXTURE_H

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

// libcob's header last: it defines field-name macros.
#include "bridge/rtqfh.h"

namespace bridgetest {

using testfiles::hex;
using testfiles::readFile;
using testfiles::writeFile;

using Env = std::vector<std::pair<std::string, std::string>>;

inline std::string program(const std::string &name, bool bridge)
{
    return std::string(RTQ_COBOL_DIR) + "/" + name + (bridge ? ".bridge" : ".gnucobol");
}

inline std::string example(const std::string &name)
{
    return readFile(std::string(RTQ_EXAMPLES_DIR) + "/" + name);
}

/* Line ends LF only, as GnuCOBOL writes them. */
inline std::string lfOnly(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

struct Outcome {
    int exit = -1;
    std::string out;
};

class BridgeTest : public TempDirTest {
protected:
    BridgeTest() : TempDirTest("rtqbridge") {}

    /* Runs the program in the test's directory with extra environment and
     * the given standard input; standard output into `outFile` (appended to
     * what is there, at its end) and returned. */
    Outcome run(const std::string &exe, const std::vector<std::string> &args, const Env &env = {},
            const std::string &input = "", const std::string &outFile = "stdout.txt")
    {
        writeFile(path("stdin.txt"), input);
        int in = open(path("stdin.txt").c_str(), O_RDONLY | O_CLOEXEC);
        int out = open(path(outFile).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(in, 0);
        EXPECT_GE(out, 0);
        const off_t start = lseek(out, 0, SEEK_END);
        const std::string where = dir();
        pid_t pid = testprocess::start(exe, args, in, out, -1, [&] {
            if (chdir(where.c_str()) != 0)
                _exit(126);
            for (const auto &[name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            if (guardSeconds_ != 0) {
                signal(SIGALRM, SIG_DFL);
                alarm(guardSeconds_);  // kept across exec
            }
        });
        close(in);
        close(out);
        Outcome r;
        r.exit = testprocess::finish(pid);
        r.out = readFile(path(outFile)).substr(static_cast<std::size_t>(start));
        return r;
    }

    std::string file(const std::string &name) { return readFile(path(name)); }
    // When not 0, SIGALRM ends a program that would run for ever.
    unsigned guardSeconds_ = 0;
    void put(const std::string &name, const std::string &bytes) { writeFile(path(name), bytes); }
    void clear(const std::vector<std::string> &names)
    {
        for (const auto &n : names)
            unlink(path(n).c_str());
    }
};

/* What stdio.cob shows for the input "alpha\nbeta\ngamma". */
inline constexpr char kStdioOut[] = "begin 00 00\n"
                         "got alpha\nALPHA\r\n"
                         "got beta\nBETA\r\n"
                         "got gamma\nGAMMA\r\n"
                         "end 00 00\n";

/* A control description as libcob builds one for a LINE SEQUENTIAL file. */
struct Fcd {
    FCD3 fcd{};
    std::string name;
    std::vector<unsigned char> record;

    Fcd(const std::string &fileName, unsigned maxLength) : name(fileName), record(maxLength, ' ')
    {
        fcd.fcdVer = FCD_VER_64Bit;
        fcd.fileOrg = ORG_LINE_SEQ;
        fcd.openMode = OPEN_NOT_OPEN;
        fcd.fnamePtr = name.data();
        STCOMPX2(name.size(), fcd.fnameLen);
        STCOMPX4(maxLength, fcd.maxRecLen);
        STCOMPX4(maxLength, fcd.curRecLen);
        fcd.recPtr = record.data();
    }
    std::string call(unsigned op)
    {
        unsigned char code[2];
        STCOMPX2(op, code);
        EXPECT_EQ(rtqfh(code, &fcd), 0);
        return std::string(reinterpret_cast<char *>(fcd.fileStatus), 2);
    }
    std::string write(const std::string &text)
    {
        std::memset(record.data(), ' ', record.size());
        std::memcpy(record.data(), text.data(), text.size());
        STCOMPX4(0x00210001, fcd.opt);  // BEFORE 1 LINE, as cobc passes a plain WRITE
        return call(OP_WRITE);
    }
};

}  // namespace bridgetest

#endif
