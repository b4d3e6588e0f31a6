/*
 * The session sweep's host on POSIX: the tests' own host services and
 * records, over the test build of the handler library.
 */
#include "sweep_host.h"

#include "test_host.h"
#include "test_process.h"

namespace sweephost {

using testhost::FileRecords;
using testhost::HandlerLibrary;

// The table functions and the SessionFile constructor all go through HandlerLibrary::withHooks(),
// so the sweep's table and its files come from that one call.
LsPlatform *table()
{
    return HandlerLibrary::withHooks().platform;
}

const LsPlatform *tableDefault()
{
    return HandlerLibrary::withHooks().platformDefault;
}

void restoreTable()
{
    HandlerLibrary::withHooks().restorePlatform();
}

// State keeps FileRecords out of sweep_host.h, so the header needs no test_host.h.
struct SessionFile::State {
    explicit State(const std::string &path, uint32_t maxRecord) : file(path, maxRecord) {}
    FileRecords file;
};

SessionFile::SessionFile(const std::string &path, uint32_t maxRecord, uint32_t flushLength)
    : state_(std::make_unique<State>(path, maxRecord))
{
    // The flush settings go into fd before init and before any OPEN, so they are in place for the
    // first record written.
    state_->file.fd.flushFlags = RTQ_FLUSH_ON_LENGTH;
    state_->file.fd.flushLength = flushLength;
    state_->file.init(HandlerLibrary::withHooks());
}

SessionFile::~SessionFile() = default;

int SessionFile::open(uint16_t mode)
{
    FileRecords &f = state_->file;
    // The host starts every opening afresh: nothing owed, no old flags.
    f.fcb.statusCode = 0;
    f.fcb.lineState = 0;
    // Only the handler's bits of stateFlags are cleared; the other bits stay as they were across
    // OPENs.
    f.fcb.stateFlags &= ~RTQ_STATE_HANDLER_BITS;
    f.open(mode);
    return f.fcb.statusCode;
}

int SessionFile::write(const std::string &record)
{
    // Each verb forwards to FileRecords and returns statusCode as that verb left it in the block.
    state_->file.write(record);
    return state_->file.fcb.statusCode;
}

int SessionFile::writeLines(const std::string &record, uint32_t lines)
{
    state_->file.writeLines(record, lines);
    return state_->file.fcb.statusCode;
}

int SessionFile::writePage(const std::string &record)
{
    state_->file.writePage(record);
    return state_->file.fcb.statusCode;
}

int SessionFile::read()
{
    state_->file.read();
    return state_->file.fcb.statusCode;
}

int SessionFile::close()
{
    state_->file.close();
    return state_->file.fcb.statusCode;
}

std::string SessionFile::record() const
{
    return state_->file.record();
}

void resetCloses()
{
    // Resets the whole journal, so genericCloses() counts from zero afterward.
    testhost::journal().reset();
}

size_t genericCloses()
{
    return testhost::journal().genericClose.size();
}

int openHandles()
{
    // Counts this process's open descriptors; comparing counts before and after a session shows a
    // leak.
    return testprocess::openDescriptorCount();
}

}  // namespace sweephost
