#pragma once
// Colour clustering of a chart: up to four classes from fixed seed colours,
// three passes that move each class's centre to the mean of its pixels, and
// the classified picture. TClusters also holds the trace bands (UZones) and
// carries the window's Filtration and Digitization (UDigitize).
//
// A pixel handed around as one 32-bit number keeps the byte order of a row
// (bits 0-7 blue, 8-15 green, 16-23 red), the reverse of a colour value.

#include "UBitmap.h"
#include "UColor.h"
#include "UImage.h"
#include "UMemo.h"
#include "UZones.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TBGR {
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    friend bool operator==(const TBGR&, const TBGR&) = default;
};

inline constexpr uint32_t PixelOf(uint8_t b, uint8_t g, uint8_t r) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16; }

// One colour class.
class TCluster {
public:
    explicit TCluster(TColor seed);

    TBGR Seed;
    TBGR Centre;
    int32_t PixelCount = 0;
    double SumRed = 0;
    double SumGreen = 0;
    double SumBlue = 0;
    bool Visible = true;

    void Reset();
    // Each centre byte := the mean of its sum, a half to the even neighbour.
    void Recentre();
    TColor SeedColor() const;
};

class TClusters {
public:
    TClusters() = default;
    TClusters(const TClusters&) = delete;
    TClusters& operator=(const TClusters&) = delete;

    std::unique_ptr<TBitmap> WorkBitmap; // 24 bits per pixel once made
    TZones Zones;
    std::vector<TCluster> Items;
    // Threads for the whole-picture loops; 0 takes one per core for large
    // pictures. The results do not depend on it.
    unsigned Threads = 0;

    void Clear();
    TCluster& Add(TColor seed);
    // Index of the cluster whose centre is nearest (ties to the one added
    // last), or -1 when there is none.
    int32_t Nearest(uint32_t pixel) const;
    // A 24-bit copy of the bitmap becomes the working image.
    void SetSource(const TBitmap* bitmap);
    void ResetStats();
    void Accumulate(uint32_t pixel);
    void AccumulateAll();
    void Recentre();
    void Run(const TBitmap& bitmap);
    void ShowCluster(TColor seed);
    void HideCluster(TColor seed);

    // The classified working image drawn at (0, 0) of the target: each pixel
    // in the seed colour of its nearest cluster, or light grey while that
    // cluster is hidden. Nothing without a working image or clusters.
    void PaintClasses(TBitmap& target) const;

    // The window's commands on the chart control and the memo, over the
    // bitmap operations (PaintClasses, UZones, UDigitize).
    //
    // Draws the classified working image into the control; nothing without
    // a working image, a control or clusters.
    void Render(TImageControl* image);
    // Draws the control's picture into the working image, finds its bands,
    // thins them and shows the result. Raises Msg::ClusteringFirst, changing
    // nothing, while there is no working image.
    void Filter(TImageControl& image);
    // The value text of the control's picture and the bands into the memo.
    // Raises Msg::FiltrationFirst, leaving the memo as it was, while there
    // are no bands.
    void Digitize(TImageControl& image, TMemo& memo);
};

// The one cluster set, from module start-up to module shutdown.
extern std::unique_ptr<TClusters> Clusters;
void UCluster_Initialize();
void UCluster_Finalize();
