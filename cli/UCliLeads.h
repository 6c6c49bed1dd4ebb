#pragma once
// tavellin-cli leads: a lead table as the window's grid shows it.

#include "UCliCommon.h"

#include <exception>
#include <string>

class TData;

extern const TCliCommand LeadsCommand;

// Open with the text filter: the table New leaves (empty), then the file.
// Raises the load's error.
void OpenLeadTable(const std::string& path, TData& data);

// A failed run of a command on one file: "<file>: <text>" on standard
// error, the exit status of a failure.
int ReportFailure(const std::string& file, const std::exception& error);
