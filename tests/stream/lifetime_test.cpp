/*
 * Streams left open: their buffered bytes reach the disk when the library
 * holding them is unloaded and when the process ends normally, and when it
 * ends by exit() part-way through the layer's own work (a second process
 * that calls it where a signal handler could): whole records only, nothing
 * twice, no handle closed twice, no wait for a lock the exiting thread holds.
 */
#include <dlfcn.h>

#include "format_model.h"
#include "stream_fixture.h"

namespace {

using Lifetime = StreamTest;

TEST_F(Lifetime, UnloadWritesOutOpenStreams)
{
    void *lib = dlopen(LS_HOLDER_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Write = int (*)(const char *, const char *);
    auto write = reinterpret_cast<Write>(dlsym(lib, "lsHolderWrite"));
    ASSERT_NE(write, nullptr);
    ASSERT_EQ(write(path("f").c_str(), "AB\nCD"), 0);
    ASSERT_EQ(write(path("g").c_str(), "EF\n"), 0);
    EXPECT_EQ(readFile(path("f")), "") << "still buffered";
    ASSERT_EQ(dlclose(lib), 0);
    EXPECT_EQ(readFile(path("f")), "AB\r\nCD");
    EXPECT_EQ(readFile(path("g")), "EF\r\n");
}

TEST_F(Lifetime, NormalExitWritesOutOpenStreams)
{
    EXPECT_EQ(testprocess::leaveUnclosed(path("f"), "AB\nCD"), 0);
    EXPECT_EQ(readFile(path("f")), "AB\r\nCD");
}

// The holder's records 0 to count-1 as the handler hands them over: each
// line end owed until the next record.
std::string handedRecords(unsigned long count)
{
    std::string text;
    for (unsigned long i = 0; i < count; ++i) {
        char head[24];
        snprintf(head, sizeof head, "R%05lu-", i);
        text += (i > 0 ? "\n" : "") + std::string(head) + std::string(i % 37, static_cast<char>('a' + i % 26));
    }
    return text;
}

struct PartWay {
    const char *name;
    const char *how;
    unsigned long records;  // handed over whole before the exit
    // The file must be exactly the whole records; else a prefix of them at
    // least this long.
    bool exact;
    size_t atLeast;
    const char *said;  // the holder's standard output
};

void PrintTo(const PartWay &p, std::ostream *os)
{
    *os << p.name;
}

class ExitPartWay : public StreamTest, public ::testing::WithParamInterface<PartWay> {};

TEST_P(ExitPartWay, FileHoldsTheWholeRecordsOnce)
{
    const PartWay p = GetParam();
    std::string said;
    EXPECT_EQ(testprocess::endPartWay(p.how, path("f"), p.records, &said), 0) << "ended by SIGALRM (142): it hung";
    EXPECT_EQ(said, p.said);
    const std::string whole = formatmodel::encodeText(handedRecords(p.records));
    const std::string file = readFile(path("f"));
    if (p.exact) {
        EXPECT_EQ(file, whole);
    } else {
        EXPECT_EQ(file, whole.substr(0, file.size())) << "bytes out of place: part of a write-out went twice";
        EXPECT_GE(file.size(), p.atLeast) << "a write-out whose write took bytes was not finished";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, ExitPartWay,
    ::testing::Values(
        // Inside a record handed over a call at a time: the records before it
        // go out, the cut one not at all; all still buffered, or after a
        // write-out of earlier ones.
        PartWay{"InsideARecordAllBuffered", "cut-record", 122, true, 0, ""},
        PartWay{"InsideARecordAfterAWriteOut", "cut-record", 400, true, 0, ""},
        // Inside a write-out whose write took half its bytes: the rest of
        // it, from where the file says it stopped, and no byte twice.
        PartWay{"InsideAWriteOut", "cut-write-out", 300, false, 4096, ""},
        // Inside a close, its handle already closed: the exit closes nothing
        // twice (the number may be another file's by then).
        PartWay{"InsideACloseAfterItsHandle", "in-close", 3, true, 0, "closed\n"},
        // With the registry's lock held by the exiting thread, as when a
        // signal lands inside an open or a close: no wait for ever.
        PartWay{"HoldingTheRegistryLock", "holding-lock", 3, true, 0, ""}),
    [](const ::testing::TestParamInfo<PartWay> &info) { return std::string(info.param.name); });

}  // namespace
