#pragma once
// The steps of the chart road that the window's commands and the
// command-line tool share: reading a chart file, showing a loaded chart in
// the chart control, and the Clustering command.

#include "UBitmap.h"
#include "UImage.h"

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

// The Clustering command: the seeds of the buttons that are down, always in
// the order black, red, white, blue (the tie-break order of the classes),
// the three passes over the loaded chart, and the classified picture drawn
// into the control. For a chart that is not 24 bits the control first gets
// a 24-bit picture of the chart's size, so that the classified picture
// holds exactly the seed colours and the grey.
void ClusterChart(TClusters& clusters, const TBitmap& source, TImageControl& image, const TClusterButtons& buttons);
