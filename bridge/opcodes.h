/*
 * The operations the bridge serves on a LINE SEQUENTIAL file: every op code
 * in one table, with the verb that serves it and the word docs/bridge.md uses
 * for it. An op code not in the table is answered 91.
 */
#ifndef RTQ_BRIDGE_OPCODES_H
#define RTQ_BRIDGE_OPCODES_H

#include <cstddef>

// libcob last: it defines field-name macros (recPtr, fileHandle).
#include "bridge/rtqfh.h"

namespace rtqbridge {

enum class Verb { Open, Close, Read, Write, NoOp, Unknown };

/* What an op code asks beyond its verb: the open mode, the CLOSE kind, the
 * ADVANCING phrase of a WRITE whose phrase is in the op code itself. */
enum class Variant {
    None,
    OpenInput, OpenOutput, OpenInputOutput, OpenExtend,
    CloseByOption,  // the kind of close is in the FCD's opt
    CloseLock, CloseNoRewind, CloseReel,
    WriteByOption,  // the ADVANCING phrase is in the FCD's opt
    WriteBeforeLines, WriteBeforePage, WriteAfterLines, WriteAfterPage,
};

struct Operation {
    unsigned code;      // 0xFAxx, or 0x00xx for a service
    Verb verb;
    Variant variant;
    const char *word;   // the operation's name in docs/bridge.md's list
};

// *_TAB is a channel: a LINE SEQUENTIAL file has none but the page.
inline constexpr Operation kOperations[] = {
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

inline constexpr Operation kUnknown = {0xFFFF, Verb::Unknown, Variant::None, ""};

// READ and WRITE come in loops: the entry is found by the op code's second
// byte, one table of them for each first byte, laid out at compile time.
struct OpcodeIndex {
    unsigned char entry[2][256] = {};
    constexpr OpcodeIndex()
    {
        for (auto &row : entry)
            for (unsigned char &e : row)
                e = 0xFF;
        for (unsigned char i = 0; i < sizeof kOperations / sizeof kOperations[0]; ++i)
            entry[(kOperations[i].code >> 8) == 0xFA][kOperations[i].code & 0xFF] = i;
    }
};
inline constexpr OpcodeIndex kOpcodeIndex;

/* The table, and its entry for an op code (the Unknown entry when none). */
const Operation *operations(std::size_t &count);
inline const Operation &operationOf(const unsigned char opcode[2])
{
    if (opcode[0] != 0xFA && opcode[0] != 0)
        return kUnknown;
    const unsigned char i = kOpcodeIndex.entry[opcode[0] == 0xFA][opcode[1]];
    return i == 0xFF ? kUnknown : kOperations[i];
}

}  // namespace rtqbridge

#endif
