/*
 * The operations the bridge serves on a LINE SEQUENTIAL file: every op code
 * in one table, with the verb that serves it and the word the README uses
 * for it. An op code not in the table is answered 91.
 */
#ifndef RTQ_BRIDGE_OPCODES_H
#define RTQ_BRIDGE_OPCODES_H

#include <cstddef>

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
    const char *word;   // the operation's name in the README's list
};

/* The table, and its entry for an op code (the Unknown entry when none). */
const Operation *operations(std::size_t &count);
const Operation &operationOf(const unsigned char opcode[2]);

}  // namespace rtqbridge

#endif
