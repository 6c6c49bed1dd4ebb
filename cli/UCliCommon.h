#pragma once
// What every subcommand of the command-line tool shares: the command table
// entry, option parsing, usage errors, exit statuses and output files.

#include "UFileIO.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr const char* ToolName = "tavellin-cli";

enum TExitStatus : int { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// A command line the tool cannot run; main reports it and exits with 2.
class EUsage : public std::runtime_error {
public:
    explicit EUsage(const std::string& text) : std::runtime_error(text) {}
};

[[noreturn]] void UsageError(const std::string& text);

// One subcommand: its name, a line for the general help, its own help text
// and its entry. Run gets the arguments after the subcommand's name.
struct TCliCommand {
    const char* Name;
    const char* Summary;
    const char* Usage;
    int (*Run)(std::span<const std::string> args);
};

struct TOptionRule {
    std::string_view Name; // with the leading "--"
    bool TakesValue;
};

// Options as "--name value" or "--name=value", anywhere among the positional
// arguments; "--" ends the options; a lone "-" is positional. A repeated
// option keeps its last value. "--help" is always known.
struct TParsedArgs {
    std::vector<std::string> Positionals;
    std::map<std::string, std::string, std::less<>> Options;
    bool Help = false;

    bool Has(std::string_view name) const { return Options.find(name) != Options.end(); }
    const std::string* Value(std::string_view name) const;
};

TParsedArgs ParseArgs(std::span<const std::string> args, std::span<const TOptionRule> rules);
// ParseArgs for a subcommand; with --help it prints the usage instead and
// gives nothing, and the command ends with ExitOk.
std::optional<TParsedArgs> ParseCommandArgs(
    std::span<const std::string> args, std::span<const TOptionRule> rules, const char* usage);

// A decimal integer within [min, max]; anything else is a usage error that
// names the option.
int64_t IntegerOption(std::string_view option, const std::string& text, int64_t min, int64_t max);
uint64_t UnsignedOption(std::string_view option, const std::string& text);
// A decimal number with "." as its point (whatever the locale) within
// [min, max]; anything else is a usage error that names the option.
double NumberOption(std::string_view option, const std::string& text, double min, double max);

// The decimal symbol of --decimal-separator: one visible character that
// cannot be taken for part of a number; the locale's without the option.
char DecimalSeparatorOption(const TParsedArgs& args);

// An output by the rule of UFileIO.h; "-" is standard output.
TOutputFile OpenOutput(const std::string& path);
// A whole output at once.
void WriteOutput(const std::string& path, std::string_view bytes);
// Every byte of an input of at most maxBytes; "-" is standard input.
std::vector<uint8_t> ReadInput(const std::string& path, uint64_t maxBytes);

// The files a run reads, by device and inode, so that no output of the run
// can name one of them, whatever spelling or link it goes by.
class TInputFiles {
public:
    // "-" is standard input; a name that is no file yet is left out.
    void Add(const std::string& path);
    // A usage error, naming the option, when the output is one of the inputs.
    void CheckOutput(std::string_view option, const std::string& path) const;

private:
    std::vector<std::pair<TFileIdentity, std::string>> FFiles;
};
