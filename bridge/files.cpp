/*
 * The bridge's open files (see files.h). GnuCOBOL programs are
 * single-threaded; so is this registry.
 */
#include "bridge/files.h"

#include <cstdlib>
#include <vector>


namespace rtqbridge {

namespace {

std::vector<LsFile *> &liveFiles()
{
    // Allocated once and never deleted, so the list still exists when closeAllAtExit runs at exit,
    // whatever order static objects are destroyed in.
    static auto *files = new std::vector<LsFile *>;
    return *files;
}

// A lock is matched by its owner and name; key is the handle the file had, by which unlock ends
// it.
struct LockedFile {
    const void *who;
    std::string assigned;
    uintptr_t key;
};

std::vector<LockedFile> &lockedFiles()
{
    static auto *files = new std::vector<LockedFile>;
    return *files;
}

// Handles start far from small numbers and from addresses a hand-made FCD
// would hold, and are never given twice.
uint64_t lastSerial = 0x5254510000000000ull;

int (*atExitCloser)(LsFile *) = nullptr;

// Each live file still open goes through the registered closer, its status ignored, and every live
// file, open or not, is then forgotten and deleted.
void closeAllAtExit()
{
    // A copy: closing removes files from the list.
    const std::vector<LsFile *> files = liveFiles();
    for (LsFile *f : files) {
        if (f->file->isOpen())
            (void)atExitCloser(f);
        forget(f);
    }
}

}  // namespace

LsFile *recentFile = nullptr;

LsFile::LsFile() = default;
LsFile::~LsFile() = default;

// A null handle matches nothing; a hit becomes recentFile, so fileOf finds the same file next time
// without walking the list.
LsFile *findFile(const FCD3 *fcd)
{
    const void *handle = fcd->fileHandle;
    if (handle == nullptr)
        return nullptr;
    for (LsFile *f : liveFiles()) {
        if (handleOf(f) == handle) {
            recentFile = f;
            return f;
        }
    }
    return nullptr;
}

// The first reel-closed file whose record area and name match the new FCD is taken back, its flag
// cleared and its handle written into that FCD.
LsFile *adoptReelClosed(FCD3 *fcd)
{
    const unsigned nameLength = LDCOMPX2(fcd->fnameLen);
    for (LsFile *f : liveFiles()) {
        if (f->reelClosed && f->recordKey == fcd->recPtr && fcd->fnamePtr != nullptr &&
            f->assigned.compare(0, std::string::npos, fcd->fnamePtr, nameLength) == 0) {
            f->reelClosed = false;
            fcd->fileHandle = handleOf(f);
            return f;
        }
    }
    return nullptr;
}

void *adopt(std::unique_ptr<LsFile> file)
{
    // Pre-increment, so the first handle is one past the start value; the serial only grows.
    file->handle = reinterpret_cast<void *>(static_cast<uintptr_t>(++lastSerial));
    liveFiles().push_back(file.get());
    // The list now owns the file until forget deletes it.
    return handleOf(file.release());
}

void forget(LsFile *file)
{
    // Cleared first, so recentFile never points at a deleted file.
    if (recentFile == file)
        recentFile = nullptr;
    auto &files = liveFiles();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (*it == file) {
            files.erase(it);
            break;
        }
    }
    delete file;
}

LsFile *fileWithHandle(uintptr_t key)
{
    for (LsFile *f : liveFiles())
        if (reinterpret_cast<uintptr_t>(handleOf(f)) == key)
            return f;
    return nullptr;
}

void lockFor(const void *who, const std::string &assigned, uintptr_t key)
{
    lockedFiles().push_back({who, assigned, key});
}

bool lockedFor(const void *who, const std::string &assigned)
{
    for (const LockedFile &l : lockedFiles())
        if (l.who == who && l.assigned == assigned)
            return true;
    return false;
}

void unlock(uintptr_t key)
{
    auto &locks = lockedFiles();
    for (auto it = locks.begin(); it != locks.end(); ++it) {
        // Only the first lock with this key is removed.
        if (it->key == key) {
            locks.erase(it);
            return;
        }
    }
}

void closeAtExit(int (*closer)(LsFile *))
{
    // Registration happens once; if atexit fails, no closer is kept and a later call tries again.
    if (atExitCloser == nullptr && std::atexit(closeAllAtExit) == 0)
        atExitCloser = closer;
}

}  // namespace rtqbridge
