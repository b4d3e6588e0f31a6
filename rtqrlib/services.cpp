/*
 * Three of the four host services a handler imports (abnormal-end message,
 * error declarative, common close processing; the fourth, the thread
 * storage block, is per platform: thread_block_*.cpp), the per-thread
 * recovery points built on the storage block, and the message observer.
 *
 * Everything a declarative's abnormal end can jump across lives here or in the
 * File plumbing it calls, so these frames hold no object with a destructor.
 */
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "rtqrlib/rtq_host.h"
#include "rtqrlib/standard_error.h"
#include "rtqrlib/status.h"
#include "rtqrlib/thread_block.h"

namespace {

std::atomic<rtq::DebugStartMsgHook> debugHook{nullptr};
std::atomic<uintptr_t> threadSerial{0};

}  // namespace

void **rtq::numberBlock(void **block)
{
    block[1] = reinterpret_cast<void *>(threadSerial.fetch_add(1) + 1);
    return block;
}

extern "C" RTQ_API int rtqDebugStartMsg(int a, int b, int c, const char *codeSetName, void *word1)
{
    char text[256];
    const int n = std::snprintf(text, sizeof text,
                                "rtqrlib: handler routine ended abnormally (%d %d %d, code set %s, thread %p)\n", a, b,
                                c, codeSetName ? codeSetName : "?", word1);
    if (n > 0)
        rtq::sayOnStandardError(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
    if (rtq::DebugStartMsgHook hook = debugHook.load(std::memory_order_acquire))
        hook(a, b, c, codeSetName, word1);
    return 0;
}

extern "C" RTQ_API void _rtqCallUseProc(FileControlBlock *fcb, int useArgument, ProgramContext *)
{
    if (rtq::File *file = rtq::File::of(fcb))
        file->runDeclarative(useArgument);
}

extern "C" RTQ_API void _rtqGenericClose(FileControlBlock *fcb, ProgramContext *ctx, int)
{
    if (rtq::File *file = rtq::File::of(fcb)) {
        file->genericClose();
        return;
    }
    // A block the API did not lay out: the same processing, minus the File.
    rtq::clearHandlerState(fcb);
    rtq::reportStatus(fcb, ctx);
}

namespace rtq {

void **threadBlock()
{
    return threadStorage();
}

void endDeclarativeAbnormally(int value)
{
    auto *point = static_cast<std::jmp_buf *>(threadStorage()[0]);
    if (point == nullptr) {
        static const char text[] = "rtqrlib: a declarative ended abnormally with no recovery point on this thread\n";
        rtq::sayOnStandardError(text, sizeof text - 1);
        std::abort();
    }
    std::longjmp(*point, value != 0 ? value : 1);
}

int runRecoverable(void (*body)(void *), void *arg)
{
    void **volatile storage = threadStorage();
    void *volatile previous = storage[0];
    std::jmp_buf point;
    storage[0] = &point;
    int resumed = setjmp(point);
    if (resumed == 0)
        body(arg);
    storage[0] = previous;
    return resumed;
}

void setDebugStartMsgHook(DebugStartMsgHook hook)
{
    debugHook.store(hook, std::memory_order_release);
}

}  // namespace rtq
