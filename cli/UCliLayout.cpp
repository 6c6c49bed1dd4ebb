/*
 * Accepts a --layout value only when it exactly matches one of LayoutNames and returns it
 * unchanged; otherwise the usage error lists the known names.
 */
#include "UCliLayout.h"

#include "UCliCommon.h"
#include "UExtract.h"

#include <algorithm>
#include <vector>

std::string LayoutOption(const std::string& text)
{
    const std::vector<std::string>& known = LayoutNames();
    if (std::find(known.begin(), known.end(), text) != known.end())
        return text;
    std::string list;
    for (const std::string& name : known)
        list += (list.empty() ? "" : ", ") + name;
    UsageError("--layout takes one of " + list + ", not '" + text + "'");
}
