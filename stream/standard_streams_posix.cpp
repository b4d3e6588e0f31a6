/*
 * The process's standard input and output as files (see
 * standard_streams.h). The handles are remembered in a small table of
 * atomics, so that the table's entries can tell them from every other
 * descriptor without a lock.
 */
#include "stream/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "stream/ls_impl.h"

namespace {

constexpr int kSlots = 32;
// Each slot: -1, or a handle shifted left by one with its stream in the
// low bit, so that one atomic store makes an entry whole.
std::atomic<intptr_t> handles[kSlots];
// How many slots are taken: the other files' calls test only this.
std::atomic<int> taken{0};

struct SlotsStartEmpty {
    SlotsStartEmpty()
    {
        for (auto &h : handles)
            h.store(-1);
    }
} slotsStartEmpty;

int slotOf(intptr_t handle)
{
    if (taken.load(std::memory_order_acquire) == 0 || handle < 0)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        const intptr_t entry = handles[i].load(std::memory_order_acquire);
        if (entry >= 0 && entry >> 1 == handle)
            return i;
    }
    return -1;
}

}  // namespace

int lsStandardStreamNamed(const char *path)
{
    if (strcmp(path, "/dev/stdin") == 0)
        return 0;
    if (strcmp(path, "/dev/stdout") == 0)
        return 1;
    return -1;
}

intptr_t lsStandardOpen(int stream)
{
    const int fd = fcntl(stream == 0 ? STDIN_FILENO : STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return errno == EMFILE || errno == ENOMEM ? -LS_PE_NOMEM : -LS_PE_REFUSED;
    taken.fetch_add(1, std::memory_order_acq_rel);
    for (int i = 0; i < kSlots; ++i) {
        intptr_t empty = -1;
        if (handles[i].compare_exchange_strong(empty, intptr_t(fd) << 1 | stream, std::memory_order_acq_rel))
            return fd;
    }
    taken.fetch_sub(1, std::memory_order_acq_rel);
    close(fd);
    return -LS_PE_NOMEM;
}

int lsStandardOf(intptr_t handle)
{
    const int i = slotOf(handle);
    return i < 0 ? -1 : static_cast<int>(handles[i].load(std::memory_order_acquire) & 1);
}

intptr_t lsStandardRead(intptr_t handle, void *buffer, size_t size)
{
    if (lsStandardOf(handle) != 0)
        return -LS_PE_WRITEONLY;
    unsigned char *out = static_cast<unsigned char *>(buffer);
    size_t n = 0;
    flockfile(stdin);
    while (n < size) {
        const int c = getc_unlocked(stdin);
        if (c == EOF)
            break;
        out[n++] = static_cast<unsigned char>(c);
        if (c == LS_LF || c == LS_CTRLZ)
            break;
    }
    const bool failed = n == 0 && ferror_unlocked(stdin);
    const int e = errno;
    if (failed)
        clearerr_unlocked(stdin);
    funlockfile(stdin);
    if (failed)
        return e == EINTR ? -LS_PE_INTR : -LS_PE_IO;
    return static_cast<intptr_t>(n);
}

intptr_t lsStandardWrite(intptr_t handle, const void *data, size_t size)
{
    if (lsStandardOf(handle) != 1)
        return -LS_PE_IO;
    const size_t put = fwrite(data, 1, size, stdout);
    // What fwrite took is stdout's now: it goes out with the next flush
    // even when this one is interrupted.
    if (fflush(stdout) != 0 && errno != EINTR) {
        clearerr(stdout);
        return -LS_PE_IO;
    }
    if (put == 0 && size != 0)
        return -LS_PE_IO;
    return static_cast<intptr_t>(put);
}

int lsStandardKind(intptr_t handle)
{
    return isatty(static_cast<int>(handle)) ? LS_KIND_CHAR : LS_KIND_OTHER;
}

int lsStandardClose(intptr_t handle)
{
    const int i = slotOf(handle);
    const bool output = lsStandardOf(handle) == 1;
    const int flushed = output && fflush(stdout) != 0 ? -LS_PE_IO : 0;
    if (i >= 0) {
        handles[i].store(-1, std::memory_order_release);
        taken.fetch_sub(1, std::memory_order_acq_rel);
    }
    close(static_cast<int>(handle));
    return flushed;
}
