#pragma once
// The --layout option of extract and sample: one of the layouts the road
// knows, or a usage error that lists them.

#include <string>

std::string LayoutOption(const std::string& text);
