/*
 * The tests' temporary directories and existence test on Windows, on
 * std::filesystem, and what the tests must know of the platform.
 */
#include "test_files.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace testfiles {

// Tries the names prefix.PID.0 to prefix.PID.999 under the temporary directory in turn;
// create_directory gives false for a name already taken, so the next number is tried, and other
// filesystem errors throw out of the loop.
TempDir::TempDir(const std::string &prefix)
{
    const fs::path base = fs::temp_directory_path();
    for (unsigned n = 0; n < 1000; ++n) {
        const fs::path candidate =
            base / (prefix + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(n));
        if (fs::create_directory(candidate)) {
            dir_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a directory under " + base.string());
}

TempDir::~TempDir()
{
    remove();
}

bool TempDir::remove()
{
    if (!removed_) {
        std::error_code ec;
        // The error_code overload keeps remove_all from throwing, which matters because the
        // destructor calls this; on failure removed_ stays false, so a later call tries again.
        fs::remove_all(dir_, ec);
        removed_ = !ec;
    }
    return removed_;
}

bool hasEntry(const std::string &path)
{
    std::error_code ec;
    // symlink_status does not follow a final link, so a dangling link still counts as an entry,
    // and a failed lookup gives false instead of an exception.
    return fs::exists(fs::symlink_status(path, ec));
}

std::string localeCodeSet()
{
    // The OEM code page number as a name, e.g. 437 gives "CP437".
    return "CP" + std::to_string(GetOEMCP());
}

bool exceptionsLeaveRtqrlib()
{
    return false;
}

}  // namespace testfiles
