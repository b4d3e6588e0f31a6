/*
 * Starting and awaiting the tests' second processes, forked pieces of a
 * test, the holder program, and the descriptor count. Linux: the count
 * reads /proc/self/fd.
 */
#include "test_process.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#ifndef RTQ_TEST_EMULATOR
// Empty unless the build defines it, so emulatorWords gives no words and the program runs
// directly.
#define RTQ_TEST_EMULATOR ""
#endif
#ifndef RTQ_STREAM_HOLDER
#define RTQ_STREAM_HOLDER "rtq_stream_holder"
#endif

namespace testprocess {

std::vector<std::string> emulatorWords()
{
    std::vector<std::string> words;
    // Splits on whitespace: "A -B C" gives three words placed before the program.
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
    // argv points into the strings in words, which stay alive until execvp.
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // Nothing buffered in this process may be written twice.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Exit 126 means a standard stream could not be set, kept apart from 127 for a failed exec;
    // finish reports either as the exit status.
    if ((in >= 0 && dup2(in, 0) < 0) || (out >= 0 && dup2(out, 1) < 0) || (err >= 0 && dup2(err, 2) < 0))
        _exit(126);
    // Closes descriptors 3 through 1023, leaving the child only the three standard ones from that
    // range.
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    // Runs after the descriptors are in place, so it can change the child's environment or streams
    // without touching the test's.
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
    // The parent closes the child's ends, so closing toChild gives the child end of file and the
    // child's exit gives end of file on fromChild.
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
    // A death by signal maps above 128, e.g. signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string inChild(const std::function<std::string()> &body)
{
    int report[2];
    if (pipe(report) != 0)
        return "pipe failed";
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        const std::string result = body();
        const ssize_t ignored = write(report[1], result.data(), result.size());
        (void)ignored;
        _exit(0);
    }
    close(report[1]);
    std::string result;
    char chunk[256];
    ssize_t n;
    // Reads to end of file before waiting, so a result larger than the pipe buffer cannot leave
    // the child blocked in write while the parent waits.
    while ((n = read(report[0], chunk, sizeof chunk)) > 0)
        result.append(chunk, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result += " (child ended abnormally: status " + std::to_string(status) + ")";
    return result;
}

Holder::Holder(const std::string &mode, const std::string &path, const std::string &hexBytes)
{
    std::vector<std::string> args{"hold", mode, path};
    if (!hexBytes.empty())
        args.push_back(hexBytes);
    const Piped p = startPiped(RTQ_STREAM_HOLDER, args);
    if (p.pid < 0)
        return;
    pid_ = p.pid;
    toChild_ = p.toChild;
    char c;
    // Blocks until the holder's first line or its output closes; the line is kept without its
    // newline, e.g. "ready".
    while (read(p.fromChild, &c, 1) == 1 && c != '\n')
        said_ += c;
    close(p.fromChild);
}

int Holder::finish()
{
    // Closing the holder's standard input is what lets it release the file; pid_ is reset so the
    // destructor does not wait again.
    if (toChild_ >= 0)
        close(toChild_);
    toChild_ = -1;
    const int status = testprocess::finish(pid_);
    pid_ = -1;
    return status;
}

Holder::~Holder()
{
    if (pid_ > 0)
        (void)finish();
}

int leaveUnclosed(const std::string &path, const std::string &text)
{
    // -1 for input and output leaves the holder on the test's own standard streams.
    return finish(start(RTQ_STREAM_HOLDER, {"leave", path, text}, -1, -1));
}

int endPartWay(const std::string &how, const std::string &path, unsigned long count, std::string *said)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t pid = start(RTQ_STREAM_HOLDER, {"end", how, path, std::to_string(count)}, -1, out[1]);
    close(out[1]);
    said->clear();
    char chunk[256];
    ssize_t n;
    // All output is read before waiting, for the same reason as in inChild; said must not be null.
    while ((n = read(out[0], chunk, sizeof chunk)) > 0)
        said->append(chunk, static_cast<size_t>(n));
    close(out[0]);
    return finish(pid);
}

int openDescriptorCount()
{
    DIR *dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (dirent *e = readdir(dir))
        count += e->d_name[0] != '.';
    closedir(dir);
    return count;
}

} // namespace testprocess
