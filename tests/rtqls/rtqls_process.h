/*
 * rtqls run as a program of its own for a test: in the test's fresh
 * directory, with its exit status, standard output and error, and its peak
 * resident size (from the kernel's account of the finished child).
 */
#ifndef RTQLS_PROCESS_H
#define RTQLS_PROCESS_H

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

struct Outcome {
    int exit = -1;
    std::string out, err;
    long peakKb = 0;  // the peak resident size, KiB
};

class RtqlsProcess : public TempDirTest {
protected:
    /* rtqls with these arguments and settings (NAME=VALUE) in the test's
     * directory, RTQ_TRACE unset unless set here, without standard input. */
    Outcome rtqls(const std::vector<std::string> &args, const std::vector<std::string> &env = {})
    {
        const std::string outPath = path(".out"), errPath = path(".err");
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string where = dir();
        pid_t pid = testprocess::start(RTQLS_PROGRAM, args, -1, out, err, [&] {
            if (chdir(where.c_str()) != 0)
                _exit(126);
            unsetenv("RTQ_TRACE");
            for (const std::string &setting : env)
                putenv(const_cast<char *>(setting.c_str()));
        });
        close(out);
        close(err);
        Outcome o;
        int status = 0;
        struct rusage usage {};
        if (pid > 0 && wait4(pid, &status, 0, &usage) == pid)
            o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        o.peakKb = usage.ru_maxrss;
        o.out = testfiles::readFile(outPath);
        o.err = testfiles::readFile(errPath);
        unlink(outPath.c_str());
        unlink(errPath.c_str());
        return o;
    }

    /* The names in the test's directory, sorted. */
    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

#endif
