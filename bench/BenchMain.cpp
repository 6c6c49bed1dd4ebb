// The speed figures of the chart road, the chart view and the lead table,
// each beside the floor it is held to. Run through scripts/bench.sh for the
// summary table.

#include "BenchSupport.h"

#include "UText.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Number text with a point whatever the locale, so the lead text reads back.
    SetDecimalSeparator('.');
    RegisterFloorBenchmarks();
    RegisterChartRoadBenchmarks();
    RegisterPanningBenchmarks();
    RegisterLeadBenchmarks();
    RegisterExtractBenchmarks();
    RegisterReaderBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
