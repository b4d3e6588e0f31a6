/*
 * Opening: the name rule and the mode table's rules for what an open does
 * to the file. The platform's open settles the sharing before anything on
 * disk changes, so a refused open leaves the file as it was. The stream
 * keeps its handle, and with it the sharing, until it is closed: nothing is
 * ever opened again by name.
 */
#include <stdlib.h>

#include "stream/ls_impl.h"

int lsCutFinalCtrlZ(intptr_t h)
{
    const int64_t end = lsSysSeek(h, 0, LS_SEEK_END);
    if (end < 0)
        return static_cast<int>(-end);
    if (end == 0)
        return 0;
    const int64_t at = lsSysSeek(h, end - 1, LS_SEEK_SET);
    if (at < 0)
        return static_cast<int>(-at);
    unsigned char last = 0;
    const intptr_t got = lsSysRead(h, &last, 1);
    // A file we may write but not read is still appended to; the byte we
    // cannot see stays, which loses nothing.
    if (got == -LS_PE_WRITEONLY)
        return 0;
    if (got < 0)
        return static_cast<int>(-got);
    if (got == 1 && last == LS_CTRLZ) {
        const int r = lsSysTruncate(h, end - 1);
        if (r < 0)
            return -r;
    }
    return 0;
}

void lsStartAfresh(LsStream *s, unsigned modeFlags)
{
    s->fast.flags = modeFlags | (s->fast.kind == LS_KIND_CHAR ? LS_F_DEVICE : 0u);
    s->held = 0;
    s->fast.rpos = s->fast.rend = 0;
    s->fast.wlen = 0;
    s->fast.wraw = 0;
    s->wout = 0;
    s->wlines = 0;
    s->cutFrom = -1;
    s->cutSize = 0;
    s->pos = 0;
}

namespace {
// A file that holds data is emptied; one that is new or already empty is
// left alone, since a truncate to nothing makes some file systems (ext4's
// guard for files rewritten in place) write the whole file back at the
// close. The size is asked under the open's sharing, so no other writer by
// these rules can add to the file in between.
int emptied(intptr_t h)
{
    const int64_t end = lsSysSeek(h, 0, LS_SEEK_END);
    if (end <= 0)
        return static_cast<int>(-end);
    // Back to the start before the truncate, so that every refusal comes
    // while the file is still as it was.
    const int64_t start = lsSysSeek(h, 0, LS_SEEK_SET);
    if (start < 0)
        return static_cast<int>(-start);
    const int r = lsSysTruncate(h, 0);
    return r < 0 ? -r : 0;
}

int prepare(intptr_t h, int kind, unsigned modeFlags)
{
    if (kind != LS_KIND_DISK)
        return 0;
    if (modeFlags & LS_F_APPEND) {
        if (!(modeFlags & LS_F_BINARY)) {
            const int r = lsCutFinalCtrlZ(h);
            if (r != 0)
                return r;
        }
        const int64_t end = lsSysSeek(h, 0, LS_SEEK_END);
        return end < 0 ? static_cast<int>(-end) : 0;
    }
    if (modeFlags & LS_F_WRITE)
        return emptied(h);
    return 0;
}

// Open the named file by the mode table's rules. 0, or the (positive)
// platform error; nothing is left open on failure.
int openNamed(LsStream *s, const char *name, unsigned modeFlags)
{
    const intptr_t h = lsSysOpen(name, (modeFlags & LS_F_READ) ? LS_OPEN_READ : LS_OPEN_WRITE_CREATE);
    if (h < 0)
        return static_cast<int>(-h);
    const int kind = lsSysKind(h);
    const int failed = kind < 0 ? -kind : prepare(h, kind, modeFlags);
    if (failed != 0) {
        (void)lsSysClose(h);
        return failed;
    }
    s->handle = h;
    s->fast.kind = kind;
    lsStartAfresh(s, modeFlags);
    return 0;
}
}

LsStream *lsOpen(const char *name, const char *mode)
{
    // A refused name records its own number, so that a number left by an
    // earlier failure never decides what the caller reports.
    char trimmed[LS_PATHMAX];
    const size_t length = lsTrimmedName(name, trimmed);
    if (length == 0 || name[0] == ',') {
        lsSetErrno(LS_ENAME);
        return nullptr;
    }
    unsigned modeFlags = 0;
    if (!lsParseMode(mode, &modeFlags) || length >= LS_PATHMAX) {
        lsSetErrno(LS_EREFUSED);
        return nullptr;
    }
    // The memory first: running out of it must not leave a file created or
    // emptied behind.
    LsStream *s = static_cast<LsStream *>(malloc(sizeof(LsStream)));
    if (s == nullptr) {
        lsSetErrno(LS_ENOMEM);
        return nullptr;
    }
    s->fast.wrecord = LS_NO_RECORD;
    const int failed = openNamed(s, trimmed, modeFlags);
    if (failed != 0) {
        free(s);
        lsSetErrno(lsErrnoOf(failed));
        return nullptr;
    }
    lsRegister(s);
    return s;
}
