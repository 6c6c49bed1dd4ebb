// The file commands of the main window: New, Open, Save and the installing
// of a freshly loaded chart.

#include "UnitMain.h"

#include "UApplication.h"
#include "UBmpFile.h"
#include "UChartRoad.h"
#include "UCluster.h"
#include "UData.h"
#include "UEKG.h"
#include "UFileIO.h"
#include "UImageFile.h"
#include "UQPixels.h"
#include "USignalCsv.h"

namespace {

// Filter indexes count from 1 through both filter strings in turn: OpenFilter holds four entries,
// so OpenMoreFilters starts at 5. A filter inserted earlier would shift the values after it.
enum TOpenFilter { ofJpeg = 1, ofBitmap = 2, ofText = 3, ofAll = 4, ofPngTiff = 5, ofPdf = 6 };
enum TSaveFilter { sfBitmap = 1, sfText = 2, sfAll = 3, sfLeadsCsv = 4 };

std::string PathOf(const QString& fileName) { return fileName.toUtf8().toStdString(); }

void SaveLeadsCsv(const TExtraction& leads, const std::string& path)
{
    TSignalTable table(leads, DefaultLeadRateHz);
    // An exception while writing skips Commit, so the output is committed only after the whole
    // table has been written.
    TOutputFile out(path);
    WriteSignalCsv(table, [&](std::string_view bytes) { out.Write(bytes); });
    out.Commit();
}

} // namespace

void TFormMain::acNewExecute()
{
    SetStatus(QString());
    Img.Hide(); // the picture stays with the hidden control
    DigitMemo.Clear();
    Clusters->Clear();
    EKG->Reset();
    Data->Clear();
    Data->ShowInGrid(SGData);
    EKG->SetSampleRate(std::nullopt); // the rate went with the table
    LeadsRun.reset();
    // Comes last because it computes the axis from the emptied Data and the sample rate just
    // reset.
    DataChanged();
}

void TFormMain::acOpenExecute()
{
    const auto choice = FApplication.Dialogs().OpenFile(this, {OpenFilter, OpenMoreFilters, OpenFilterIndex, OpenInitialDir});
    if (!choice)
        return;
    OpenFilterIndex = choice->FilterIndex;
    // A cancelled dialog has already returned, so the old document goes only once a file is
    // chosen. It goes before loading, so a load that throws leaves the document cleared. The file
    // name is set afterwards because acNewExecute blanks the status.
    acNewExecute();
    SetStatus(choice->FileName);
    const std::string path = PathOf(choice->FileName);
    switch (choice->FilterIndex) {
    case ofJpeg:
    case ofBitmap:
        *SourceBitmap = LoadChart(path, choice->FilterIndex == ofJpeg ? TChartFileKind::Jpeg : TChartFileKind::Bitmap);
        InstallImage();
        break;
    case ofText:
        Data->LoadFromFile(path);
        Data->ShowInGrid(SGData);
        // Needed again here: the call inside acNewExecute saw the emptied table.
        DataChanged();
        break;
    case ofPngTiff:
        *SourceBitmap = LoadImageFileAs(path, {TImageFormat::Png, TImageFormat::Tiff});
        InstallImage();
        break;
    case ofPdf:
        *SourceBitmap = LoadImageFileAs(path, {TImageFormat::Pdf}, TDecodeOptions{1});
        InstallImage();
        break;
    default:
        break;
    }
}

void TFormMain::InstallImage()
{
    FreshImage = true;
    ShowChart(*SourceBitmap, *ViewBitmap, Img);
    SourcePixels->Attach(*SourceBitmap);
    ViewPixels->Attach(*ViewBitmap);
    ImageWidth = SourcePixels->Width();
    ImageHeight = SourcePixels->Height();
    // An 800 by 600 chart gives a DragRect of 0, 0, 799, 599 and a GrabRect of 5, 5, 794, 594,
    // five pixels further in on each side.
    GrabRect = {5, 5, ImageWidth - 6, ImageHeight - 6};
    DragRect = {0, 0, ImageWidth - 1, ImageHeight - 1};
    PanX = 0;
    PanY = 0;
    Dragged = false;
}

void TFormMain::acSaveExecute()
{
    const auto choice = FApplication.Dialogs().SaveFile(this, {SaveFilter, SaveMoreFilters, SaveFilterIndex, SaveInitialDir});
    if (!choice)
        return;
    SaveFilterIndex = choice->FilterIndex;
    SetStatus(choice->FileName);
    const std::string path = PathOf(choice->FileName);
    switch (choice->FilterIndex) {
    case sfBitmap:
        // Saves what Img holds, which after Отведения is the overlay and not SourceBitmap. Without
        // a picture no file is written.
        if (const TBitmap* picture = Img.Picture())
            SaveBitmapFile(*picture, path);
        break;
    case sfText:
        WriteFileReplacing(path, DigitMemo.Text());
        break;
    case sfLeadsCsv:
        if (LeadsRun)
            SaveLeadsCsv(*LeadsRun, path);
        break;
    default:
        break;
    }
}
