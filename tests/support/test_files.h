/*
 * Files for the tests: a fresh directory removed with its contents at the
 * end, whole-file reads and writes, existence, and a hex dump for readable
 * failure messages. No test framework here: failures to set up throw, so
 * any framework reports them against the test that needed the file.
 */
#ifndef RTQ_TEST_FILES_H
#define RTQ_TEST_FILES_H

#include <string>

namespace testfiles {

/* A fresh directory under $TMPDIR (or /tmp; on Windows, the system's folder
 * for temporary files), removed with its contents when the object ends
 * unless remove() has already done so. */
class TempDir {
public:
    explicit TempDir(const std::string &prefix = "rtqtest");
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    const std::string &dir() const { return dir_; }
    /* Removes the directory and everything below it; false if anything stayed. */
    bool remove();

private:
    std::string dir_;
    bool removed_ = false;
};

/* The whole file; `ifAbsent` when it cannot be opened, by default a text no
 * file of a test holds, so a missing file never passes for an empty one. */
std::string readFile(const std::string &path, const std::string &ifAbsent = "<absent>");
/* Creates or truncates the file and writes the bytes; throws if it cannot. */
void writeFile(const std::string &path, const std::string &bytes);
/* True when the directory has an entry of that name, a dangling link
 * included (the handler's own existence test follows links). */
bool hasEntry(const std::string &path);
/* Bytes as "41 42 0D 0A". */
std::string hex(const std::string &bytes);

/* The platform's own name of the locale's code set (nl_langinfo(CODESET);
 * "CP" and the OEM code page on Windows), found without the handler. */
std::string localeCodeSet();

/* Whether a C++ exception thrown in rtqrlib reaches its caller: not on
 * Windows, where rtqrlib.dll carries its own static copy of the unwinder. */
bool exceptionsLeaveRtqrlib();

} // namespace testfiles

#endif
