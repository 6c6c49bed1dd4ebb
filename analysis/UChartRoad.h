#pragma once
// The steps of the chart road: reading a chart file, showing a loaded chart
// in the chart control, and the Clustering and Filtration commands, once on
// the chart control (the window) and once on a bitmap that stands for its
// picture (the command-line tool, the benchmarks).

#include "UBitmap.h"
#include "UImage.h"
#include "UZones.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TClusters;

enum class TChartFileKind { Jpeg, Bitmap };

// Reads a chart as Open does with the JPEG or the bitmap filter.
TBitmap LoadChart(const std::string& path, TChartFileKind kind);
// The same from the file's bytes.
TBitmap DecodeChart(const uint8_t* data, size_t size, TChartFileKind kind);
// A JPEG by its first bytes, otherwise a bitmap.
TChartFileKind ChartKindOf(const uint8_t* data, size_t size);

// The view takes a copy of the loaded chart and the control a copy of the
// view; the control is shown and repainted at once.
void ShowChart(const TBitmap& source, TBitmap& view, TImageControl& image);

// Which cluster buttons are down.
struct TClusterButtons {
    bool Black = false;
    bool Red = false;
    bool White = false;
    bool Blue = false;
};

// The seeds of the buttons that are down, after a Clear, always in the order
// black, red, white, blue (the tie-break order of the classes).
void AddSeeds(TClusters& clusters, const TClusterButtons& buttons);

// The Clustering command: the seeds, the three passes over the loaded chart,
// and the classified picture drawn into the control. For a chart that is not
// 24 bits the control first gets a 24-bit picture of the chart's size, so
// that the classified picture holds exactly the seed colours and the grey.
void ClusterChart(TClusters& clusters, const TBitmap& source, TImageControl& image, const TClusterButtons& buttons);

// The same on the picture the control shows, which Open made a copy of the
// chart (`picture` may be `source` itself); the picture may be replaced by
// its 24-bit twin as the control's is.
void ClusterPicture(TClusters& clusters, const TBitmap& source, TBitmap& picture, const TClusterButtons& buttons);

// Filtration of a picture that Clustering painted: the picture covers the
// working image, so the working image becomes the picture as 24 bits. Gives
// the bands; the picture is left thinned.
TZones FilterPicture(TBitmap& picture, unsigned threads = 0);
