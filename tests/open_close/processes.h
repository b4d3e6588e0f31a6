/*
 * Second processes for the OPEN and CLOSE tests: a forked child that runs a
 * piece of a test under other credentials or limits and hands back a plain
 * result, and the holder program that keeps a file open from outside.
 */
#ifndef RTQ_OC_PROCESSES_H
#define RTQ_OC_PROCESSES_H

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_process.h"

namespace octest {

/*
 * Runs fn in a forked child and returns what it returned. Result must be
 * trivially copyable; the child leaves with _exit so that nothing of the
 * parent's (gtest, the handler's open streams) is wound up twice.
 */
template <typename Result, typename Fn>
Result inChild(Fn fn)
{
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        Result r = fn();
        ssize_t n = write(p[1], &r, sizeof r);
        _exit(n == static_cast<ssize_t>(sizeof r) ? 0 : 3);
    }
    close(p[1]);
    Result r{};
    ssize_t n = 0;
    for (ssize_t got; n < static_cast<ssize_t>(sizeof r) &&
                      (got = read(p[0], reinterpret_cast<char *>(&r) + n, sizeof r - n)) > 0;)
        n += got;
    close(p[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child ended with " << status;
    EXPECT_EQ(n, static_cast<ssize_t>(sizeof r)) << "child sent no result";
    return r;
}

/* The holder program, started and kept until the object ends. */
class Holder {
public:
    Holder(const std::string &mode, const std::string &path, const std::string &hexBytes = "")
    {
        std::vector<std::string> args{mode, path};
        if (!hexBytes.empty())
            args.push_back(hexBytes);
        const testprocess::Piped p = testprocess::startPiped(RTQ_HOLDER, args);
        if (p.pid < 0)
            return;
        pid_ = p.pid;
        toChild_ = p.toChild;
        char buf[64] = {};
        size_t n = 0;
        for (ssize_t got; n < sizeof buf - 1 && (got = read(p.fromChild, buf + n, 1)) > 0 && buf[n] != '\n';)
            n += static_cast<size_t>(got);
        close(p.fromChild);
        said_ = std::string(buf, n);
    }
    ~Holder()
    {
        if (toChild_ >= 0)
            close(toChild_);
        testprocess::finish(pid_);
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool ready() const { return said_ == "ready"; }
    const std::string &said() const { return said_; }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    std::string said_;
};

} // namespace octest

#endif
