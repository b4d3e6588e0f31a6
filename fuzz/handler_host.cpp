/*
 * The fuzz targets' host: services the handler resolves from the program,
 * and the records of one file.
 */
#include "fuzz/handler_host.h"

#include <string.h>

#include "handler/handler.h"

namespace fuzzhost {

namespace {
thread_local void *block[2] = {nullptr, nullptr};
}

Counts &counts()
{
    static Counts c;
    return c;
}

} // namespace fuzzhost

extern "C" void **threadStorage(void)
{
    return fuzzhost::block;
}

extern "C" int rtqDebugStartMsg(int, int, int, const char *, void *)
{
    ++fuzzhost::counts().debugMsg;
    return 0;
}

extern "C" void _rtqCallUseProc(FileControlBlock *, int, ProgramContext *)
{
    ++fuzzhost::counts().useProc;
}

extern "C" void _rtqGenericClose(FileControlBlock *, ProgramContext *, int)
{
    ++fuzzhost::counts().genericClose;
}

namespace fuzzhost {

HostFile::HostFile(const std::string &p, uint32_t max, bool ebcdicData) : HostRecords(p, max)
{
    setEbcdicData(ebcdicData);
    fcb.openRoutine = _rtqLineSeqOpen;
}

int HostFile::open(uint16_t mode)
{
    // A host starts each opening afresh: OPEN sets no status on plain success.
    fcb.statusCode = 0;
    fcb.lineState = 0;
    fcb.stateFlags &= ~RTQ_STATE_HANDLER_BITS;
    HostRecords::open(mode);
    return fcb.statusCode;
}

int HostFile::write(const std::string &record, uint8_t advanceFlags, uint32_t advanceCount)
{
    HostRecords::write(record, advanceFlags, advanceCount);
    return fcb.statusCode;
}

int HostFile::read()
{
    HostRecords::read();
    return fcb.statusCode;
}

int HostFile::close(bool reelOrUnit)
{
    if (reelOrUnit)
        closeReelUnit();
    else
        HostRecords::close();
    return fcb.statusCode;
}

} // namespace fuzzhost
