/*
 * The generator of scenarios: deterministic from its seed. It keeps a small
 * picture of which SELECT may be open on which name, only to stay clear of
 * what is not a comparison at all (two openers of one name of which one
 * writes: the handler's sharing rule refuses what GnuCOBOL lets through,
 * and the two runs then go separate ways) and, unless the mix asks for
 * them, of the constructs of faults still being mended.
 */
#include "scenario.h"

#include <random>
#include <set>

namespace agreement {

namespace {

const std::vector<std::string> kData = {"a.txt", "b.txt", "c.txt", "sub/d.txt", "$AGREE_DIR/e.txt",
                                        "ALPHA", "nodir/f.txt", "-", "sub", "absent.txt"};
// Two SELECTs with SAME RECORD AREA kept on names of their own.
const std::vector<std::string> kArea4 = {"a.txt", "c.txt", "ALPHA", "-", "nodir/f.txt", "sub"};
const std::vector<std::string> kArea5 = {"b.txt", "sub/d.txt", "$AGREE_DIR/e.txt", "absent.txt", "-"};
const std::vector<std::string> kPrint = {"p.txt", "q.txt", "nodir/p.txt", "-", "sub/p.txt"};
const std::vector<std::string> kSub = {"s.txt", "a.txt", "b.txt", "nodir/s.txt", "-"};
const std::vector<std::string> kSeeded = {"a.txt", "b.txt", "c.txt", "sub/d.txt", "alpha.txt", "e.txt"};

// The name a script name stands for once mapped, for the sharing picture.
std::string key(const std::string &name)
{
    if (name == "ALPHA")
        return "alpha.txt";
    if (name == "$AGREE_DIR/e.txt")
        return "$e.txt";
    return name;
}

struct Opened {
    std::string key;
    bool writes = false;
};

class Generator {
public:
    Generator(uint64_t seed, const Mix &mix) : rng_(seed), mix_(mix) { s_.seed = seed; }
    Scenario run();

private:
    std::mt19937_64 rng_;
    Mix mix_;
    Scenario s_;
    std::map<std::string, std::string> names_;  // file -> script name
    std::map<std::string, Opened> open_;        // file (or "SF") -> what it may hold open
    bool keyboardUsed_ = false;
    bool keyboardClosed_ = false;
    std::string subName_;
    std::set<std::string> locked_;  // closed WITH LOCK: GnuCOBOL's own frees it twice at another CLOSE

    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
    bool chance(unsigned percent) { return pick(100) < percent; }
    template <typename T> const T &one(const std::vector<T> &v) { return v[pick(v.size())]; }
    std::set<std::string> touched_;  // files some verb other than a renaming has reached
    void emit(const std::string &line)
    {
        s_.script.push_back(line);
        if (line[0] == 'K' && line.compare(0, 4, "K NM") != 0)
            touched_.insert("SF");
        else if (line[0] != 'N' && line.size() >= 4)
            touched_.insert(line.substr(2, 2));
    }

    std::string pattern();
    std::size_t length(std::size_t most);
    std::string file(bool devices);
    std::string nameFor(const std::string &f);
    std::string deviceKey(const std::string &f) const { return f < "09" ? "<stdin>" : "<stdout>"; }
    bool device(const std::string &f) const { return f >= "07" && f <= "10"; }

