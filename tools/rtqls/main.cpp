/*
 * rtqls: the command-line tool over the replacement host run-time. Picks the
 * subcommand and turns anything thrown on the way into a message and an exit
 * status.
 */
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "commands.h"
#include "platform.h"

// Makes the standard streams raw, then takes argv[1] as the subcommand and hands the remaining
// arguments to it. Help and version are answered first, then the handler is checked for the
// commands that use it, and only then is the command dispatched. A missing or unknown command
// gives exitUsage, and any std::exception escaping a command becomes "rtqls <command>: <what>"
// with exitFailed.
int main(int argc, char **argv)
{
    using namespace rtqls;
    // Must come before any byte is read or written, or the first bytes could pass through a
    // translating stream.
    platform::rawStandardStreams();
    if (argc < 2) {
        std::fprintf(stderr, "rtqls: no command given (run, write, read, dump, check, convert); see rtqls --help\n");
        return exitUsage;
    }
    std::string command = argv[1];
    Args args(argv + 2, argv + argc);
    try {
        if (command == "--help" || command == "-h" || command == "help") {
            return showHelp(command.c_str(), toolHelp);
        }
        if (command == "--version")
            return showVersion();
        // dump is not in this list, so it runs without this check; on POSIX handlerReachable
        // always returns true.
        std::string why;
        if ((command == "run" || command == "write" || command == "read" || command == "check" ||
             command == "convert") && !platform::handlerReachable(why)) {
            std::fprintf(stderr, "rtqls %s: %s\n", command.c_str(), why.c_str());
            return exitFailed;
        }
        if (command == "run")
            return runCommand(args);
        if (command == "write")
            return writeCommand(args);
        if (command == "read")
            return readCommand(args);
        if (command == "dump")
            return dumpCommand(args);
        if (command == "check")
            return checkCommand(args);
        if (command == "convert")
            return convertCommand(args);
        std::fprintf(stderr, "rtqls: unknown command '%s' (run, write, read, dump, check, convert); see rtqls --help\n",
                     command.c_str());
        return exitUsage;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "rtqls %s: %s\n", command.c_str(), error.what());
        return exitFailed;
    }
}
