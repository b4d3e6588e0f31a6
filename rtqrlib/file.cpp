/*
 * One file connector of a program, its records: the host records laid out
 * for it, the link from its control block back to it, the status its
 * program sees, its declarative, and what the host's common close does to
 * it. The verbs themselves are in file_verbs.cpp.
 *
 * The verbs may be left by longjmp from a declarative (the ones the host runs
 * itself), so what they reach here keeps no object with a destructor on its
 * frame.
 */
#include <stdexcept>

#include "rtqrlib/rtq_host.h"
#include "rtqrlib/status.h"
#include "rtqrlib/trace.h"

namespace rtq {

namespace {

// Marks a control block laid out by a File (reservedTail[0]).
const char fileTag = 'F';

constexpr size_t statusItemOffset = 4;

uint8_t encodingBits(StatusEncoding encoding)
{
    switch (encoding) {
    case StatusEncoding::Ebcdic:
        return RTQ_STATUS_EBCDIC;
    case StatusEncoding::National:
        return RTQ_STATUS_NATIONAL;
    default:
        return 0;
    }
}

}  // namespace

File::File(const FileSpec &spec, Handler *handler) : name_(spec.name), handler_(handler)
{
    if (spec.descriptionByIndex && spec.fileIndex == 0)
        throw std::invalid_argument("fileIndex is 1-based");
    // READ stores up to maxRecordLength + 2 bytes: with 32-bit sizes the
    // largest lengths would wrap to an area of a byte or none at all.
    areaSize_ = rtqRecordAreaSize(spec.maxRecordLength);
    if (areaSize_ < spec.maxRecordLength)
        throw std::length_error("a record area of maxRecordLength + 2 bytes does not fit in memory");
    area_ = std::make_unique<char[]>(areaSize_);

    fd_.fileAttributes = spec.attributes;
    fd_.declFlags = spec.optional ? RTQ_DECL_OPTIONAL : 0;
    fd_.maxRecordLength = spec.maxRecordLength;
    fd_.minRecordLength = spec.minRecordLength;
    fd_.flushLength = spec.flushLength;
    fd_.flushFlags = spec.flushFlags;
    fd_.statusEncoding = encodingBits(spec.statusEncoding);
    bool hasItem = spec.statusEncoding != StatusEncoding::NoItem;
    // The item sits a few bytes into its area, so the base + offset rule is
    // exercised rather than a plain pointer.
    statusCell_ = hasItem ? reinterpret_cast<char *>(statusArea_) : nullptr;
    fd_.statusOffset = hasItem ? statusItemOffset : 0;
    fd_.statusBase = &statusCell_;

    uint32_t tableSize = spec.descriptionByIndex ? spec.fileIndex : 1;
    table_ = std::make_unique<FileDescription *[]>(tableSize);
    table_[tableSize - 1] = &fd_;
    info_.fileTable = table_.get();
    info_.optionFlags = spec.ebcdicData ? RTQ_OPTION_EBCDIC_DATA : 0;
    ctx_.programInfo = &info_;

    fcb_.fileName = name_.c_str();
    fcb_.recordArea = area_.get();
    fcb_.advanceCount = 1;
    if (spec.descriptionByIndex) {
        fcb_.stateFlags = RTQ_STATE_DESC_BY_INDEX;
        fcb_.fileIndex = spec.fileIndex;
    } else {
        fcb_.fileDesc = &fd_;
    }
    fcb_.reservedTail[0] = const_cast<char *>(&fileTag);
    fcb_.reservedTail[1] = this;

    if (handler_ != nullptr)
        handler_->ioInit()(&fcb_, nullptr);
}

File::~File()
{
    // A program ending with the file open: close it, without declaratives.
    declarative_ = nullptr;
    if (open_)
        (void)close();
    fcb_.reservedTail[0] = nullptr;
    fcb_.reservedTail[1] = nullptr;
}

File *File::of(const FileControlBlock *fcb)
{
    if (fcb == nullptr || fcb->reservedTail[0] != &fileTag)
        return nullptr;
    return static_cast<File *>(fcb->reservedTail[1]);
}

unsigned char *File::statusItem()
{
    return statusItemAddress(fileDescriptionOf(&fcb_, &ctx_));
}

int File::status() const
{
    const FileDescription *fd = fileDescriptionOf(&fcb_, &ctx_);
    const unsigned char *item = statusItemAddress(fd);
    return item != nullptr ? readItem(item, fd->statusEncoding) : fcb_.statusCode;
}

void File::runDeclarative(int useArgument)
{
    if (declarative_) {
        trace::declarativeRuns(this);
        declarative_(*this, useArgument);
    }
}

void File::genericClose()
{
    // Ready the block for its next OPEN before the declarative runs, so an
    // abnormal end there leaves a closed file, not a half-closed one.
    open_ = false;
    absentOptionalInput_ = false;
    fcb_.openMode = 0;
    clearHandlerState(&fcb_);
    reportStatus(&fcb_, &ctx_);
}

}  // namespace rtq
