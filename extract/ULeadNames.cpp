/*
 * Turns a lead into its printed name and a name back into its lead, both through one table indexed
 * by the lead's number.
 */
#include "ULeadNames.h"

#include <cctype>

namespace {

// Must stay in TLead's order: TLead::aVF is 5 and finds Names[5].
constexpr std::array<std::string_view, LeadCount> Names = {"I",  "II", "III", "aVR", "aVL", "aVF",
                                                           "V1", "V2", "V3",  "V4",  "V5",  "V6"};

bool SameLetters(std::string_view a, std::string_view b)
{
    // Equal lengths keep the loop inside both names, and "V" from passing for "V1".
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string_view LeadName(TLead lead) { return Names[size_t(lead)]; }

std::optional<TLead> LeadFromName(std::string_view name)
{
    for (TLead lead : AllLeads)
        if (SameLetters(name, Names[size_t(lead)]))
            return lead;
    return std::nullopt;
}
