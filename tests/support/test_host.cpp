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
thread_local void *tlsBlock[2] = {nullptr, nullptr};
}

void **threadBlock() { return tlsBlock; }

void Journal::reset()
{
    useProc.clear();
    genericClose.clear();
    debugMsg.clear();
    declarative = nullptr;
}

Journal &journal()
{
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
    journal().debugMsg.push_back({a, b, c, codeSet ? codeSet : "", word1, tlsBlock[0]});
    return 0;
}

static std::string itemBytesOf(FileControlBlock *fcb, ProgramContext *ctx)
{
    const FileDescription *fd = fileDescriptionOf(fcb, ctx);
    const unsigned char *item = statusItemAddress(fd);
    if (item == nullptr)
        return "";
    size_t n = (fd->statusEncoding & RTQ_STATUS_EBCDIC) ? 2 : (fd->statusEncoding & RTQ_STATUS_NATIONAL) ? 4 : 2;
    return std::string(reinterpret_cast<const char *>(item), n);
}

extern "C" __attribute__((visibility("default"))) void _rtqCallUseProc(FileControlBlock *fcb, int second,
                                                                      ProgramContext *ctx)
{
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

static Handler load(const char *path)
{
    Handler h;
    h.dl = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h.dl == nullptr)
        throw std::runtime_error(std::string("cannot load handler: ") + dlerror());
    h.ioInit = reinterpret_cast<IoInitRoutine>(dlsym(h.dl, "_IO_Init"));
    if (h.ioInit == nullptr)
        throw std::runtime_error("handler has no _IO_Init");
    if (auto p = reinterpret_cast<LsPlatform *(*)()>(dlsym(h.dl, "rtqTestPlatform")))
        h.platform = p();
    if (auto p = reinterpret_cast<const LsPlatform *(*)()>(dlsym(h.dl, "rtqTestPlatformDefault")))
        h.platformDefault = p();
    h.errnoOf = reinterpret_cast<int (*)()>(dlsym(h.dl, "rtqTestErrno"));
    return h;
}

Handler &Handler::plain()
{
    static Handler h = load(RTQ_HANDLER_SO);
    return h;
}

Handler &Handler::withHooks()
{
    static Handler h = load(RTQ_HANDLER_TESTHOOKS_SO);
    return h;
}

void Handler::restorePlatform() const
{
    if (platform && platformDefault)
        *platform = *platformDefault;
}

FileRecords::FileRecords(const std::string &fileName, uint32_t maxLength, uint32_t minLength)
    : name(fileName), recordArea(static_cast<size_t>(maxLength) + 2, '\x7F')
{
    fd.fileAttributes = RTQ_ATTR_ACCEPTED;
    fd.maxRecordLength = maxLength;
    fd.minRecordLength = minLength;
    memset(item, 0xEE, sizeof item);
    itemBase = reinterpret_cast<char *>(item);
    fd.statusBase = &itemBase;
    fd.statusOffset = kItemOffset;
    info.fileTable = table;
    table[0] = &fd;
    ctx.programInfo = &info;
    fcb.fileDesc = &fd;
    fcb.fileName = name.c_str();
    fcb.recordArea = recordArea.data();
    fcb.advanceCount = 1;
}

void FileRecords::setEncoding(Encoding e)
{
    fd.statusEncoding = e == Encoding::Ebcdic ? RTQ_STATUS_EBCDIC : e == Encoding::National ? RTQ_STATUS_NATIONAL : 0;
}

void FileRecords::setNoStatusItem()
{
    itemBase = nullptr;
    fd.statusOffset = 0;
}

void FileRecords::setOptional(bool on)
{
    fd.declFlags = on ? RTQ_DECL_OPTIONAL : 0;
}

void FileRecords::setEbcdicData(bool on)
{
    info.optionFlags = on ? RTQ_OPTION_EBCDIC_DATA : 0;
}

void FileRecords::init(Handler &h)
{
    h.ioInit(&fcb, nullptr);
}

void FileRecords::open(uint16_t mode)
{
    fcb.requestMode = mode;
    fcb.openRoutine(&fcb, &ctx);
    fcb.openMode = mode;
}

void FileRecords::write(const std::string &record)
{
    memcpy(recordArea.data(), record.data(), record.size());
    fcb.writeLength = static_cast<uint32_t>(record.size());
    fcb.advanceFlags = 0;
    fcb.writeRoutine(&fcb, &ctx);
}

void FileRecords::writeLines(const std::string &record, uint32_t lines)
{
    memcpy(recordArea.data(), record.data(), record.size());
    fcb.writeLength = static_cast<uint32_t>(record.size());
    fcb.advanceFlags = RTQ_ADVANCE_PHRASE;
    fcb.advanceCount = lines;
    fcb.writeRoutine(&fcb, &ctx);
}

void FileRecords::writePage(const std::string &record)
{
    memcpy(recordArea.data(), record.data(), record.size());
    fcb.writeLength = static_cast<uint32_t>(record.size());
    fcb.advanceFlags = RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE;
    fcb.writeRoutine(&fcb, &ctx);
}

void FileRecords::read()
{
    fcb.readRoutine(&fcb, &ctx);
}

void FileRecords::close()
{
    fcb.requestOptions = 0;
    fcb.closeRoutine(&fcb, &ctx);
}

void FileRecords::closeReelUnit()
{
    fcb.requestOptions = RTQ_OPTION_REEL_OR_UNIT;
    fcb.closeRoutine(&fcb, &ctx);
}

std::string FileRecords::statusItem() const
{
    size_t n = (fd.statusEncoding & RTQ_STATUS_EBCDIC) ? 2 : (fd.statusEncoding & RTQ_STATUS_NATIONAL) ? 4 : 2;
    return std::string(reinterpret_cast<const char *>(item + kItemOffset), n);
}

std::string FileRecords::record() const
{
    return std::string(recordArea.data(), fcb.readLength <= fd.maxRecordLength + 1 ? fcb.readLength : 0);
}

} // namespace testhost
