/*
 * A test fixture that gives each test a fresh directory of its own and
 * reports, as a failure of that test, a directory it could not remove.
 */
#ifndef RTQ_TEMP_DIR_TEST_H
#define RTQ_TEMP_DIR_TEST_H

#include <string>

#include <gtest/gtest.h>

#include "test_files.h"

class TempDirTest : public ::testing::Test {
protected:
    explicit TempDirTest(const std::string &prefix = "rtqtest") : dir_(prefix) {}
    void TearDown() override
    {
        if (!dir_.remove())
            ADD_FAILURE() << "could not remove " << dir_.dir();
    }
    std::string path(const std::string &name) const { return dir_.path(name); }
    const std::string &dir() const { return dir_.dir(); }

private:
    testfiles::TempDir dir_;
};

#endif
