/*
 * rtqls run as a program of its own for a test: in the test's fresh
 * directory, with its exit status, standard output and error, and its peak
 * resident size (from the kernel's account of the finished child).
 */
#ifndef RTQLS_PROCESS_H
#define RTQLS_PROCESS_H

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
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
        Settings settings;
        settings.env = env;
        return rtqls(args, settings);
    }

    /* How else the program is started. */
    struct Settings {
        std::vector<std::string> env;
        const char *output = nullptr;  // standard output to this device (not read back)
        uid_t user = 0;                // when not 0, the program runs as this user and group
        int umask = -1;                // when not -1, the program's umask
        unsigned guardSeconds = 0;     // when not 0, SIGALRM ends a program that hangs
        std::string program = RTQLS_PROGRAM;  // another program, handed rtqls as its first words
        std::vector<std::string> before;      // those words
    };

    Outcome rtqls(const std::vector<std::string> &args, const Settings &settings)
    {
        const std::string outPath = path(".out"), errPath = path(".err");
        int out = settings.output != nullptr ? open(settings.output, O_WRONLY | O_CLOEXEC)
                                             : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string where = dir();
        std::vector<std::string> words = settings.before;
        words.insert(words.end(), args.begin(), args.end());
        pid_t pid = testprocess::start(settings.program, words, -1, out, err, [&] {
            if (settings.user != 0 && (setgroups(0, nullptr) != 0 || setgid(settings.user) != 0 ||
                                       setuid(settings.user) != 0))
                _exit(125);
            if (chdir(where.c_str()) != 0)
                _exit(126);
            if (settings.umask >= 0)
                ::umask(mode_t(settings.umask));
            unsetenv("RTQ_TRACE");
            for (const std::string &setting : settings.env)
                putenv(const_cast<char *>(setting.c_str()));
            if (settings.guardSeconds != 0) {
                signal(SIGALRM, SIG_DFL);
                alarm(settings.guardSeconds);  // kept across exec
            }
        });
        close(out);
        close(err);
        Outcome o;
        int status = 0;
        struct rusage usage {};
        if (pid > 0 && wait4(pid, &status, 0, &usage) == pid)
            o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        o.peakKb = usage.ru_maxrss;
        o.out = settings.output == nullptr ? testfiles::readFile(outPath) : "";
        o.err = testfiles::readFile(errPath);
        if (settings.output == nullptr)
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
