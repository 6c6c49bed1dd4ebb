#pragma once
// Chart analysis: colour clustering of the chart, the trace bands and their
// thinning, and the digitising of the bands into value text.
//
// A pixel handed around as one 32-bit number keeps the byte order of a row
// (bits 0-7 blue, 8-15 green, 16-23 red), the reverse of a colour value.

#include "UBitmap.h"
#include "UColor.h"
#include "UImage.h"
#include "UMemo.h"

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
    virtual ~TCluster() = default;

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

// One trace band: rows Top to Bottom inclusive.
class TZone {
public:
    virtual ~TZone() = default;
    int32_t Top = 0;
    int32_t Bottom = 0;
};

class TZones {
public:
    TZones() = default;
    virtual ~TZones() { Clear(); }
    TZones(const TZones&) = delete;
    TZones& operator=(const TZones&) = delete;

    std::vector<std::unique_ptr<TZone>> Items;

    void Clear();
    TZone* Add();
    // Replaces the bands with the maximal runs of rows holding a pure black
    // pixel; none for nullptr. `threads` as TClusters::Threads.
    void Detect(const TBitmap* bitmap, unsigned threads = 0);
};

class TClusters {
public:
    TClusters() = default;
    virtual ~TClusters();
    TClusters(const TClusters&) = delete;
    TClusters& operator=(const TClusters&) = delete;

    std::unique_ptr<TBitmap> WorkBitmap; // 24 bits per pixel once made
    TZones Zones;
    std::vector<std::unique_ptr<TCluster>> Items;
    // Threads for the whole-picture loops; 0 takes one per core for large
    // pictures. The results do not depend on it.
    unsigned Threads = 0;

    void Clear();
    TCluster* Add(TColor seed);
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
    // Draws the classified working image into the control; nothing without
    // a working image, a control or clusters.
    void Render(TImageControl* image);

    // Raises Msg::ClusteringFirst, changing nothing, while there is no
    // working image.
    void Filter(TImageControl& image);
    // Raises Msg::FiltrationFirst, leaving the memo as it was, while there
    // are no bands.
    void Digitize(TImageControl& image, TMemo& memo);

private:
    // Each column of each band of a 24-bit bitmap: white, but for a black
    // pixel in the middle of its black run.
    void ThinBands(TBitmap& bitmap);
};

// The one cluster set, from module start-up to module shutdown.
extern std::unique_ptr<TClusters> Clusters;
void UCluster_Initialize();
void UCluster_Finalize();
