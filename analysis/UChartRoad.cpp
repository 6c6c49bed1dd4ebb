#include "UChartRoad.h"

#include "UBmpFile.h"
#include "UCluster.h"
#include "UJpeg.h"

TBitmap LoadChart(const std::string& path, TChartFileKind kind)
{
    return kind == TChartFileKind::Jpeg ? LoadJpegFile(path) : LoadBitmapFile(path);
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
    clusters.Render(&image);
}

void ClusterPicture(TClusters& clusters, const TBitmap& source, TBitmap& picture, const TClusterButtons& buttons)
{
    AddSeeds(clusters, buttons);
    clusters.Run(source);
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
