#pragma once
// A batch of charts on several workers, as every chart subcommand runs them:
// each worker takes the next chart as it finishes one, the charts in flight
// stay within the batch's memory budget, and a chart that fails is reported
// on standard error as "<chart>: <error>" while the others go on. What a
// chart gives never depends on the number of workers.

#include "UCliCommon.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

// --jobs N (1 to 1024; default: the cores), never more than the charts.
unsigned WorkersOption(const TParsedArgs& args, size_t charts);

// A failure as the tool reports it.
std::string ErrorText(std::exception_ptr error);

// The outputs of each chart in --output-dir are named after the chart's file
// name without its extension; two charts whose outputs would share a name
// (a.bmp and a.jpg) are refused, naming the first such output.
std::string ChartStem(const std::string& chart);
void CheckOwnNames(const std::vector<std::string>& charts, const std::vector<std::string>& names);

// Creates the folder and its parents; false, with the reason on standard
// error, when it cannot.
bool MakeOutputFolder(const std::string& dir);

// run(i) for every chart i, on `workers` threads; a progress line on a
// terminal unless `quiet`. Gives false when any chart raised.
bool RunBatch(const std::vector<std::string>& charts, unsigned workers, bool quiet,
    const std::function<void(size_t)>& run);
