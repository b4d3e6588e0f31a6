/*
 * Test-only exports of the fault-injection build of the handler: the stream
 * layer's platform table (to swap entries), its untouched default, and the
 * library-wide error number.
 */
#include "stream/ls_platform.h"
#include "stream/ls_stream.h"

extern "C" __attribute__((visibility("default"))) LsPlatform *rtqTestPlatform(void)
{
    return &lsPlatform;
}

extern "C" __attribute__((visibility("default"))) const LsPlatform *rtqTestPlatformDefault(void)
{
    return &lsPlatformDefault;
}

extern "C" __attribute__((visibility("default"))) int rtqTestErrno(void)
{
    return lsErrno();
}
