/*
 * The verb trace of a program on the host API, a second process started
 * with RTQ_TRACE set: threads writing at once get whole lines each, with
 * their own thread number; a declarative that ends abnormally still has its
 * verb's line, before the lines of verbs it ran itself, and the verbs after
 * it are traced as before; a forked child traces under its own numbers.
 * With RTQ_TRACE=- and standard error closed, the trace writes nowhere:
 * the files that take descriptor 2 hold their records alone.
 */
#include <fcntl.h>
#include <dirent.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

namespace {

using Fields = std::vector<std::string>;

std::vector<Fields> traceLines(const std::string &text)
{
    std::vector<Fields> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Fields fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        out.push_back(fields);
    }
    return out;
}

std::string base(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

class TraceTest : public TempDirTest {};

TEST_F(TraceTest, ThreadsAndAbnormalDeclarativesEachGetTheirOwnWholeLines)
{
    const std::string trace = path("trace.log");
    const int err = open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = testprocess::start(RTQ_TRACE_HOST, {dir()}, -1, -1, err,
                                   [&] { setenv("RTQ_TRACE", trace.c_str(), 1); });
    close(err);
    ASSERT_EQ(testprocess::finish(pid), 0) << testfiles::readFile(path("stderr.txt"));

    std::map<std::string, std::vector<Fields>> byFile;
    std::map<std::string, std::set<std::string>> threadsOf;
    for (const Fields &line : traceLines(testfiles::readFile(trace))) {
        ASSERT_EQ(line.size(), 10u) << "a line torn or mixed";
        byFile[base(line[9])].push_back(line);
        threadsOf[base(line[9])].insert(line[2]);
    }
    for (const char *name : {"t1.dat", "t2.dat"}) {
        ASSERT_EQ(byFile[name].size(), 102u) << name;
        EXPECT_EQ(threadsOf[name].size(), 1u) << name;
        EXPECT_EQ(byFile[name].front()[3], "OPEN");
        EXPECT_EQ(byFile[name].back()[3], "CLOSE");
    }
    EXPECT_NE(*threadsOf["t1.dat"].begin(), *threadsOf["t2.dat"].begin());
    // The forked child: a process of its own, whose one thread is its main
    // thread (the thread number is the process number), not the parent's.
    ASSERT_EQ(byFile["child.dat"].size(), 2u);
    for (const Fields &line : byFile["child.dat"]) {
        EXPECT_EQ(line[2], line[1]) << "the child's thread number";
        EXPECT_NE(line[1], byFile["decl.dat"].front()[1]);
    }

    // The main thread's verbs, in order: VERB PHRASE ASKED DONE STATUS USE NAME.
    std::vector<std::string> mainThread;
    for (const Fields &line : traceLines(testfiles::readFile(trace)))
        if (base(line[9]) == "decl.dat" || base(line[9]) == "side.dat")
            mainThread.push_back(line[3] + " " + line[4] + " " + line[5] + " " + line[6] + " " + line[7] + " " +
                                 line[8] + " " + base(line[9]));
    EXPECT_EQ(mainThread, (std::vector<std::string>{
                              "OPEN OUTPUT - - 00 - decl.dat",
                              "WRITE - 7 0 44 USE decl.dat",
                              "OPEN OUTPUT - - 00 - side.dat",
                              "WRITE - 1 1 00 - side.dat",
                              "CLOSE - - - 00 - side.dat",
                              "WRITE - 2 2 00 - decl.dat",
                              "CLOSE - - - 00 - decl.dat",
                              "WRITE - 4 0 48 USE decl.dat",
                              "OPEN INPUT - - 00 - decl.dat",
                              "READ - 5 2 00 - decl.dat",
                              "CLOSE - - - 00 - decl.dat",
                          }));
}

TEST_F(TraceTest, ToStandardErrorClosedTheDataFilesHoldTheirRecordsAlone)
{
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = testprocess::start(RTQ_TRACE_HOST, {dir()}, in, -1, -1, [] {
        setenv("RTQ_TRACE", "-", 1);
        close(STDERR_FILENO);
    });
    close(in);
    ASSERT_EQ(testprocess::finish(pid), 0);

    std::string threadFile;
    for (int i = 0; i < 100; ++i)
        threadFile += "record " + std::to_string(i) + "\r\n";
    EXPECT_EQ(testfiles::readFile(path("t1.dat")), threadFile);
    EXPECT_EQ(testfiles::readFile(path("t2.dat")), threadFile);
    // Whichever file took descriptor 2: no trace line in any.
    DIR *d = opendir(dir().c_str());
    ASSERT_NE(d, nullptr);
    int files = 0;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        ++files;
        const std::string text = testfiles::readFile(path(e->d_name));
        EXPECT_EQ(text.find(" OPEN "), std::string::npos) << e->d_name << ": " << text;
        EXPECT_EQ(text.find(" CLOSE "), std::string::npos) << e->d_name << ": " << text;
    }
    closedir(d);
    EXPECT_EQ(files, 5) << "t1, t2, side, decl and the child's";
}

}  // namespace
