/*
 * The bridge's open files: one LsFile per file a program has open through
 * the bridge, found again from an FCD by its handle, a number never given
 * twice in a run (a stale copy of a closed file's FCD names no file, however
 * many files were opened since). Also the files closed WITH LOCK, and the
 * close of every file still open when the program ends.
 */
#ifndef RTQ_BRIDGE_FILES_H
#define RTQ_BRIDGE_FILES_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "bridge/advance.h"
#include "rtqrlib/rtq_host.h"

// libcob last: it defines field-name macros (recPtr, fileHandle).
#include "bridge/rtqfh.h"

namespace rtqbridge {

struct LsFile {
    LsFile();
    ~LsFile();
    std::unique_ptr<rtq::File> file;
    void *handle = nullptr;               // the handle in the FCD, a number never given twice
    unsigned char *statusItem = nullptr;  // the File's status item (ASCII digits)
    unsigned char *diskItem = nullptr;    // the same, for a file that is no device
    unsigned char longest[4] = {};        // the FCD's maxRecLen at OPEN, as it gave it
    std::string assigned;                 // the name as the FCD gave it
    const unsigned char *recordKey = nullptr;
    const void *lockOwner = nullptr;      // what a CLOSE WITH LOCK is kept by
    bool reelClosed = false;              // its FCD was freed by a CLOSE REEL/UNIT
    Owed owed;
    bool keyboard = false;                // ASSIGN KEYBOARD: standard input
    bool display = false;                 // ASSIGN DISPLAY: standard output
    std::string carried;                  // READ: bytes of a long line past the record
    bool carriedEndsLine = false;
    int owedReadStatus = 0;               // READ: an AT END met while bytes were carried
};

inline void *handleOf(const LsFile *file)
{
    return file->handle;
}

/* The live file met last: a program writing or reading one file in a loop
 * finds it without a walk of the list. Null, or always a live file. */
extern LsFile *recentFile;
LsFile *findFile(const FCD3 *fcd);

/* The FCD's file: its handle names a live file (anything else, a stray or
 * stale value included, is no file). */
inline LsFile *fileOf(const FCD3 *fcd)
{
    if (recentFile != nullptr && fcd->fileHandle == handleOf(recentFile))
        return recentFile;
    return findFile(fcd);
}

/* Whether the FCD still claims the longest record the file was opened with. */
inline bool sameLongest(const FCD3 *fcd, const LsFile &f)
{
    return std::memcmp(fcd->maxRecLen, f.longest, sizeof f.longest) == 0;
}
/* Whether the FCD still describes the record area the file was opened
 * with: one there, and of the same longest length. */
inline bool sameRecord(const FCD3 *fcd, const LsFile &f)
{
    return fcd->recPtr != nullptr && sameLongest(fcd, f);
}
/* A file whose FCD a CLOSE REEL or UNIT let libcob free, met again through
 * the new FCD libcob built for it (same record area and name). */
LsFile *adoptReelClosed(FCD3 *fcd);
/* A newly opened file joins the live ones; its handle for the FCD. */
void *adopt(std::unique_ptr<LsFile> file);
void forget(LsFile *file);
/* The live file whose handle is key, or null. */
LsFile *fileWithHandle(uintptr_t key);

/* CLOSE WITH LOCK: libcob builds a new FCD for every OPEN, so the file is
 * known again by what stays the same: libcob's record of it (its record
 * area, for an FCD of a C caller's) and its name. key: the handle the file
 * had, by which the lock is ended when libcob lets the record go. */
void lockFor(const void *who, const std::string &assigned, uintptr_t key);
bool lockedFor(const void *who, const std::string &assigned);
void unlock(uintptr_t key);

/* Files still open at exit are closed with closer, as libcob closes its own. */
void closeAtExit(int (*closer)(LsFile *));

}  // namespace rtqbridge

#endif
