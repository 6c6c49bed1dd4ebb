// The command-line tool: the window's chart road for charts in bulk, the
// sample charts, and lead tables as the grid and the animation show them.
// One file per subcommand; this one only dispatches.

#include "UCliAnimate.h"
#include "UCliCommon.h"
#include "UCliDigitize.h"
#include "UCliExtract.h"
#include "UCliLeads.h"
#include "UCliSample.h"
#include "UFileIO.h"
#include "UProduct.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The order here is the order of the help list. A subcommand can be reached only through this
// table.
constexpr std::array<const TCliCommand*, 5> Commands = {
    &DigitizeCommand, &ExtractCommand, &SampleCommand, &LeadsCommand, &AnimateCommand};

void PrintHelp()
{
    std::printf("Usage: %s COMMAND [arguments]\n       %s --help | --version\n\nCommands:\n", ToolName, ToolName);
    for (const TCliCommand* c : Commands)
        std::printf("  %-10s %s\n", c->Name, c->Summary);
    std::printf("\nRun '%s COMMAND --help' for the arguments of a command.\n", ToolName);
}

// Matches the whole name, without abbreviations; null when there is no such command.
const TCliCommand* FindCommand(const std::string& name)
{
    const auto it = std::find_if(Commands.begin(), Commands.end(), [&](const TCliCommand* c) { return name == c->Name; });
    return it == Commands.end() ? nullptr : *it;
}

int Run(const std::vector<std::string>& args)
{
    // UsageError throws, so args[0] below is read only when there is an argument.
    if (args.empty())
        UsageError("no command given");
    // Global options count only in first place; after a command's name, --help belongs to that
    // command.
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        PrintHelp();
        return ExitOk;
    }
    if (first == "--version") {
        std::printf("%s %s\n", ToolName, Product::Version);
        return ExitOk;
    }
    const TCliCommand* command = FindCommand(first);
    if (!command)
        UsageError("unknown command '" + first + "'");
    try {
        // The command sees only what follows its name. The span points into the vector in main,
        // which outlives the call.
        return command->Run(std::span(args).subspan(1));
    } catch (const EUsage& e) {
        // Puts the command before the message, as in "animate: needs one lead text file"; main
        // then adds the tool's name in front.
        throw EUsage(std::string(command->Name) + ": " + e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    IgnoreFileSizeSignal();
    try {
        return Run(args);
    } catch (const EUsage& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", ToolName, e.what(), ToolName);
        return ExitUsage;
    }
}
