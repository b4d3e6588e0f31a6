/*
 * What the fuzz targets share: the reference models of the line format,
 * a scratch directory and whole-file access (the tests' own), and a check
 * that stops the run with the input's story when the code under test and
 * the reference disagree.
 */
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "tests/support/format_model.h"
#include "tests/support/test_files.h"

#define FUZZ_CHECK(cond, ...)                                                   \
    do {                                                                        \
        if (!(cond)) {                                                          \
            fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #cond); \
            fprintf(stderr, __VA_ARGS__);                                       \
            fputc('\n', stderr);                                                \
            abort();                                                            \
        }                                                                       \
    } while (0)

namespace fuzzsupport {

using formatmodel::delivered;
using formatmodel::encodeText;

// One directory for the whole run, removed when the run ends normally.
inline const std::string &scratchDir()
{
    static const testfiles::TempDir dir("lsfuzz");
    return dir.dir();
}

// Throws, and so ends the run, when the file cannot be written.
using testfiles::writeFile;

// The whole file, which must be there.
inline std::string getFile(const std::string &path)
{
    FUZZ_CHECK(testfiles::hasEntry(path), "%s", path.c_str());
    return testfiles::readFile(path);
}

}  // namespace fuzzsupport

#endif
