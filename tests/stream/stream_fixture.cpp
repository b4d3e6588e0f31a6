/*
 * The stream tests' shared fixture and process helpers.
 */
#include "stream_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#ifndef RTQ_TEST_EMULATOR
#define RTQ_TEST_EMULATOR ""
#endif

void StreamTest::SetUp()
{
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr && *base ? base : "/tmp") + "/lsstream.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    lsPlatform = lsPlatformDefault;
}

void StreamTest::TearDown()
{
    lsPlatform = lsPlatformDefault;
    const std::string command = "rm -rf '" + dir_ + "'";
    if (system(command.c_str()) != 0)
        ADD_FAILURE() << "could not remove " << dir_;
}

void writeFile(const std::string &path, const std::string &content)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
}

std::string readFile(const std::string &path)
{
    std::string out;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<absent>";
    char chunk[8192];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<size_t>(n));
    close(fd);
    return out;
}

bool fileExists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> readPieces(LsStream *s, size_t size)
{
    std::vector<std::string> pieces;
    std::vector<char> buffer(size + 1, '\x55');
    size_t stored = 0;
    while (lsGets(buffer.data(), size, s, &stored) != nullptr) {
        EXPECT_EQ(buffer[stored], '\0') << "no NUL after " << stored << " bytes";
        pieces.emplace_back(buffer.data(), stored);
    }
    EXPECT_EQ(stored, 0u);
    return pieces;
}

std::vector<std::string> splitPieces(const std::string &delivered, size_t size)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : delivered) {
        piece += c;
        if (c == '\n' || piece.size() == size - 1) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

std::string textOnDisk(const std::string &handed)
{
    std::string out;
    for (char c : handed) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string inChild(const std::function<std::string()> &body)
{
    int report[2];
    if (pipe(report) != 0)
        return "pipe failed";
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
    while ((n = read(report[0], chunk, sizeof chunk)) > 0)
        result.append(chunk, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result += " (child ended abnormally: status " + std::to_string(status) + ")";
    return result;
}

std::string Helper::readLine()
{
    std::string line;
    char c;
    while (read(fromChild, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

int Helper::finish()
{
    close(toChild);
    close(fromChild);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Helper startHelper(const std::vector<std::string> &args)
{
    std::vector<std::string> words;
    std::istringstream emulator(RTQ_TEST_EMULATOR);
    for (std::string w; emulator >> w;)
        words.push_back(w);
    words.push_back(LS_HELPER);
    words.insert(words.end(), args.begin(), args.end());

    int in[2], out[2];
    Helper h;
    if (pipe(in) != 0 || pipe(out) != 0)
        return h;
    h.pid = fork();
    if (h.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]); close(in[1]); close(out[0]); close(out[1]);
        std::vector<char *> argv;
        for (auto &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    h.toChild = in[1];
    h.fromChild = out[0];
    return h;
}
