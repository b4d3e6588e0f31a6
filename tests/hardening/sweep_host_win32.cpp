/*
 * The session sweep's host on Windows: rtqrlib.dll, as a program's
 * statements drive it, over the test build of the handler DLL, whose
 * platform table entries can be swapped.
 */
#include "sweep_host.h"

#include <windows.h>

#include "rtqrlib/rtq_host.h"

namespace sweephost {

namespace {

rtq::Handler &hooks()
{
    return rtq::Handler::load("rtqrfnat_testhooks.dll");
}

// rtqrlib closes a File only in its common close processing, so a CLOSE
// that leaves an open File closed is one run of it.
size_t closesSeen = 0;

}  // namespace

LsPlatform *table()
{
    auto entry = reinterpret_cast<LsPlatform *(*)()>(hooks().symbol("rtqTestPlatform"));
    return entry != nullptr ? entry() : nullptr;
}

const LsPlatform *tableDefault()
{
    auto entry = reinterpret_cast<const LsPlatform *(*)()>(hooks().symbol("rtqTestPlatformDefault"));
    return entry != nullptr ? entry() : nullptr;
}

void restoreTable()
{
    if (table() != nullptr && tableDefault() != nullptr)
        *table() = *tableDefault();
}

struct SessionFile::State {
    explicit State(const rtq::FileSpec &spec) : file(spec, &hooks()) {}
    rtq::File file;
};

namespace {
rtq::FileSpec specOf(const std::string &path, uint32_t maxRecord, uint32_t flushLength)
{
    rtq::FileSpec spec;
    spec.name = path;
    spec.maxRecordLength = maxRecord;
    spec.flushFlags = RTQ_FLUSH_ON_LENGTH;
    spec.flushLength = flushLength;
    return spec;
}
}  // namespace

SessionFile::SessionFile(const std::string &path, uint32_t maxRecord, uint32_t flushLength)
    : state_(std::make_unique<State>(specOf(path, maxRecord, flushLength)))
{
}

SessionFile::~SessionFile() = default;

int SessionFile::open(uint16_t mode)
{
    state_->file.open(static_cast<rtq::OpenMode>(mode));
    return state_->file.fcb().statusCode;
}

int SessionFile::write(const std::string &record)
{
    state_->file.write(record);
    return state_->file.fcb().statusCode;
}

int SessionFile::writeLines(const std::string &record, uint32_t lines)
{
    state_->file.writeAfterLines(record, lines);
    return state_->file.fcb().statusCode;
}

int SessionFile::writePage(const std::string &record)
{
    state_->file.writeAfterPage(record);
    return state_->file.fcb().statusCode;
}

int SessionFile::read()
{
    state_->file.read();
    return state_->file.fcb().statusCode;
}

int SessionFile::close()
{
    const bool wasOpen = state_->file.isOpen();
    state_->file.close();
    closesSeen += wasOpen && !state_->file.isOpen();
    return state_->file.fcb().statusCode;
}

std::string SessionFile::record() const
{
    return std::string(state_->file.record());
}

void resetCloses()
{
    closesSeen = 0;
}

size_t genericCloses()
{
    return closesSeen;
}

int openHandles()
{
    // GetProcessHandleCount answers 0 under Wine. The system gives out the
    // lowest free handle value, so a process with a few dozen handles has
    // them all among the first thousand values: each one that names a
    // handle counts.
    int count = 0;
    DWORD flags;
    for (uintptr_t value = 4; value < 4096; value += 4)
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
    return count;
}

}  // namespace sweephost
