/*
 * Any bytes as an rtqls script. The parser must tell every mistake by a line
 * of the script, in order, and hand over statements that can be echoed as
 * written; a script it accepts is run through the handler in a directory of
 * its own, and every statement must then print its line, in order, with the
 * counts of mismatches and failures within what the script asked.
 *
 * Scripts are confined before they run: a name with a '/' could reach any
 * file of the machine, so such scripts are parsed only; record lengths and
 * advances are kept small so that one input cannot fill the disk.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tools/rtqls/io.h"
#include "tools/rtqls/runner.h"
#include "tools/rtqls/script.h"

namespace {

using namespace rtqls;

constexpr std::string_view origin = "fuzz.rtq";

/* The line number an error message starts with, after "fuzz.rtq:". */
int errorLine(const std::string &message)
{
    FUZZ_CHECK(message.compare(0, origin.size() + 1, std::string(origin) + ":") == 0, "%s", message.c_str());
    const char *digits = message.c_str() + origin.size() + 1;
    char *end = nullptr;
    long line = strtol(digits, &end, 10);
    FUZZ_CHECK(end != digits && end[0] == ':' && end[1] == ' ', "%s", message.c_str());
    return int(line);
}

bool confined(const Script &script)
{
    for (const Statement &st : script.statements) {
        if (st.verb == Verb::Select) {
            if (st.spec.name.find('/') != std::string::npos || st.spec.maxRecordLength > 4096)
                return false;
        } else if (st.verb == Verb::Dump && st.file.empty()) {
            if (st.data.find('/') != std::string::npos)
                return false;
        } else if (st.verb == Verb::Write && st.advance == Advance::Lines && st.lines > 1000) {
            return false;
        }
    }
    return true;
}

void checkRun(const Script &script)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(fuzzsupport::scratchDir()) / "run";
    fs::remove_all(dir);
    fs::create_directory(dir);
    const fs::path home = fs::current_path();
    fs::current_path(dir);

    char *text = nullptr;
    size_t length = 0;
    FILE *captured = open_memstream(&text, &length);
    FILE *devNull = fopen("/dev/null", "w");
    FUZZ_CHECK(captured != nullptr && devNull != nullptr, "cannot capture the output");
    RunResult result;
    {
        Output out(captured);
        result = runScript(script, origin, out, devNull);
        FUZZ_CHECK(out.finish(), "output failed: %d", out.error());
    }
    fclose(captured);
    fclose(devNull);
    std::string shown(text, length);
    free(text);
    fs::current_path(home);
    fs::remove_all(dir);

    int expecting = 0;
    for (const Statement &st : script.statements)
        expecting += st.expect.status >= 0;
    const int count = int(script.statements.size());
    FUZZ_CHECK(result.statementsRun == count, "%d of %d statements run", result.statementsRun, count);
    FUZZ_CHECK(result.mismatches <= expecting, "%d mismatches, %d expectations", result.mismatches, expecting);
    FUZZ_CHECK(result.failures <= count - expecting, "%d failures", result.failures);
    size_t at = 0;
    for (const Statement &st : script.statements) {
        if (st.verb == Verb::Display)
            continue;
        // A dump may show the same bytes inside a line: only a line's start counts.
        size_t found = shown.find(st.text, at);
        while (found != std::string::npos && found != 0 && shown[found - 1] != '\n')
            found = shown.find(st.text, found + 1);
        FUZZ_CHECK(found != std::string::npos, "line %d not echoed: %s", st.line, st.text.c_str());
        at = found + st.text.size();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view source(reinterpret_cast<const char *>(data), size);
    const Script script = parseScript(source, origin);

    int lines = 1;
    for (char c : source)
        lines += c == '\n';
    int previous = 0;
    for (const std::string &message : script.errors) {
        const int line = errorLine(message);
        FUZZ_CHECK(line >= previous && line >= 1 && line <= lines, "error line %d after %d of %d", line, previous,
                   lines);
        previous = line;
    }
    previous = 0;
    for (const Statement &st : script.statements) {
        FUZZ_CHECK(st.line > previous && st.line <= lines, "statement line %d after %d", st.line, previous);
        previous = st.line;
        FUZZ_CHECK(!st.text.empty() && st.text.find('\0') == std::string::npos &&
                       st.text.find('\n') == std::string::npos,
                   "line %d: the echo cannot show '%s'", st.line, st.text.c_str());
        FUZZ_CHECK(st.verb != Verb::Select || st.spec.name.find('\0') == std::string::npos,
                   "line %d: a NUL in the name", st.line);
    }
    if (script.errors.empty() && confined(script))
        checkRun(script);
    return 0;
}
