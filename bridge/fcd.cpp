/*
 * The FCD in and out (see fcd.h), with libcob's LDCOMPX/STCOMPX, the
 * pattern of libcob's own copy of an FCD into its file record and back.
 */
#include "bridge/fcd.h"

namespace rtqbridge {

namespace {

// The longest record a program can have: libcob's largest field. The host
// lays out a record area of that size once, at OPEN.
constexpr uint32_t kLongestRecord = COB_MAX_FIELD_SIZE;

// COMP-X of four bytes, unsigned whatever the sign of the field's bytes.
uint32_t load4(const unsigned char *field)
{
    return static_cast<uint32_t>(LDCOMPX4(field));
}

uint32_t load4(const char *field)
{
    return load4(reinterpret_cast<const unsigned char *>(field));
}

}  // namespace

int readOpen(const FCD3 *fcd, OpenFields &out)
{
    const unsigned nameLength = LDCOMPX2(fcd->fnameLen);
    out.assigned = fcd->fnamePtr == nullptr ? std::string() : std::string(fcd->fnamePtr, nameLength);
    out.record = fcd->recPtr;
    out.minLength = load4(fcd->minRecLen);
    out.maxLength = load4(fcd->maxRecLen);
    out.optional = (fcd->otherFlags & OTH_OPTIONAL) != 0;
    // A record of no bytes could never end a file; one longer than any field,
    // or shorter at its shortest than at its longest, no program has.
    if (out.record == nullptr || out.maxLength == 0 || out.maxLength > kLongestRecord ||
        out.minLength > out.maxLength)
        return 30;
    return 0;
}

void writeOpened(FCD3 *fcd, Variant mode, void *handle)
{
    switch (mode) {
    case Variant::OpenOutput:
        fcd->openMode = OPEN_OUTPUT;
        break;
    case Variant::OpenInputOutput:
        fcd->openMode = OPEN_IO;
        break;
    case Variant::OpenExtend:
        fcd->openMode = OPEN_EXTEND;
        break;
    default:
        fcd->openMode = OPEN_INPUT;
        break;
    }
    fcd->fileHandle = handle;
}

CloseKind readClose(const FCD3 *fcd, Variant variant)
{
    if (variant == Variant::CloseReel)
        return CloseKind::Reel;
    if (variant == Variant::CloseLock)
        return CloseKind::Lock;
    if (variant != Variant::CloseByOption)
        return CloseKind::Normal;
    const uint32_t option = load4(fcd->opt);
    if (option == COB_CLOSE_UNIT || option == COB_CLOSE_UNIT_REMOVAL)
        return CloseKind::Reel;
    return option == COB_CLOSE_LOCK ? CloseKind::Lock : CloseKind::Normal;
}

void writeClosed(FCD3 *fcd)
{
    fcd->openMode = OPEN_NOT_OPEN;
    fcd->fileHandle = nullptr;
}

int readWrite(const FCD3 *fcd, Variant variant, WriteFields &out)
{
    out.record = fcd->recPtr;
    out.length = load4(fcd->curRecLen);
    Phrase &p = out.phrase;
    if (variant == Variant::WriteByOption) {
        const uint32_t option = load4(fcd->opt);
        p.after = (option & COB_WRITE_AFTER) != 0;
        p.page = (option & (COB_WRITE_PAGE | COB_WRITE_CHANNEL)) != 0;
        p.lines = (option & COB_WRITE_LINES) ? option & COB_WRITE_MASK : 1;
    } else {
        p.after = variant == Variant::WriteAfterLines || variant == Variant::WriteAfterPage;
        p.page = variant == Variant::WriteBeforePage || variant == Variant::WriteAfterPage;
        p.lines = LDCOMPX2(fcd->lineCount);
    }
    return out.record == nullptr && out.length > 0 ? 30 : 0;
}

}  // namespace rtqbridge
