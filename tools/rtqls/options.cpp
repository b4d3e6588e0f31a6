/*
 * The parsing of a subcommand's options, shared by every subcommand.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace rtqls {

// Walks the arguments once, sorting each into an operand, the end of options, help, a flag or an
// option with a value, and throws UsageError on any misuse. "--help" or "-h" returns at once with
// help set, skipping the operand count. The operand count must match exactly. numberOption reads a
// parsed value within bounds, and guarded turns a UsageError into a message and exitUsage.
Parsed parseOptions(const Args &args, std::initializer_list<const char *> flagNames,
                    std::initializer_list<const char *> valueNames, const char *operandName,
                    size_t operandCount)
{
    Parsed parsed;
    bool optionsEnded = false;
    std::vector<std::string> &operands = parsed.operands;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // An empty argument or a lone "-" is shorter than 2 and counts as an operand, as does
        // everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
        std::string name = arg, value;
        bool hasValue = false;
        // Split at the first '=' only, so "--x=a=b" gives name "--x" and value "a=b".
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        bool known = false;
        for (const char *flag : flagNames) {
            if (name == flag) {
                if (hasValue)
                    throw UsageError("option " + name + " takes no value");
                parsed.flags[name] = true;
                known = true;
            }
        }
        for (const char *option : valueNames) {
            if (name == option) {
                if (!hasValue) {
                    if (i + 1 >= args.size())
                        throw UsageError("option " + name + " needs a value");
                    // Without '=', the next argument is the value even when it begins with '-':
                    // "--x -h" sets "--x" to "-h".
                    value = args[++i];
                }
                // A repeated option keeps its last value.
                parsed.values[name] = value;
                known = true;
            }
        }
        if (!known)
            throw UsageError("unknown option '" + arg + "'");
    }
    if (operands.size() < operandCount)
        throw UsageError(std::string("missing ") + operandName);
    // With operandCount 1 and operands "a" and "b", the message reads "one <operandName> only, got
    // also 'b'".
    if (operands.size() > operandCount)
        throw UsageError((operandCount == 1 ? "one " : "") + std::string(operandName) + " only, got also '" +
                         operands[operandCount] + "'");
    parsed.operand = operands[0];
    return parsed;
}

uint32_t numberOption(const Parsed &parsed, const std::string &name, uint32_t fallback, uint32_t low,
                      uint32_t high)
{
    auto found = parsed.values.find(name);
    // The fallback is returned as given, never checked against low..high.
    if (found == parsed.values.end())
        return fallback;
    const std::string &text = found->second;
    char *end = nullptr;
    errno = 0;
    // strtoull would wrap "-1" to its largest value, so a leading '-' is refused before
    // converting; an overflow sets errno to ERANGE.
    unsigned long long value = text.empty() || text[0] == '-' ? 0 : std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || value < low || value > high)
        throw UsageError(name + " wants a number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not '" + text + "'");
    return static_cast<uint32_t>(value);
}

int guarded(const char *command, const std::function<int()> &body)
{
    try {
        return body();
    } catch (const UsageError &error) {
        std::fprintf(stderr, "rtqls %s: %s (see rtqls %s --help)\n", command, error.what(), command);
        return exitUsage;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "rtqls %s: not enough memory\n", command);
        return exitFailed;
    }
}

}  // namespace rtqls