    void seedFiles(const std::string &dir);
    void seedInput();
    void close(const std::string &f, const char *verb = "C");
    void makeRoom(const std::string &f, const Opened &mine);
    void step();
    void rename();
    void openFile();
    void writeFile();
    void sortOrMerge();
    void callSub();
};

std::string Generator::pattern()
{
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789__";
    std::string p;
    for (unsigned n = 1 + pick(10); n > 0; --n)
        p += letters[pick(letters.size())];
    return p;
}

std::size_t Generator::length(std::size_t most)
{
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
    return n < most ? n : most;
}

std::string Generator::file(bool devices)
{
    const unsigned r = pick(100);
    if (!devices || r < 60)
        return "0" + std::to_string(1 + pick(5));
    if (r < 75)
        return "06";
    if (r < 88)
        return mix_.knownFaults && chance(30) ? "08" : "07";
    return mix_.knownFaults && chance(30) ? "10" : "09";
}

std::string Generator::nameFor(const std::string &f)
{
    if (f == "06")
        return one(kPrint);
    if (!mix_.knownFaults && f == "04")
        return one(kArea4);
    if (!mix_.knownFaults && f == "05")
        return one(kArea5);
    return one(kData);
}

void Generator::seedFiles(const std::string &dir)
{
    for (unsigned n = pick(4); n > 0; --n) {
        // e.txt is named through $AGREE_DIR, the folder of the whole batch.
        const std::string &picked = one(kSeeded);
        const std::string name = (picked == "e.txt" ? "" : dir) + picked;
        const unsigned lines = pick(7);
        for (unsigned i = 0; i < lines; ++i) {
            const char *end = i + 1 == lines && chance(30) ? "NONE" : chance(50) ? "CRLF" : "LF";
            s_.setup.push_back("file " + name + " " + end + " " + std::to_string(length(70000)) + " " +
                               pattern());
        }
    }
}

void Generator::seedInput()
{
    if (mix_.knownFaults && chance(30))
        s_.setup.push_back("stdin-pipe");
    const std::size_t most = mix_.knownFaults ? 1200000 : 60000;
    for (unsigned n = pick(9); n > 0; --n)
        s_.setup.push_back(std::string("stdin ") + (chance(80) ? "LF" : "CRLF") + " " +
                           std::to_string(length(most)) + " " + pattern());
}

void Generator::close(const std::string &f, const char *verb)
{
    if (locked_.count(f)) {
        open_.erase(f);
        return;
    }
    if (std::string(verb) == "L")
        locked_.insert(f);
    if (f == "SF")
        emit("K CL");
    else
        emit(std::string(verb) + " " + f);
    open_.erase(f);
    if (f == "07" || f == "08")
        keyboardClosed_ = keyboardUsed_;
}

// Another opener of the same name is closed first when either writes.
void Generator::makeRoom(const std::string &f, const Opened &mine)
{
    for (auto it = open_.begin(); it != open_.end();) {
        const auto next = std::next(it);
        if (it->first != f && it->second.key == mine.key && (mine.writes || it->second.writes))
            close(it->first);
        it = next;
    }
}

void Generator::rename()
{
    const std::string f = "0" + std::to_string(1 + pick(6));
    // Through the bridge a file keeps the name it had at its first verb
    // until an OPEN succeeds: a new name only before that verb.
    if (!mix_.knownFaults && touched_.count(f))
        return;
    names_[f] = nameFor(f);
    emit("N " + f + " " + names_[f]);
}

void Generator::openFile()
{
    const std::string f = file(true);
    const bool keyboard = f == "07" || f == "08";
    if ((keyboard && keyboardClosed_ && !mix_.knownFaults) || locked_.count(f))
        return;
    static const char *modes[] = {"I", "I", "I", "O", "O", "E"};
    const std::string mode = keyboard && chance(85) ? "I" : f >= "09" && chance(85) ? "O" : modes[pick(6)];
    // OPEN EXTEND of the DISPLAY file opens only through the bridge: the two
    // runs would part there.
    if (f >= "09" && mode == "E")
        return;
    const Opened mine{device(f) ? deviceKey(f) : key(names_[f]), mode != "I"};
    makeRoom(f, mine);
    emit("O " + f + " " + mode);
    if (open_.count(f))
        open_[f].writes = open_[f].writes || mine.writes;  // the first OPEN may have failed
    // GnuCOBOL's own opens a folder for INPUT, and the runs part there
    // until it is closed: at once, as GnuCOBOL's own may crash on a SORT
    // or MERGE of a folder closed WITH LOCK.
    if (mode == "I" && names_[f] == "sub") {
        emit("C " + f);
        return;
    }
    if (!open_.count(f))
        open_[f] = mine;
    keyboardUsed_ = keyboardUsed_ || keyboard;
}

void Generator::writeFile()
{
    std::string f = file(true);
    if (f == "07" || f == "08")
        f = chance(10) ? f : "06";
    std::string kind = "N";
    unsigned count = 0;
    if (f == "06" || f >= "09") {
        static const char *kinds[] = {"N", "N", "N", "A", "A", "B", "B", "AP", "BP"};
        kind = kinds[pick(9)];
        count = kind.size() == 1 && kind != "N" ? pick(4) : 0;
        // DISPLAY still owes BEFORE's other lines to its next record, and
        // ends an AFTER record's line where DISPLAY statements have ended it.
        if (f >= "09" && !mix_.openDifferences && (kind == "B" || kind == "A" || kind == "AP")) {
            kind = "B";
            count = 1;
        }
    } else if (chance(10)) {
        kind = "B";
        count = 1;
    }
    const bool huge = f < "06" || f == "10";
    emit("W " + f + " " + kind + " " + std::to_string(count) + " " +
         std::to_string(length(huge ? 1200000 : 60000)) + " " + pattern());
}

void Generator::sortOrMerge()
{
    // GnuCOBOL's own frees a file closed WITH LOCK twice when a SORT or
    // MERGE uses it.
    for (const char *f : {"01", "02", "03", "04"})
        if (locked_.count(f))
            return;
    // USING and GIVING are opened by libcob itself: what another SELECT
    // holds open is written out first, as a program would.
    for (auto it = open_.begin(); it != open_.end();) {
        const auto next = std::next(it);
        if (!device(it->first))
            close(it->first);
        it = next;
    }
    static const char *kinds[] = {"S 1", "S 2", "M 1"};
    emit(kinds[pick(3)]);
}

void Generator::callSub()
{
    const unsigned r = pick(100);
    if (r < 15) {
        if (!mix_.knownFaults && touched_.count("SF"))
            return;
        subName_ = one(kSub);
        emit("K NM " + subName_);
    } else if (r < 35) {
        static const char *modes[] = {"OW", "OI", "OE"};
        const std::string op = modes[pick(3)];
        const Opened mine{key(subName_), op != "OI"};
        makeRoom("SF", mine);
        emit("K " + op);
        if (open_.count("SF"))
            open_["SF"].writes = open_["SF"].writes || mine.writes;
        else
            open_["SF"] = mine;
    } else if (r < 60) {
        emit(chance(60) ? "K WR" : "K RD");
    } else if (r < 75) {
        close("SF");
    } else {
        if (!mix_.knownFaults && open_.count("SF"))
            close("SF");
        emit("X");
        open_.erase("SF");
    }
}

void Generator::step()
{
    const unsigned r = pick(100);
    if (r < 10) {
        rename();
    } else if (r < 30) {
        openFile();
    } else if (r < 55) {
        writeFile();
    } else if (r < 75) {
        std::string f = file(true);
        if (f == "07" && !mix_.knownFaults && keyboardClosed_)
            f = "01";
        emit("R " + f);
    } else if (r < 87) {
        const std::string f = file(true);
        const unsigned c = pick(100);
        close(f, c < 75 ? "C" : c < 90 ? "L" : "U");
    } else if (r < 90) {
        emit("D " + file(false));
    } else if (r < 93) {
        sortOrMerge();
    } else if (r < 98) {
        callSub();
    } else if (!keyboardUsed_ || mix_.knownFaults) {
        emit("A");
    }
}

// Each script of the batch in a folder of its own, in one process: what
// earlier scripts left open or locked stays so, as in any long program.
Scenario Generator::run()
{
    seedInput();
    for (unsigned chapter = 1; chapter <= mix_.scripts; ++chapter) {
        const std::string dir = "c" + std::to_string(chapter);
        s_.setup.push_back("dir " + dir + "/sub");
        seedFiles(dir + "/");
        emit("Z 00 " + (chapter == 1 ? dir : "../" + dir));
        for (int f = 1; f <= 6; ++f) {
            const std::string id = "0" + std::to_string(f);
            if (!mix_.knownFaults && touched_.count(id))
                continue;
            names_[id] = nameFor(id);
            emit("N " + id + " " + names_[id]);
        }
        if (mix_.knownFaults || !touched_.count("SF")) {
            subName_ = one(kSub);
            emit("K NM " + subName_);
        }
        for (unsigned n = 10 + pick(30); n > 0; --n)
            step();
        if (chance(50))
            while (!open_.empty())
                close(open_.begin()->first);
    }
    return s_;
}

}  // namespace

// Through the text form, so that what runs is exactly what a difference
// prints.
Scenario generate(uint64_t seed, const Mix &mix)
{
    return fromText(toText(Generator(seed, mix).run()));
}

}  // namespace agreement
