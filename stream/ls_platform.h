/*
 * The one narrow interface between the stream layer and the operating
 * system: a table of primitive calls, filled by the POSIX back end or by
 * the 32-bit Windows one. Tests swap single entries to inject faults the
 * kernel cannot be made to produce on demand.
 *
 * Every entry returns a non-negative result, or a negative LsPlatformError.
 * An interrupted call returns LS_PE_INTR and is retried by the caller with
 * no visible effect. No kind is 1: a -1 that slips through from a system
 * call (a failed call's result, or INVALID_HANDLE_VALUE as an integer) is
 * then a refusal, never an interruption to be retried for ever.
 *
 * Sharing is the open's own business: a disk file opened through the table
 * may be read by others but not written while the handle is open, and an
 * open that conflicts with another holder fails with LS_PE_INUSE before the
 * caller can change anything on disk. The back end gives it in one step
 * with the open (a share mode on Windows; a lock taken inside the open on
 * POSIX), so no caller ever holds a handle that is not yet shared rightly.
 *
 * The back end is chosen by name at build time (platform_posix.cpp or
 * platform_win32.cpp); it also owns the lock of the registry of open streams
 * and writes out every stream still open when the library is unloaded.
 */
#ifndef LS_PLATFORM_H
#define LS_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum LsPlatformError {
    LS_PE_INTR = 2,      /* interrupted: try again */
    LS_PE_NOTFOUND = 3,  /* no such file */
    LS_PE_INUSE = 4,     /* another opener holds the file in a conflicting way */
    LS_PE_NOMEM = 5,     /* out of memory */
    LS_PE_ISDIR = 6,     /* the name is a directory */
    LS_PE_REFUSED = 7,   /* every other refusal */
    LS_PE_IO = 8,        /* an input/output failure on an open file */
    LS_PE_WRITEONLY = 9  /* a read through a handle opened for writing alone */
} LsPlatformError;

/* How to open: one of these. */
typedef enum LsOpenHow {
    LS_OPEN_READ = 0,          /* existing file, reading; other readers too */
    LS_OPEN_WRITE_CREATE = 1   /* writing, created when absent, never truncated;
                                  no other opener that reads or writes by the
                                  same rules */
} LsOpenHow;

enum { LS_SEEK_SET = 0, LS_SEEK_CUR = 1, LS_SEEK_END = 2 };

typedef struct LsPlatform {
    /* handle >= 0, shared as told above; or -error (LS_PE_INUSE on conflict) */
    intptr_t (*open)(const char *path, int how);
    /* bytes read (0 at end), or -error */
    intptr_t (*read)(intptr_t handle, void *buffer, size_t size);
    /* bytes written (possibly fewer than asked), or -error */
    intptr_t (*write)(intptr_t handle, const void *data, size_t size);
    /* new position, or -error */
    int64_t (*seek)(intptr_t handle, int64_t offset, int whence);
    /* 0, or -error */
    int (*truncate)(intptr_t handle, int64_t length);
    /* LS_KIND_DISK, LS_KIND_CHAR, LS_KIND_OTHER, or -error */
    int (*kind)(intptr_t handle);
    /* 1 when a directory entry exists under the path, 0 when not, or -error */
    int (*exists)(const char *path);
    /* 0, or -error; the handle is gone either way */
    int (*close)(intptr_t handle);
} LsPlatform;

/* The table in use. Tests may overwrite entries, and put them back. */
extern LsPlatform lsPlatform;
/* The back end's own entries, for putting them back. */
extern const LsPlatform lsPlatformDefault;

/*
 * The registry's lock, held only while links are moved; never fails. 1 when
 * taken (to be given back); 0, without waiting, when the process is ending
 * on a thread that already holds it or when no other thread can run: the
 * caller then goes on alone and gives nothing back.
 */
int lsPlatformLockRegistry(void);
void lsPlatformUnlockRegistry(void);

#ifdef __cplusplus
}
#endif

#endif
