/*
 * The agreement run: scenarios generated from a range of seeds, each run
 * through both builds of the driver and compared.
 *
 *   agreement FIRST COUNT [--known-faults]   seeds FIRST .. FIRST+COUNT-1
 *                                            (--known-faults: the mix with the
 *                                            bridge's faults still being mended;
 *                                            the default when built with
 *                                            RTQ_AGREEMENT_KNOWN_FAULTS=ON)
 *   agreement --print SEED [--known-faults]  the scenario of one seed
 *   agreement --replay FILE [--show]         a scenario in its text form
 *   agreement --minimize FILE                the scenario cut down, a line at a
 *                                            time, to what still differs
 *                                            (--show: both runs' output too)
 *
 * Exits 1 when any scenario differs, after printing each with its seed.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "compare.h"

using namespace agreement;

namespace {

// The first difference, its numbers left out.
std::string kind(const std::string &diff)
{
    const std::size_t from = diff.find('\n') + 1;
    std::string first = diff.substr(from, diff.find('\n', from) - from), out;
    for (char c : first)
        if (c < '0' || c > '9')
            out += c;
    return out;
}

// Drops one line after another (the seed line and the folders kept) while
// the scenario still differs in the same way.
std::string minimized(std::string text, const Builds &builds)
{
    const std::string wanted = kind(compareScenario(fromText(text), builds));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    for (std::size_t i = lines.size(); i-- > 1;) {
        if (lines[i].rfind("dir ", 0) == 0 || lines[i].rfind("Z 00 ", 0) == 0)
            continue;  // the folders the scripts go into stay
        std::vector<std::string> fewer = lines;
        fewer.erase(fewer.begin() + static_cast<long>(i));
        std::string t;
        for (const std::string &l : fewer)
            t += l + "\n";
        if (kind(compareScenario(fromText(t), builds)) == wanted)
            lines = fewer;
    }
    std::string t;
    for (const std::string &l : lines)
        t += l + "\n";
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    const Builds builds{AGREE_BRIDGE, AGREE_GNUCOBOL};
    Mix mix;
    mix.knownFaults = AGREE_KNOWN_FAULTS;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--known-faults") == 0)
            mix.knownFaults = true;
    if (argc >= 3 && std::strcmp(argv[1], "--print") == 0) {
        std::cout << toText(generate(std::stoull(argv[2]), mix));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--minimize") == 0) {
        std::ifstream in(argv[2]);
        std::stringstream text;
        text << in.rdbuf();
        std::cout << minimized(text.str(), builds);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--replay") == 0) {
        std::ifstream in(argv[2]);
        std::stringstream text;
        text << in.rdbuf();
        const Scenario s = fromText(text.str());
        if (argc >= 4 && std::strcmp(argv[3], "--show") == 0)
            for (const std::string &program : {builds.bridge, builds.gnucobol}) {
                const Run r = runScenario(program, s);
                std::cout << "==== " << program << " (exit " << r.exit << ")\n" << r.out << "==== stderr\n" << r.err;
                for (const auto &[name, bytes] : r.files)
                    std::cout << "==== file " << name << " (" << bytes.size() << " bytes)\n";
            }
        const std::string diff = compareScenario(s, builds);
        std::cout << (diff.empty() ? "same\n" : diff);
        return diff.empty() ? 0 : 1;
    }
    if (argc < 3) {
        std::cerr << "usage: agreement FIRST COUNT [--known-faults] | --print SEED | --replay FILE\n";
        return 2;
    }
    const uint64_t first = std::stoull(argv[1]), count = std::stoull(argv[2]);
    uint64_t differing = 0;
    for (uint64_t seed = first; seed < first + count; ++seed) {
        const std::string diff = compareScenario(generate(seed, mix), builds);
        if (!diff.empty()) {
            ++differing;
            std::cout << diff << std::flush;
        }
    }
    std::cout << differing << " of " << count << " scenarios differ (seeds " << first << ".." << first + count - 1
              << (mix.knownFaults ? ", known faults included" : "") << ")\n";
    return differing == 0 ? 0 : 1;
}
