/*
 * What the generator picks from: the names each SELECT may be given, the
 * record lengths and patterns, and the files and standard input a batch
 * starts with.
 */
#include "generator.h"

namespace agreement::gen {

namespace {

// Names a data SELECT may be given. Beside names that seedFiles can create stand ones it never
// creates (absent.txt, nodir/f.txt), the folder sub, and "-".
const std::vector<std::string> kData = {"a.txt", "b.txt", "c.txt", "sub/d.txt", "$AGREE_DIR/e.txt",
                                        "ALPHA", "nodir/f.txt", "-", "sub", "absent.txt"};
// Two SELECTs with SAME RECORD AREA kept on names of their own.
const std::vector<std::string> kArea4 = {"a.txt", "c.txt", "ALPHA", "-", "nodir/f.txt", "sub"};
// The two lists share only "-". So, outside a known-faults mix, SELECTs 04 and 05 can reach one
// file only by that name.
const std::vector<std::string> kArea5 = {"b.txt", "sub/d.txt", "$AGREE_DIR/e.txt", "absent.txt", "-"};
const std::vector<std::string> kPrint = {"p.txt", "q.txt", "nodir/p.txt", "-", "sub/p.txt"};
const std::vector<std::string> kSeeded = {"a.txt", "b.txt", "c.txt", "sub/d.txt", "alpha.txt", "e.txt"};

}  // namespace

const std::vector<std::string> kSub = {"s.txt", "a.txt", "b.txt", "nodir/s.txt", "-"};

// Folds spellings onto the file they reach, for the sharing picture. The run sets DD_ALPHA to
// alpha.txt, so ALPHA and alpha.txt share one key. The $AGREE_DIR name gets a key apart from
// relative names, since it names one file while scripts change folders.
std::string key(const std::string &name)
{
    if (name == "ALPHA")
        return "alpha.txt";
    if (name == "$AGREE_DIR/e.txt")
        return "$e.txt";
    return name;
}

std::string Generator::pattern()
{
    // Underscore appears twice, so it is drawn twice as often as any other of the 37 distinct
    // characters.
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789__";
    std::string p;
    // One to ten characters.
    for (unsigned n = 1 + pick(10); n > 0; --n)
        p += letters[pick(letters.size())];
    return p;
}

std::size_t Generator::length(std::size_t most)
{
    // Bands: 0 in 5% of draws, 1-20 in 40%, 21-200 in 35%, 201-5000 in 12%, 5001-60000 in 5%,
    // 1048577-1199999 in 3%. For example, r = 50 gives 21 + pick(180), so 21 to 200.
    const unsigned r = pick(100);
    std::size_t n;
    if (r < 5)
        n = 0;
    else if (r < 45)
        n = 1 + pick(20);
    else if (r < 80)
        n = 21 + pick(180);
    else if (r < 92)
        n = 201 + pick(4800);
    else if (r < 97)
        n = 5001 + pick(55000);
    else
        n = 1048577 + pick(151423);
    // The cap applies only when smaller, e.g. a draw of 1100000 under most = 60000 becomes 60000.
    return n < most ? n : most;
}

std::string Generator::file(bool devices)
{
    const unsigned r = pick(100);
    // Without devices the result is always one of 01 to 05. With devices the split is 60% 01-05,
    // 15% 06, 13% 07 or 08, and 12% 09 or 10.
    if (!devices || r < 60)
        return "0" + std::to_string(1 + pick(5));
    if (r < 75)
        return "06";
    // 08, like 10 below, comes only when the mix asks for known faults.
    if (r < 88)
        return mix_.knownFaults && chance(30) ? "08" : "07";
    return mix_.knownFaults && chance(30) ? "10" : "09";
}

std::string Generator::nameFor(const std::string &f)
{
    if (f == "06")
        return one(kPrint);
    // Outside a known-faults mix, 04 and 05 keep to their own lists.
    if (!mix_.knownFaults && f == "04")
        return one(kArea4);
    if (!mix_.knownFaults && f == "05")
        return one(kArea5);
    return one(kData);
}

void Generator::seedFiles(const std::string &dir)
{
    // Zero to three files, each with zero to six lines; a pick with zero lines adds no setup line.
    for (unsigned n = pick(4); n > 0; --n) {
        // e.txt is named through $AGREE_DIR, the folder of the whole batch.
        const std::string &picked = one(kSeeded);
        // e.txt goes at the batch root, where $AGREE_DIR/e.txt reaches it; every other name goes
        // under this script's folder, e.g. c2/a.txt.
        const std::string name = (picked == "e.txt" ? "" : dir) + picked;
        const unsigned lines = pick(7);
        for (unsigned i = 0; i < lines; ++i) {
            // Only the last line may be left unended, with a 30% chance; every other line ends
            // CRLF or LF evenly.
            const char *end = i + 1 == lines && chance(30) ? "NONE" : chance(50) ? "CRLF" : "LF";
            s_.setup.push_back("file " + name + " " + end + " " + std::to_string(length(70000)) + " " +
                               pattern());
        }
    }
}

void Generator::seedInput()
{
    // A piped standard input and lines longer than 60000 bytes come only with known faults.
    if (mix_.knownFaults && chance(30))
        s_.setup.push_back("stdin-pipe");
    const std::size_t most = mix_.knownFaults ? 1200000 : 60000;
    for (unsigned n = pick(9); n > 0; --n)
        s_.setup.push_back(std::string("stdin ") + (chance(80) ? "LF" : "CRLF") + " " +
                           std::to_string(length(most)) + " " + pattern());
}

}  // namespace agreement::gen
