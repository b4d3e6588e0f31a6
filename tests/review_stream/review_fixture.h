/*
 * What the workload tests share: a fresh directory per test, whole-file
 * access, and reference models of the line format written apart from the
 * stream layer (byte by byte, with no shortcuts).
 */
#ifndef REVIEW_FIXTURE_H
#define REVIEW_FIXTURE_H

#include <string>

#include <gtest/gtest.h>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    const std::string &dir() const { return dir_; }

private:
    std::string dir_;
};

std::string slurp(const std::string &path);
void spit(const std::string &path, const std::string &content);

// Text mode on the way to disk: each LF becomes CR LF, nothing else changes.
std::string referenceEncode(const std::string &handed);
// What a reader of a disk file gets: CR LF -> LF, a final Ctrl-Z dropped.
std::string referenceDecodeDisk(const std::string &onDisk);

#endif
