/*
 * What the stream tests share: a fresh directory per test, whole-file
 * reads and writes, reading a stream to its end, and starting second
 * processes (through the emulator in the 32-bit build).
 */
#ifndef STREAM_FIXTURE_H
#define STREAM_FIXTURE_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stream/ls_platform.h"
#include "stream/ls_stream.h"
#include "temp_dir_test.h"
#include "test_files.h"

// Each test starts and ends with the platform table as it really is.
class StreamTest : public TempDirTest {
protected:
    StreamTest() : TempDirTest("lsstream") { lsPlatform = lsPlatformDefault; }
    void TearDown() override
    {
        lsPlatform = lsPlatformDefault;
        TempDirTest::TearDown();
    }
};

// Bytes as a string, NULs included.
inline std::string bytes(const char *s, size_t n) { return std::string(s, n); }

using testfiles::fileExists;
using testfiles::readFile;
using testfiles::writeFile;

// Every piece lsGets gives with a buffer of `size` until it returns null.
std::vector<std::string> readPieces(LsStream *s, size_t size);
// fgets' split of a delivered byte sequence into pieces for a buffer of `size`.
std::vector<std::string> splitPieces(const std::string &delivered, size_t size);

// Runs `body` in a forked child; returns what it reported ("" when all held).
std::string inChild(const std::function<std::string()> &body);

// A second process of ours, with pipes to its standard input and output.
struct Helper {
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    std::string readLine();
    int finish();  // closes its input, waits, returns its exit status
};
Helper startHelper(const std::vector<std::string> &args);

// Restores the platform table at the end of a scope.
struct PlatformGuard {
    ~PlatformGuard() { lsPlatform = lsPlatformDefault; }
};

#endif
