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
    clusters.Render(&image);
}
