/*
 * The verbs of a file connector: the checks a COBOL run-time makes before any
 * handler routine is called, the fields it sets for each verb, the answers it
 * gives itself for an OPTIONAL input file that was absent or a slot that is
 * empty, and its reporting of OPEN.
 *
 * The verbs may be left by longjmp from a declarative (the ones the host runs
 * itself), so they keep no object with a destructor on their frames.
 */
#include <cstring>

#include "rtqrlib/rtq_host.h"
#include "rtqrlib/status.h"
#include "rtqrlib/trace.h"

namespace rtq {

namespace {

constexpr uint16_t readableModes = RTQ_MODE_INPUT | RTQ_MODE_IO;
constexpr uint16_t writableModes = RTQ_MODE_OUTPUT | RTQ_MODE_EXTEND;

uint32_t clampedLength(size_t length)
{
    return length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
}

}  // namespace

/*
 * What a verb returns: the status the program sees. Below 10 no declarative
 * has run, so the item holds just the status the verb reported and the
 * binary one is the same; from 10 on a declarative may have changed the
 * item, so it is read back.
 */
inline int File::outcome() const
{
    const uint16_t status = fcb_.statusCode;
    return status < kStatusAtEnd ? status : this->status();
}

int File::refuse(int status)
{
    fcb_.statusCode = static_cast<uint16_t>(status);
    reportStatus(&fcb_, &ctx_);
    return outcome();
}

int File::callSlot(HandlerRoutine routine)
{
    if (routine == nullptr)
        return refuse(kStatusNoRoutine);
    routine(&fcb_, &ctx_);
    return outcome();
}

int File::open(OpenMode mode)
{
    if (trace::wanted())
        return trace::traced(this, trace::Verb::Open, 0, static_cast<uint16_t>(mode));
    if (open_)
        return refuse(RTQ_HOST_ALREADY_OPEN);
    if (openFailed_) {
        // What the failed OPEN left behind must not steer this one.
        clearHandlerState(&fcb_);
        openFailed_ = false;
    }
    uint16_t request = static_cast<uint16_t>(mode);
    fcb_.requestMode = request;
    fcb_.statusCode = 0;
    fcb_.stream = nullptr;
    if (fcb_.openRoutine == nullptr) {
        fcb_.statusCode = kStatusNoRoutine;
    } else {
        fcb_.openRoutine(&fcb_, &ctx_);
    }

    int result = fcb_.statusCode;
    bool absentInput = (request & RTQ_MODE_INPUT) && (fcb_.stateFlags & RTQ_STATE_OPTIONAL_ABSENT) &&
                       fcb_.stream == nullptr;
    // Success without a stream (I-O of an existing file) is not an open file.
    if (result < kStatusAtEnd && fcb_.stream == nullptr && !absentInput)
        result = RTQ_HOST_NO_STREAM;
    fcb_.statusCode = static_cast<uint16_t>(result);
    if (result < kStatusAtEnd) {
        fcb_.openMode = request;
        open_ = true;
        absentOptionalInput_ = absentInput;
    } else {
        openFailed_ = true;
    }
    reportStatus(&fcb_, &ctx_);
    return outcome();
}

int File::read()
{
    if (trace::wanted())
        return trace::traced(this, trace::Verb::Read);
    if (!open_ || !(fcb_.openMode & readableModes))
        return refuse(RTQ_HOST_READ_NOT_ALLOWED);
    if (absentOptionalInput_) {
        // No file, so no stream: the host gives AT END itself.
        if (fcb_.stateFlags & RTQ_STATE_AT_END) {
            fcb_.statusCode = kStatusPastEnd;
        } else {
            fcb_.statusCode = kStatusAtEnd;
            fcb_.readLength = 0;
            fcb_.stateFlags |= RTQ_STATE_AT_END;
        }
        reportStatus(&fcb_, &ctx_);
        return outcome();
    }
    return callSlot(fcb_.readRoutine);
}

int File::read(std::span<char> out, size_t &length)
{
    int result = read();
    length = 0;
    if (result < kStatusAtEnd) {
        std::string_view line = record();
        length = line.size() < out.size() ? line.size() : out.size();
        std::memcpy(out.data(), line.data(), length);
    }
    return result;
}

std::string_view File::record() const
{
    size_t length = fcb_.readLength;
    if (length > areaSize_ - 1)
        length = areaSize_ - 1;
    return std::string_view(area_.get(), length);
}

std::string_view File::paddedRecord() const
{
    return std::string_view(area_.get(), areaSize_ - 2);
}

int File::writeData(const char *data, size_t length, uint8_t flags, uint32_t count)
{
    if (trace::wanted())
        return trace::traced(this, trace::Verb::Write, clampedLength(length), count, flags, data, length);
    if (!open_ || !(fcb_.openMode & writableModes))
        return refuse(RTQ_HOST_WRITE_NOT_ALLOWED);
    // A record longer than the area is refused by its length alone, so only
    // what fits needs to be there. A record made in the area itself is
    // already there; one made elsewhere in it may overlap where it goes.
    if (data != area_.get())
        std::memmove(area_.get(), data, length < areaSize_ ? length : areaSize_);
    return callWrite(clampedLength(length), flags, count);
}

int File::callWrite(uint32_t length, uint8_t flags, uint32_t count)
{
    fcb_.writeLength = length;
    fcb_.advanceFlags = flags;
    fcb_.advanceCount = count;
    return callSlot(fcb_.writeRoutine);
}

int File::write(std::string_view record)
{
    return writeData(record.data(), record.size(), 0, 1);
}

int File::writeAfterLines(std::string_view record, uint32_t lines)
{
    return writeData(record.data(), record.size(), RTQ_ADVANCE_PHRASE, lines);
}

int File::writeAfterPage(std::string_view record)
{
    return writeData(record.data(), record.size(), RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE, 1);
}

int File::writeFromArea(uint32_t length, uint8_t advanceFlags, uint32_t advanceCount)
{
    if (trace::wanted())
        return trace::traced(this, trace::Verb::WriteFromArea, length, advanceCount, advanceFlags);
    if (!open_ || !(fcb_.openMode & writableModes))
        return refuse(RTQ_HOST_WRITE_NOT_ALLOWED);
    return callWrite(length, advanceFlags, advanceCount);
}

int File::closeWith(uint16_t options)
{
    if (!open_)
        return refuse(RTQ_HOST_NOT_OPEN);
    fcb_.requestOptions = options;
    if (absentOptionalInput_ && fcb_.closeRoutine == nullptr) {
        // No OPEN of this block ever planted a CLOSE routine: answer here.
        if (options & RTQ_OPTION_REEL_OR_UNIT) {
            fcb_.statusCode = kStatusReelUnit;
            writeItem(fileDescriptionOf(&fcb_, &ctx_), kStatusReelUnit);
            return outcome();
        }
        fcb_.statusCode = kStatusOk;
        _rtqGenericClose(&fcb_, &ctx_, 0);
        return outcome();
    }
    return callSlot(fcb_.closeRoutine);
}

int File::close()
{
    if (trace::wanted())
        return trace::traced(this, trace::Verb::Close);
    return closeWith(0);
}

int File::closeReel()
{
    if (trace::wanted())
        return trace::traced(this, trace::Verb::CloseReel);
    return closeWith(RTQ_OPTION_REEL_OR_UNIT);
}

int File::closeUnit()
{
    if (trace::wanted())
        return trace::traced(this, trace::Verb::CloseUnit);
    return closeWith(RTQ_OPTION_REEL_OR_UNIT);
}

}  // namespace rtq
