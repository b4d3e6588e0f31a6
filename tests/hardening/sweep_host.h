/*
 * What the session sweep needs of the host it drives the handler through,
 * one file per platform: on POSIX the tests' own host over the test build of
 * the handler library (sweep_host_posix.cpp); on Windows rtqrlib.dll over
 * the test build of the DLL (sweep_host_win32.cpp). The sweep itself is the
 * same source on both.
 */
#ifndef RTQ_SWEEP_HOST_H
#define RTQ_SWEEP_HOST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "stream/ls_platform.h"

namespace sweephost {

/* The platform table of the handler the sessions run on, and its own
 * entries; null when the build has none to swap. */
LsPlatform *table();
const LsPlatform *tableDefault();
/* Puts the table's own entries back. */
void restoreTable();

/*
 * One file of a program, through the handler: records up to maxRecord
 * bytes, each record of exactly flushLength bytes written out as it is
 * written. Every verb returns the statusCode it leaves; each OPEN starts
 * the control block afresh, as a host does.
 */
class SessionFile {
public:
    SessionFile(const std::string &path, uint32_t maxRecord, uint32_t flushLength);
    ~SessionFile();
    SessionFile(const SessionFile &) = delete;
    SessionFile &operator=(const SessionFile &) = delete;

    int open(uint16_t mode);
    int write(const std::string &record);
    int writeLines(const std::string &record, uint32_t lines);
    int writePage(const std::string &record);
    int read();
    int close();
    /* The record the last READ delivered. */
    std::string record() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

/* The host's common close processing (_rtqGenericClose) run since the last
 * reset, for any file. */
void resetCloses();
size_t genericCloses();

/* Handles this process holds open (descriptors on POSIX), where a leak
 * shows. */
int openHandles();

}  // namespace sweephost

#endif
