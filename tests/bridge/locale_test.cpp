/*
 * An OPEN asks nothing of the locale. libcob's signal handler calls
 * setlocale; a dgettext inside a verb, under its lock, could then wait on
 * it for ever when a signal lands there (a program in an OPEN/CLOSE loop
 * ended by SIGTERM hung now and then). The test program's own dgettext
 * stands in front of the C library's and counts the calls the bridge makes.
 */
#include <dlfcn.h>

#include <atomic>

#include "tests/bridge/bridge_fixture.h"

namespace {
std::atomic<int> lookUps{0};
}

extern "C" char *dgettext(const char *domain, const char *text)
{
    ++lookUps;
    using Real = char *(*)(const char *, const char *);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "dgettext"));
    return real != nullptr ? real(domain, text) : const_cast<char *>(text);
}

namespace {

using namespace bridgetest;

TEST_F(BridgeTest, OpenAndCloseLookNothingUpInTheLocale)
{
    for (const char *name : {"plain.txt", "field with NULL address", "absent/x.txt"}) {
        Fcd f(path(name), 10);
        const int before = lookUps;
        const std::string open = f.call(OP_OPEN_OUTPUT);
        if (open == "00")
            EXPECT_EQ(f.call(OP_CLOSE), "00") << name;
        EXPECT_EQ(lookUps - before, 0) << name << " opened with " << open;
    }
}

}  // namespace
