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

HostFile::HostFile(const std::string &p, uint32_t max, bool ebcdicData) : path(p)
{
    area = new char[static_cast<size_t>(max) + 2];
    memset(area, 0x7F, static_cast<size_t>(max) + 2);
    fd.fileAttributes = RTQ_ATTR_ACCEPTED;
    fd.maxRecordLength = max;
    itemBase = reinterpret_cast<char *>(item);
    fd.statusBase = &itemBase;
    fd.statusOffset = 2;
    table[0] = &fd;
    info.fileTable = table;
    info.optionFlags = ebcdicData ? RTQ_OPTION_EBCDIC_DATA : 0;
    ctx.programInfo = &info;
    fcb.fileDesc = &fd;
    fcb.fileName = path.c_str();
    fcb.recordArea = area;
    fcb.advanceCount = 1;
    fcb.openRoutine = _rtqLineSeqOpen;
}

HostFile::~HostFile()
{
    delete[] area;
}

int HostFile::open(uint16_t mode)
{
    // A host starts each opening afresh: OPEN sets no status on plain success.
    fcb.statusCode = 0;
    fcb.lineState = 0;
    fcb.stateFlags &= ~RTQ_STATE_HANDLER_BITS;
    fcb.requestMode = mode;
    fcb.openRoutine(&fcb, &ctx);
    fcb.openMode = mode;
    return fcb.statusCode;
}

int HostFile::write(const std::string &record, uint8_t advanceFlags, uint32_t advanceCount)
{
    memcpy(area, record.data(), record.size() < fd.maxRecordLength + 2 ? record.size() : fd.maxRecordLength + 2);
    fcb.writeLength = static_cast<uint32_t>(record.size());
    fcb.advanceFlags = advanceFlags;
    fcb.advanceCount = advanceCount;
    fcb.writeRoutine(&fcb, &ctx);
    return fcb.statusCode;
}

int HostFile::read()
{
    fcb.readRoutine(&fcb, &ctx);
    return fcb.statusCode;
}

int HostFile::close(bool reelOrUnit)
{
    fcb.requestOptions = reelOrUnit ? RTQ_OPTION_REEL_OR_UNIT : 0;
    fcb.closeRoutine(&fcb, &ctx);
    return fcb.statusCode;
}

} // namespace fuzzhost
