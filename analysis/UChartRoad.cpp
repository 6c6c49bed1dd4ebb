#include "UChartRoad.h"

#include "UBmpFile.h"
#include "UCluster.h"
#include "UJpeg.h"

#include <optional>

TBitmap LoadChart(const std::string& path, TChartFileKind kind)
{
    return kind == TChartFileKind::Jpeg ? LoadJpegFile(path) : LoadBitmapFile(path);
}

TBitmap DecodeChart(const uint8_t* data, size_t size, TChartFileKind kind)
{
    return kind == TChartFileKind::Jpeg ? DecodeJpeg(data, size) : DecodeBitmap(data, size);
}

TChartFileKind ChartKindOf(const uint8_t* data, size_t size)
{
    return LooksLikeJpeg(data, size) ? TChartFileKind::Jpeg : TChartFileKind::Bitmap;
}

void ShowChart(const TBitmap& source, TBitmap& view, TImageControl& image)
{
    view = source;
    image.SetPicture(view);
    image.Show();
    image.Repaint();
}

namespace {

// A chart that is not 24 bits is classified into a 24-bit picture of its
// size, showing what the control showed: drawn into the chart's own format,
// the seed colours and the grey would snap to the nearest entries of its
// palette (or lose bits), and Filtration would find no pure black. Nothing
// when the shown picture serves as it is.
std::optional<TBitmap> TrueColourPicture(const TBitmap& source, const TBitmap* shown)
{
    if (source.Empty() || source.PixelFormat() == TPixelFormat::pf24bit)
        return std::nullopt;
    const bool sameSize = shown && shown->Width() == source.Width() && shown->Height() == source.Height();
    if (sameSize && shown->PixelFormat() == TPixelFormat::pf24bit)
        return std::nullopt;
    return ConvertTo24(sameSize ? *shown : source);
}

} // namespace

void AddSeeds(TClusters& clusters, const TClusterButtons& buttons)
{
    clusters.Clear();
    if (buttons.Black)
        clusters.Add(clBlack);
    if (buttons.Red)
        clusters.Add(clRed);
    if (buttons.White)
        clusters.Add(clWhite);
    if (buttons.Blue)
        clusters.Add(clBlue);
}

void ClusterChart(TClusters& clusters, const TBitmap& source, TImageControl& image, const TClusterButtons& buttons)
{
    AddSeeds(clusters, buttons);
    clusters.Run(source);
    if (std::optional<TBitmap> picture = TrueColourPicture(source, image.Picture()))
        image.SetPicture(*picture);
    clusters.Render(&image);
}

void ClusterPicture(TClusters& clusters, const TBitmap& source, TBitmap& picture, const TClusterButtons& buttons)
{
    AddSeeds(clusters, buttons);
    clusters.Run(source);
    if (std::optional<TBitmap> truer = TrueColourPicture(source, &picture))
        picture = std::move(*truer);
    clusters.PaintClasses(picture);
}

TZones FilterPicture(TBitmap& picture, unsigned threads)
{
    TZones bands;
    if (picture.PixelFormat() == TPixelFormat::pf24bit) {
        bands.Detect(&picture, threads);
        ThinBands(picture, bands, threads);
        return bands;
    }
    TBitmap work = ConvertTo24(picture);
    bands.Detect(&work, threads);
    ThinBands(work, bands, threads);
    TCanvas(picture).Draw(0, 0, work);
    return bands;
}
