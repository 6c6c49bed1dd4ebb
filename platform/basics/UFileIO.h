#pragma once
// Whole-file reads and writes with the program's error texts. A write goes
// to a temporary file beside the target, then replaces it, so a failed
// write leaves the old file whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileReplacing(const std::string& path, std::string_view bytes);
// The full path of a file name, as the open dialog gives it.
std::string FullPathName(const std::string& path);
