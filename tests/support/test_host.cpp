/*
 * The tests' own host: the four services, the journal of their calls, the
 * loading of the handler library, and the records of one file.
 */
#include "test_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace testhost {

namespace {
// One two-word block per thread, starting null; threadStorage and storageBlock both return the
// calling thread's copy, so a test and the handler share the words on one thread while other
// threads see their own.
thread_local void *tlsBlock[2] = {nullptr, nullptr};
}

void **storageBlock() { return tlsBlock; }

void Journal::reset()
{
    // Clearing the declarative as well means no callback set by an earlier test runs inside a
    // later test's _rtqCallUseProc.
    useProc.clear();
    genericClose.clear();
    debugMsg.clear();
    declarative = nullptr;
}

Journal &journal()
{
    // A function-local static, so one journal serves the whole process and every thread, built on
    // first use.
    static Journal j;
    return j;
}

} // namespace testhost

using namespace testhost;

extern "C" __attribute__((visibility("default"))) void **threadStorage(void)
{
    return tlsBlock;
}

extern "C" __attribute__((visibility("default"))) int rtqDebugStartMsg(int a, int b, int c,
                                                                       const char *codeSet, void *word1)
{
    // Word 0 of the calling thread's block is captured as it stands at the call; a null code set
    // is kept as an empty string.
    journal().debugMsg.push_back({a, b, c, codeSet ? codeSet : "", word1, tlsBlock[0]});
    return 0;
}

static std::string itemBytesOf(FileControlBlock *fcb, ProgramContext *ctx)
{
    const FileDescription *fd = fileDescriptionOf(fcb, ctx);
    const unsigned char *item = statusItemAddress(fd);
    if (item == nullptr)
        return "";
    // EBCDIC is tested first, so it gives 2 bytes even with the national bit also set; national
    // alone gives 4, and anything else gives 2.
    size_t n = (fd->statusEncoding & RTQ_STATUS_EBCDIC) ? 2 : (fd->statusEncoding & RTQ_STATUS_NATIONAL) ? 4 : 2;
    return std::string(reinterpret_cast<const char *>(item), n);
}

extern "C" __attribute__((visibility("default"))) void _rtqCallUseProc(FileControlBlock *fcb, int second,
                                                                      ProgramContext *ctx)
{
    // The block's fields are copied before the declarative runs, so the record shows what the
    // handler left, not what the callback changes.
    journal().useProc.push_back({fcb, second, ctx, itemBytesOf(fcb, ctx), fcb->statusCode,
                                 fcb->lastOperation, fcb->advanceCount, fcb->lineState});
    if (journal().declarative)
        journal().declarative(fcb, ctx);
}

extern "C" __attribute__((visibility("default"))) void _rtqGenericClose(FileControlBlock *fcb,
                                                                       ProgramContext *ctx, int third)
{
    journal().genericClose.push_back({fcb, ctx, third, fcb->statusCode});
}

namespace testhost {

static HandlerLibrary load(const char *path)
{
    HandlerLibrary h;
    // RTLD_NOW resolves every symbol at load, so a handler needing a service this program does not
    // export fails here with dlerror's text; RTLD_LOCAL keeps its symbols out of later lookups.
    h.dl = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h.dl == nullptr)
        throw std::runtime_error(std::string("cannot load handler: ") + dlerror());
    h.ioInit = reinterpret_cast<IoInitRoutine>(dlsym(h.dl, "_IO_Init"));
    if (h.ioInit == nullptr)
        throw std::runtime_error("handler has no _IO_Init");
    // These hooks are optional: when a symbol is absent, platform, platformDefault or errnoOf
    // stays null.
    if (auto p = reinterpret_cast<LsPlatform *(*)()>(dlsym(h.dl, "rtqTestPlatform")))
        h.platform = p();
    if (auto p = reinterpret_cast<const LsPlatform *(*)()>(dlsym(h.dl, "rtqTestPlatformDefault")))
        h.platformDefault = p();
    h.errnoOf = reinterpret_cast<int (*)()>(dlsym(h.dl, "rtqTestErrno"));
    return h;
}

HandlerLibrary &HandlerLibrary::plain()
{
    // Loaded on the first call only; if load throws, the static stays uninitialised and the next
    // call tries again.
    static HandlerLibrary h = load(RTQ_HANDLER_SO);
    return h;
}

HandlerLibrary &HandlerLibrary::withHooks()
{
    static HandlerLibrary h = load(RTQ_HANDLER_TESTHOOKS_SO);
    return h;
}

void HandlerLibrary::restorePlatform() const
{
    // Copies the saved default table back over the live one; does nothing when either hook is
    // missing.
    if (platform && platformDefault)
        *platform = *platformDefault;
}

} // namespace testhost
