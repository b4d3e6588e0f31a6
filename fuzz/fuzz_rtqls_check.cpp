/*
 * Any bytes as a file for rtqls check and rtqls convert. The first byte
 * picks the record length (1 to 64); the rest is the file. check must
 * finish (its two readings, READ's and the bytes', never part), with the
 * lines and records the reference model of the format counts; convert with
 * that record length must either write what the model says WRITE leaves of
 * each line, which then checks clean, or refuse a line longer than the
 * record and leave nothing but the input in the directory.
 */
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/rtqls/check_scan.h"
#include "tools/rtqls/convert.h"

namespace {

namespace fs = std::filesystem;

struct Model {
    uint64_t lines = 0, records = 0;
    bool fits = true;
    std::string converted;
};

Model model(const std::string &raw, uint32_t n)
{
    Model m;
    const std::string text = formatmodel::delivered(raw, true);
    for (const formatmodel::ExpectedRead &read : formatmodel::expectedReads(text, n))
        m.records += read.status == 0;
    for (size_t start = 0; start < text.size();) {
        size_t lf = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, lf - start);
        start = lf + 1;
        ++m.lines;
        m.fits = m.fits && line.size() <= n;
        size_t kept = line.find_last_not_of(std::string(" \t\n\v\f\r", 6));
        m.converted += (kept == std::string::npos ? "" : line.substr(0, kept + 1)) + "\r\n";
    }
    return m;
}

size_t entries(const fs::path &dir)
{
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t n = data[0] % 64 + 1;
    const std::string raw(reinterpret_cast<const char *>(data) + 1, size - 1);
    const fs::path dir = fs::path(fuzzsupport::scratchDir()) / "check";
    fs::remove_all(dir);
    fs::create_directory(dir);
    const std::string in = (dir / "in.txt").string(), out = (dir / "out.txt").string();
    fuzzsupport::writeFile(in, raw);
    const Model m = model(raw, n);

    const rtqls::Findings f = rtqls::checkFile(in, n);
    FUZZ_CHECK(f.failure.empty(), "%s", f.failure.c_str());
    FUZZ_CHECK(f.lines == m.lines, "%llu lines, the model %llu", (unsigned long long)f.lines,
               (unsigned long long)m.lines);
    FUZZ_CHECK(f.records == m.records, "%llu records, the model %llu", (unsigned long long)f.records,
               (unsigned long long)m.records);
    FUZZ_CHECK(f.crLf.count + f.lf.count + (f.noLineEnd != 0) == f.lines, "line ends do not add up");
    FUZZ_CHECK((f.longCount == 0) == (f.longestLength <= n), "long lines and the longest disagree");

    try {
        rtqls::convertFile(in, out, n, false);
        FUZZ_CHECK(m.fits, "a line longer than %u was written", n);
        FUZZ_CHECK(fuzzsupport::getFile(out) == m.converted, "converted bytes differ");
        const rtqls::Findings again = rtqls::checkFile(out, n);
        FUZZ_CHECK(again.clean(), "the converted file does not check clean: %s", again.failure.c_str());
    } catch (const rtqls::ConvertFailure &refused) {
        FUZZ_CHECK(!m.fits, "refused: %s", refused.what());
        FUZZ_CHECK(entries(dir) == 1, "%zu files left", entries(dir));
    }
    fs::remove_all(dir);
    return 0;
}
