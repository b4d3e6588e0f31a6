/*
 * The op code table (see opcodes.h). The codes are libcob's: two bytes, 0xFA
 * and the operation, or 0 and a service.
 */
#include "bridge/opcodes.h"

#include "bridge/rtqfh.h"

namespace rtqbridge {

const Operation *operations(std::size_t &count)
{
    count = sizeof kOperations / sizeof kOperations[0];
    return kOperations;
}


}  // namespace rtqbridge
