/*
 * A host of the tests' own for driving the loaded handler library directly:
 * it defines the four host services (exported from the test program, so the
 * handler resolves them when loaded), records every call to them, and lays
 * out the host records of one file with guard bytes around the FILE STATUS
 * item. Test programs that use it must not also link librtqrlib.
 */
#ifndef RTQ_TEST_HOST_H
#define RTQ_TEST_HOST_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/rtq_records.h"
#include "host_records.h"
#include "stream/ls_platform.h"
#include "test_files.h"

namespace testhost {

/* What one call of _rtqCallUseProc saw. */
struct UseProcCall {
    FileControlBlock *fcb;
    int second;
    ProgramContext *ctx;
    std::string statusItem;   // the item's bytes at the time of the call
    uint16_t statusCode;
    uint8_t lastOperation;
    uint32_t advanceCount;
    uint8_t lineState;
};

struct GenericCloseCall {
    FileControlBlock *fcb;
    ProgramContext *ctx;
    int third;
    uint16_t statusCode;
};

struct DebugMsgCall {
    int a, b, c;
    std::string codeSet;
    void *word1;
    void *word0AtCall;
};

/* Everything the services saw since the last reset(). Per process. */
struct Journal {
    std::vector<UseProcCall> useProc;
    std::vector<GenericCloseCall> genericClose;
    std::vector<DebugMsgCall> debugMsg;
    // Run inside _rtqCallUseProc after recording, when set.
    std::function<void(FileControlBlock *, ProgramContext *)> declarative;
    void reset();
};
Journal &journal();

/* The calling thread's storage block (word 0, word 1). */
void **storageBlock();

/* The handler library as these tests load it, once per path. */
struct HandlerLibrary {
    void *dl = nullptr;
    IoInitRoutine ioInit = nullptr;
    LsPlatform *platform = nullptr;           // fault-injection build only
    const LsPlatform *platformDefault = nullptr;
    int (*errnoOf)() = nullptr;
    static HandlerLibrary &plain();                  // librtqrfnat.so
    static HandlerLibrary &withHooks();              // librtqrfnat_testhooks.so
    void restorePlatform() const;
};

/* The records of one file, whose handler _IO_Init is called for. */
class FileRecords : public HostRecords {
public:
    using HostRecords::HostRecords;
    /* Calls _IO_Init, as a host does before the first OPEN. */
    void init(HandlerLibrary &h = HandlerLibrary::plain()) { h.ioInit(&fcb, nullptr); }
};

/* The file helpers are the tests' common ones. */
using testfiles::TempDir;
using testfiles::readFile;
using testfiles::writeFile;
using testfiles::hasEntry;
using testfiles::hex;

} // namespace testhost

#endif
