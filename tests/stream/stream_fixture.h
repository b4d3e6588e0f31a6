/*
 * What the stream tests share: a fresh directory per test with the platform
 * table as it really is, whole-file reads and writes, and reading a stream
 * to its end.
 */
#ifndef STREAM_FIXTURE_H
#define STREAM_FIXTURE_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stream/ls_platform.h"
#include "stream/ls_impl.h"
#include "stream/ls_stream.h"
#include "temp_dir_test.h"
#include "test_files.h"
#include "test_process.h"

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

using testfiles::hasEntry;
using testfiles::readFile;
using testfiles::writeFile;
using testprocess::inChild;

// Every piece lsGets gives with a buffer of `size` until it returns null.
std::vector<std::string> readPieces(LsStream *s, size_t size);
// fgets' split of a delivered byte sequence into pieces for a buffer of `size`.
std::vector<std::string> splitPieces(const std::string &delivered, size_t size);

#endif
