/*
 * The command line of a subcommand: its flags, its options with a value and
 * its one operand; numbers within bounds; and the turning of a misuse into
 * a message and exit status 2.
 */
#ifndef RTQLS_OPTIONS_H
#define RTQLS_OPTIONS_H

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"

namespace rtqls {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* The options of one command: flags, options with a value, and the one
 * operand. */
struct Parsed {
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    std::string operand;                // the first operand
    std::vector<std::string> operands;  // all of them, operandCount in number
    bool help = false;
};

Parsed parseOptions(const Args &args, std::initializer_list<const char *> flagNames,
                    std::initializer_list<const char *> valueNames, const char *operandName,
                    size_t operandCount = 1);

/* The option's number, fallback when absent; a UsageError outside low..high. */
uint32_t numberOption(const Parsed &parsed, const std::string &name, uint32_t fallback, uint32_t low,
                      uint32_t high);

/* Runs body with the command's usage errors turned into a message. */
int guarded(const char *command, const std::function<int()> &body);

}  // namespace rtqls

#endif
