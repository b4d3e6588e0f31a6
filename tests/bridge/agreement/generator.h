/*
 * The generator's state (see generate.cpp): what it has written so far, and
 * its small picture of the SELECTs a script may have open.
 */
#ifndef RTQ_AGREEMENT_GENERATOR_H
#define RTQ_AGREEMENT_GENERATOR_H

#include <random>
#include <set>

#include "scenario.h"

namespace agreement::gen {

// The names a SELECT may be given (generate_picks.cpp).
extern const std::vector<std::string> kSub;

// The name a script name stands for once mapped, for the sharing picture.
std::string key(const std::string &name);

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

}  // namespace agreement::gen

#endif
