/*
 * Gives the subcommands one argument grammar, one set of value checks and one way to open inputs
 * and outputs. ParseArgs sorts the arguments into positionals and option texts by the command's
 * rules, and the option functions later turn those texts into checked values. Refused arguments go
 * through UsageError, which throws, so the code after such a call relies on the condition being
 * met. The path "-" stands for standard input or output.
 */
#include "UCliCommon.h"

#include "UErrors.h"
#include "UStrings.h"
#include "UText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

const TOptionRule* FindRule(std::span<const TOptionRule> rules, std::string_view name)
{
    const auto it = std::find_if(rules.begin(), rules.end(), [name](const TOptionRule& s) { return s.Name == name; });
    return it == rules.end() ? nullptr : &*it;
}

// A lone "-" is a positional, since it names a standard stream; "-5" counts as an option.
bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// A bound as a message shows it: "500", "0.5".
std::string FixedNumber(double v)
{
    char text[64];
    // Writes the shortest text that reads back as the same value, with a point in any locale. 64
    // characters are enough for every double, so the error code is not looked at.
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

} // namespace

void UsageError(const std::string& text) { throw EUsage(text); }

// Null means that the option was not given, unlike an empty value. The pointer leads into Options
// and is valid only as long as that entry.
const std::string* TParsedArgs::Value(std::string_view name) const
{
    const auto it = Options.find(name);
    return it == Options.end() ? nullptr : &it->second;
}

TParsedArgs ParseArgs(std::span<const std::string> args, std::span<const TOptionRule> rules)
{
    TParsedArgs parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !LooksLikeOption(arg)) {
            parsed.Positionals.push_back(arg);
            continue;
        }
        // Only the first "--" ends the options; a second one meets the test above and becomes a
        // positional.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Parsing goes on after a help request, so an unknown option behind it is still an error.
        if (arg == "--help" || arg == "-h") {
            parsed.Help = true;
            continue;
        }
        const size_t equals = arg.find('=');
        // Without an equals sign the position is npos and substr takes the whole argument. The
        // split is at the first one: "--output=a=b" gives the value "a=b".
        const std::string name = arg.substr(0, equals);
        const TOptionRule* rule = FindRule(rules, name);
        if (!rule || !name.starts_with("--"))
            UsageError("unknown option '" + name + "'");
        std::string value;
        if (equals != std::string::npos) {
            if (!rule->TakesValue)
                UsageError("option '" + name + "' takes no value");
            value = arg.substr(equals + 1);
        } else if (rule->TakesValue) {
            if (i + 1 == args.size())
                UsageError("option '" + name + "' needs a value");
            // The next argument is taken whatever it looks like, which lets "--output -" work;
            // "--output --size" likewise makes "--size" the value.
            value = args[++i];
        }
        // A repeated option replaces the earlier value, so the last one wins.
        parsed.Options[name] = std::move(value);
    }
    return parsed;
}

int64_t IntegerOption(std::string_view option, const std::string& text, int64_t min, int64_t max)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so the comparison with end is
    // what refuses "12abc" and "1.5".
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max)
        UsageError("option '" + std::string(option) + "' needs a whole number from " + std::to_string(min) + " to "
            + std::to_string(max) + ", not '" + text + "'");
    return value;
}

double NumberOption(std::string_view option, const std::string& text, double min, double max)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The fixed format stops at an exponent, so "1e3" is refused. The range test is written as a
    // negation because "nan" parses, and every comparison with it is false.
    if (text.empty() || ec != std::errc() || ptr != end || !(value >= min && value <= max))
        UsageError("option '" + std::string(option) + "' needs a number from " + FixedNumber(min) + " to "
            + FixedNumber(max) + ", not '" + text + "'");
    return value;
}

uint64_t UnsignedOption(std::string_view option, const std::string& text)
{
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    // For an unsigned type from_chars accepts no minus sign, so "-1" is refused instead of
    // wrapping to a huge number.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        UsageError("option '" + std::string(option) + "' needs a whole number from 0 to 18446744073709551615, not '"
            + text + "'");
    return value;
}

std::optional<TParsedArgs> ParseCommandArgs(
    std::span<const std::string> args, std::span<const TOptionRule> rules, const char* usage)
{
    TParsedArgs parsed = ParseArgs(args, rules);
    if (!parsed.Help)
        return parsed;
    // Help goes to standard output, and the empty result tells the command to end with success.
    std::fputs(usage, stdout);
    return std::nullopt;
}

char DecimalSeparatorOption(const TParsedArgs& args)
{
    const std::string* text = args.Value("--decimal-separator");
    if (!text)
        return LocaleDecimalSeparator();
    // An empty or longer text becomes a zero character, which the check below has to refuse. The
    // size counts bytes, so a symbol of several bytes in UTF-8 is too long.
    const char c = text->size() == 1 ? (*text)[0] : '\0';
    if (!IsUsableDecimalSeparator(c))
        UsageError("--decimal-separator takes one character that is no digit, sign or exponent letter, not '" + *text
            + "'");
    return c;
}

TOutputFile OpenOutput(const std::string& path)
{
    return path == "-" ? TOutputFile::StandardOutput() : TOutputFile(path);
}

void WriteOutput(const std::string& path, std::string_view bytes)
{
    TOutputFile out = OpenOutput(path);
    out.Write(bytes);
    // Comes last, so a failed write throws before the output is committed.
    out.Commit();
}

std::vector<uint8_t> ReadInput(const std::string& path, uint64_t maxBytes)
{
    return path == "-" ? ReadStandardInput(maxBytes) : ReadFileBytes(path, maxBytes);
}

void TInputFiles::Add(const std::string& path)
{
    if (const auto identity = path == "-" ? IdentityOfStandardInput() : IdentityOf(path))
        FFiles.emplace_back(*identity, path);
}

void TInputFiles::CheckOutput(std::string_view option, const std::string& path) const
{
    if (path == "-")
        return;
    const auto identity = IdentityOf(path);
    if (!identity)
        return;
    // Compares identities, not spellings, so another path to the same input is refused as well.
    for (const auto& [input, name] : FFiles)
        if (input == *identity)
            UsageError(std::string(option) + " '" + path + "' is the input file '" + name
                + "'; it would be overwritten");
}
