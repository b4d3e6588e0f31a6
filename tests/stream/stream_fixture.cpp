/*
 * The stream tests' shared fixture and process helpers.
 */
#include "stream_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include "test_process.h"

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
    return testprocess::finish(pid);
}

Helper startHelper(const std::vector<std::string> &args)
{
    const testprocess::Piped p = testprocess::startPiped(LS_HELPER, args);
    Helper h;
    h.pid = p.pid;
    h.toChild = p.toChild;
    h.fromChild = p.fromChild;
    return h;
}
