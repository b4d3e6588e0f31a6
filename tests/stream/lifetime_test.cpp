/*
 * Streams left open: their buffered bytes reach the disk when the library
 * holding them is unloaded and when the process ends normally.
 */
#include <dlfcn.h>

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

}  // namespace
