/*
 * The names of KEYBOARD and DISPLAY (see devices.h): the ones the POSIX
 * stream layer opens as the process's own standard input and output.
 */
#include "bridge/devices.h"

namespace rtqbridge {

const char *deviceName(NameKind kind)
{
    return kind == NameKind::StandardInput ? "/dev/stdin" : "/dev/stdout";
}

}  // namespace rtqbridge
