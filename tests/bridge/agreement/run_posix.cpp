/*
 * Runs a build of the driver as a second process: the scenario's files laid
 * out in a fresh working directory, the script beside it (never in it, so
 * it is not among the files compared), standard input from a file or a
 * pipe, standard output into a file. The environment is made whole here, so
 * nothing of the caller's (COB_FILE_PATH, DD_ names) leaks into a run.
 */
#include "run.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace agreement {

namespace {

// Writes the bytes exactly, replacing any earlier file; a stream failure throws, so a run never
// starts on half its files.
void put(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string get(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Walks depth-first, keying each entry by its path under root. A folder is stored as "name/" with
// no bytes, so empty folders still compare. lstat keeps a symbolic link from being walked as a
// folder, and entries that cannot be stat'ed are skipped.
void collect(const std::string &root, const std::string &rel, std::map<std::string, std::string> &files)
{
    DIR *d = opendir((root + "/" + rel).c_str());
    if (d == nullptr)
        return;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string r = rel.empty() ? name : rel + "/" + name;
        struct stat st{};
        if (lstat((root + "/" + r).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            files[r + "/"] = "";
            collect(root, r, files);
        } else {
            files[r] = get(root + "/" + r);
        }
    }
    closedir(d);
}

// Creates each prefix in turn, ignoring failures, so existing folders pass. Starting at 1 skips a
// leading slash: /t/run/sub makes /t, then /t/run, then /t/run/sub.
void makeDirs(const std::string &path)
{
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

// Called with FTW_DEPTH, so a folder's entries are removed before the folder itself.
int removeOne(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

// Waits for the child at most `limit` seconds, then kills it.
int await(pid_t pid, int limit, bool &hung)
{
    // Polls every 2 ms. waited counts only these sleeps, so with limit 60 the kill comes after
    // about 30000 polls.
    const timespec pause{0, 2000000};
    for (long waited = 0;; waited += 2) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // An interrupted wait is simply polled again.
        if (r < 0 && errno != EINTR)
            return -1;
        if (waited > limit * 1000L) {
            hung = true;
            kill(pid, SIGKILL);
            // Reaps the killed child so no zombie remains.
            waitpid(pid, &status, 0);
            return -1;
        }
        nanosleep(&pause, nullptr);
    }
}

// A writer process that feeds `input` into a pipe; the read end is returned.
int feedPipe(const std::string &input, pid_t &writer)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    writer = fork();
    if (writer == 0) {
        // With SIGPIPE ignored, a reader that stops early makes write fail, and the writer exits
        // instead of dying by signal.
        signal(SIGPIPE, SIG_IGN);
        std::size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = write(fds[1], input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    // Once the parent drops the write end, the feeder is the only writer, so the driver sees end
    // of input when the feeder finishes.
    close(fds[1]);
    return fds[0];
}

}  // namespace

Run runScenario(const std::string &program, const Scenario &s, int limitSeconds)
{
    const char *tmp = getenv("TMPDIR");
    std::string base = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rtqagree.XXXXXX";
    // mkdtemp fills in XXXXXX in place, giving every run a folder of its own.
    if (mkdtemp(base.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + base);
    // run becomes the driver's working directory. Its tmp folder, script and standard input lie
    // beside it, not in it, so collect never sees them.
    const std::string dir = base + "/run";
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/sub").c_str(), 0755);
    mkdir((base + "/tmp").c_str(), 0755);
    for (const std::string &d : s.dirs)
        makeDirs(dir + "/" + d);
    for (const auto &[name, bytes] : s.files) {
        makeDirs(dir + "/" + name.substr(0, name.rfind('/') + 1));
        put(dir + "/" + name, bytes);
    }
    std::string script;
    // Each script line becomes a fixed 256-byte record with no line end, padded with spaces or
    // cut. For example, a 10-byte line gains 246 spaces.
    for (const std::string &line : s.script)
        script += (line + std::string(256, ' ')).substr(0, 256);
    put(base + "/script.dat", script);
    put(base + "/stdin.txt", s.input);

    // The whole environment of the run. DD_ALPHA maps the name ALPHA to alpha.txt, and AGREE_DIR
    // lets a script name reach the run folder.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=C", "HOME=" + base,
                                    "TMPDIR=" + base + "/tmp", "AGREE_SCRIPT=" + base + "/script.dat",
                                    "AGREE_DIR=" + dir, "DD_ALPHA=alpha.txt"};
    // envp points into env's strings, which stay alive until execve.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t writer = -1;
    const int in = s.inputOnPipe ? feedPipe(s.input, writer) : open((base + "/stdin.txt").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open((base + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open((base + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        // A failure before exec ends the child with 126 and a failed exec with 127, codes the
        // program could also return itself.
        if (chdir(dir.c_str()) != 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    // The parent drops its copies, leaving the child's as the only ones.
    close(in);
    close(out);
    close(err);
    Run r;
    r.exit = await(pid, limitSeconds, r.hung);
    // The feeder may still be blocked on a pipe the driver never drained, so it is killed and
    // reaped.
    if (writer > 0) {
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    r.out = get(base + "/stdout.txt");
    r.err = get(base + "/stderr.txt");
    collect(dir, "", r.files);
    // Removes the whole temporary tree without following links.
    nftw(base.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
    return r;
}

}  // namespace agreement
