#include "UChartRoad.h"

#include "UBmpFile.h"
#include "UCluster.h"
#include "UJpeg.h"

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
// palette (or lose bits), and Filtration would find no pure black.
void InstallTrueColourPicture(const TBitmap& source, TImageControl& image)
{
    if (source.Empty() || source.PixelFormat() == TPixelFormat::pf24bit)
        return;
    const TBitmap* shown = image.Picture();
    const bool sameSize = shown && shown->Width() == source.Width() && shown->Height() == source.Height();
    if (sameSize && shown->PixelFormat() == TPixelFormat::pf24bit)
        return;
    image.SetPicture(ConvertTo24(sameSize ? *shown : source));
}

} // namespace

void ClusterChart(TClusters& clusters, const TBitmap& source, TImageControl& image, const TClusterButtons& buttons)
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
    clusters.Run(source);
    InstallTrueColourPicture(source, image);
    clusters.Render(&image);
}
