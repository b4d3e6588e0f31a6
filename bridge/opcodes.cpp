/*
 * The op code table (see opcodes.h). The codes are libcob's: two bytes, 0xFA
 * and the operation, or 0 and a service.
 */
#include "bridge/opcodes.h"

#include "bridge/rtqfh.h"

namespace rtqbridge {

namespace {

// *_TAB is a channel: a LINE SEQUENTIAL file has none but the page.
const Operation kOperations[] = {
    {OP_OPEN_INPUT, Verb::Open, Variant::OpenInput, "OPEN"},
    {OP_OPEN_OUTPUT, Verb::Open, Variant::OpenOutput, "OPEN"},
    {OP_OPEN_IO, Verb::Open, Variant::OpenInputOutput, "OPEN"},
    {OP_OPEN_EXTEND, Verb::Open, Variant::OpenExtend, "OPEN"},
    {OP_OPEN_INPUT_NOREWIND, Verb::Open, Variant::OpenInput, "OPEN"},
    {OP_OPEN_OUTPUT_NOREWIND, Verb::Open, Variant::OpenOutput, "OPEN"},
    {OP_OPEN_INPUT_REVERSED, Verb::Open, Variant::OpenInput, "OPEN"},
    {OP_CLOSE, Verb::Close, Variant::CloseByOption, "CLOSE"},
    {OP_CLOSE_LOCK, Verb::Close, Variant::CloseLock, "CLOSE"},
    {OP_CLOSE_NO_REWIND, Verb::Close, Variant::CloseNoRewind, "CLOSE"},
    {OP_CLOSE_REEL, Verb::Close, Variant::CloseReel, "CLOSE"},
    {OP_CLOSE_REMOVE, Verb::Close, Variant::CloseReel, "CLOSE"},
    {OP_CLOSE_NOREWIND, Verb::Close, Variant::CloseNoRewind, "CLOSE"},
    {OP_READ_SEQ, Verb::Read, Variant::None, "READ"},
    {OP_READ_SEQ_NO_LOCK, Verb::Read, Variant::None, "READ"},
    {OP_READ_SEQ_LOCK, Verb::Read, Variant::None, "READ"},
    {OP_READ_SEQ_KEPT_LOCK, Verb::Read, Variant::None, "READ"},
    {OP_WRITE, Verb::Write, Variant::WriteByOption, "WRITE"},
    {OP_WRITE_BEFORE, Verb::Write, Variant::WriteBeforeLines, "WRITE"},
    {OP_WRITE_AFTER, Verb::Write, Variant::WriteAfterLines, "WRITE"},
    {OP_WRITE_BEFORE_TAB, Verb::Write, Variant::WriteBeforePage, "WRITE"},
    {OP_WRITE_AFTER_TAB, Verb::Write, Variant::WriteAfterPage, "WRITE"},
    {OP_WRITE_BEFORE_PAGE, Verb::Write, Variant::WriteBeforePage, "WRITE"},
    {OP_WRITE_AFTER_PAGE, Verb::Write, Variant::WriteAfterPage, "WRITE"},
    // No locks, no transactions; the records are with the handler's stream.
    {OP_UNLOCK, Verb::NoOp, Variant::None, "UNLOCK"},
    {OP_UNLOCK_REC, Verb::NoOp, Variant::None, "UNLOCK"},
    {OP_COMMIT, Verb::NoOp, Variant::None, "COMMIT"},
    {OP_ROLLBACK, Verb::NoOp, Variant::None, "ROLLBACK"},
    {OP_FLUSH, Verb::NoOp, Variant::None, "FLUSH"},
    {OP_GETINFO, Verb::NoOp, Variant::None, "GETINFO"},
};

const Operation kUnknown = {0xFFFF, Verb::Unknown, Variant::None, ""};

}  // namespace

const Operation *operations(std::size_t &count)
{
    count = sizeof kOperations / sizeof kOperations[0];
    return kOperations;
}

const Operation &operationOf(const unsigned char opcode[2])
{
    // READ and WRITE come in loops: the entry is found by the op code's
    // second byte, one table of them for each first byte.
    struct Index {
        unsigned char entry[2][256];
        Index()
        {
            for (auto &row : entry)
                for (unsigned char &e : row)
                    e = 0xFF;
            for (unsigned char i = 0; i < sizeof kOperations / sizeof kOperations[0]; ++i)
                entry[(kOperations[i].code >> 8) == 0xFA][kOperations[i].code & 0xFF] = i;
        }
    };
    static const Index index;
    if (opcode[0] != 0xFA && opcode[0] != 0)
        return kUnknown;
    const unsigned char i = index.entry[opcode[0] == 0xFA][opcode[1]];
    return i == 0xFF ? kUnknown : kOperations[i];
}

}  // namespace rtqbridge
