/*
 * The generator of scenarios: deterministic from its seed. It keeps a small
 * picture of which SELECT may be open on which name, only to stay clear of
 * what is not a comparison at all (two openers of one name of which one
 * writes: the handler's sharing rule refuses what GnuCOBOL lets through,
 * and the two runs then go separate ways) and, unless the mix asks for
 * them, of the constructs of faults still being mended.
 */
#include "generator.h"

namespace agreement {

namespace gen {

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

}  // namespace gen

// Through the text form, so that what runs is exactly what a difference
// prints.
Scenario generate(uint64_t seed, const Mix &mix)
{
    return fromText(toText(gen::Generator(seed, mix).run()));
}

}  // namespace agreement
