/*
 * Starting and awaiting the tests' second processes.
 */
#include "test_process.h"

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#ifndef RTQ_TEST_EMULATOR
#define RTQ_TEST_EMULATOR ""
#endif

namespace testprocess {

std::vector<std::string> emulatorWords()
{
    std::vector<std::string> words;
    std::istringstream in(RTQ_TEST_EMULATOR);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

pid_t start(const std::string &program, const std::vector<std::string> &args, int in, int out, int err,
            const std::function<void()> &beforeExec)
{
    std::vector<std::string> words = emulatorWords();
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // Nothing buffered in this process may be written twice.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if ((in >= 0 && dup2(in, 0) < 0) || (out >= 0 && dup2(out, 1) < 0) || (err >= 0 && dup2(err, 2) < 0))
        _exit(126);
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    if (beforeExec)
        beforeExec();
    execvp(argv[0], argv.data());
    _exit(127);
}

Piped startPiped(const std::string &program, const std::vector<std::string> &args)
{
    Piped p;
    int in[2], out[2];
    if (pipe(in) != 0)
        return p;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return p;
    }
    p.pid = start(program, args, in[0], out[1]);
    close(in[0]);
    close(out[1]);
    if (p.pid < 0) {
        close(in[1]);
        close(out[0]);
        return p;
    }
    p.toChild = in[1];
    p.fromChild = out[0];
    return p;
}

int finish(pid_t pid)
{
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testprocess
