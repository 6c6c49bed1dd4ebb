#pragma once
// Where a writer puts its bytes as it makes them: an output file, standard
// output, or a string in a test. A file of any length costs no more memory
// than one piece of it.

#include <functional>
#include <string_view>

using TByteSink = std::function<void(std::string_view)>;
