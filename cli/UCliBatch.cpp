/*
 * Runs a function over a list of charts on several threads. The workers share an atomic counter
 * that hands out chart indices and a gate that holds a worker back until its chart's memory
 * estimate fits. An exception from one chart is caught in its worker, reported as text and kept as
 * a flag for the result, so the others go on.
 */
#include "UCliBatch.h"

#include "UChartMemory.h"
#include "UCliProgress.h"
#include "UParallel.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <unistd.h>

unsigned WorkersOption(const TParsedArgs& args, size_t charts)
{
    const std::string* jobs = args.Value("--jobs");
    const size_t wanted = jobs ? size_t(IntegerOption("--jobs", *jobs, 1, 1024)) : Parallel::Cores();
    // Never 0, even for an empty list: 8 cores and 3 charts give 3 workers, no charts give 1.
    return unsigned(std::max<size_t>(1, std::min(wanted, charts)));
}

std::string ErrorText(std::exception_ptr error)
{
    try {
        // Rethrowing is how the stored exception's type is found. bad_alloc has to be caught
        // before its base class std::exception.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

std::string ChartStem(const std::string& chart) { return std::filesystem::path(chart).stem().string(); }

void CheckOwnNames(const std::vector<std::string>& charts, const std::vector<std::string>& names)
{
    std::map<std::string, const std::string*> owners;
    for (size_t i = 0; i < charts.size(); ++i) {
        // emplace leaves an existing entry alone, so on a clash the iterator gives the first chart
        // with that name.
        const auto [it, fresh] = owners.emplace(names[i], &charts[i]);
        if (!fresh)
            UsageError("charts '" + *it->second + "' and '" + charts[i] + "' would both write '" + names[i]
                + "' in --output-dir");
    }
}

bool MakeOutputFolder(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec)
        return true;
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
}

bool RunBatch(const std::vector<std::string>& charts, unsigned workers, bool quiet,
    const std::function<void(size_t)>& run)
{
    TBatchReport report(charts.size(), charts.size() > 1 && !quiet && ::isatty(STDERR_FILENO));
    TMemoryGate gate(BatchMemoryBudget());
    std::atomic<size_t> next = 0;
    std::atomic<bool> anyFailed = false;
    auto work = [&] {
        // The atomic increment gives each index to one worker only; a worker stops at its first
        // index past the end.
        for (size_t i = next++; i < charts.size(); i = next++) {
            // One worker holds one chart at a time: no estimate needed.
            const uint64_t estimate = workers > 1 ? ChartMemoryEstimate(charts[i]) : 0;
            gate.Acquire(estimate);
            try {
                run(i);
            } catch (...) {
                anyFailed = true;
                report.Failed(charts[i], ErrorText(std::current_exception()));
            }
            // Reached after a failure too, and with the same amount as acquired; otherwise waiting
            // workers could be held back for good.
            gate.Release(estimate);
            report.ChartDone();
        }
    };
    // One range per worker; each worker then takes charts as it finishes
    // them, so a large chart does not hold back the charts behind it.
    Parallel::ForRanges(workers, workers, [&work](unsigned, int64_t, int64_t) { work(); });
    return !anyFailed;
}
