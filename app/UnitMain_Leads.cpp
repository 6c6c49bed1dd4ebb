// Отведения: the calibrated leads of the chart in SourceBitmap. What the
// road found goes into the window as a whole or not at all: the overlay in
// Img, the limb leads in Data, the grid and the memo, the 12-lead record for
// Save; a chart it cannot read leaves everything as it was.

#include "UnitMain.h"

#include "UApplication.h"
#include "UData.h"
#include "UEKG.h"
#include "UErrors.h"
#include "ULimbLeadText.h"
#include "UNumText.h"
#include "UOverlay.h"
#include "USignalTable.h"
#include "UStrings.h"
#include "UText.h"
#include "UWorker.h"

#include <QProgressBar>
#include <QTabWidget>

#include <cmath>
#include <string_view>

namespace {

// All that Отведения makes, before any of it is shown.
struct TLeadsResult {
    TExtraction Extraction;
    std::string LeadText; // the limb leads, as Open with the text filter reads them
    TBitmap Overlay;
};

TLeadsResult FindLeads(const TBitmap& chart, char decimalSeparator)
{
    TLeadsResult result;
    result.Extraction = ExtractLeads(chart);
    TSignalTable table(result.Extraction, DefaultLeadRateHz);
    WriteLimbLeadText(table, decimalSeparator, [&](std::string_view bytes) { result.LeadText += bytes; });
    result.Overlay = DrawOverlay(chart, result.Extraction);
    return result;
}

bool StartsWithPatternOf(const std::string& text, std::string_view pattern)
{
    const std::string_view head = pattern.substr(0, pattern.find("%s"));
    return std::string_view(text).substr(0, head.size()) == head;
}

// The road's failures in the user's words; any other error as it is.
std::string FailureText(const std::string& error)
{
    if (error == Msg::NoGridFound)
        return Msg::LeadsNoGrid;
    if (error == FormatText(Msg::NoLayoutFound, {Msg::NoTraceRows}))
        return Msg::LeadsNoTraceRows;
    if (StartsWithPatternOf(error, Msg::NoLayoutFound))
        return Msg::LeadsNoLayout;
    if (error == Msg::NoLimbLeads)
        return Msg::LeadsNoLimbLeads;
    return error;
}

const char* ScaleSourceText(TScaleSource source)
{
    switch (source) {
    case TScaleSource::Pulse:
        return Msg::ScaleFromPulse;
    case TScaleSource::Option:
        return Msg::ScaleFromOption;
    case TScaleSource::Default:
        break;
    }
    return Msg::ScaleFromDefault;
}

// A scale to a tenth, as a clinician reads it off the paper.
std::string ScaleText(double mm) { return FloatToText(std::round(mm * 10) / 10); }

std::string FoundText(const TExtraction& e)
{
    std::string names;
    int count = 0;
    for (TLead lead : AllLeads)
        if (!e.Leads[size_t(LeadIndex(lead))].empty()) {
            names += (count++ ? ", " : "") + std::string(LeadName(lead));
        }
    return FormatText(Msg::LeadsFound, {e.Layout, names, std::to_string(count), ScaleText(e.GainMmPerMv),
        ScaleSourceText(e.GainSource), ScaleText(e.SpeedMmPerS), ScaleSourceText(e.SpeedSource)});
}

} // namespace

void TFormMain::acLeadsExecute()
{
    if (SourceBitmap->Empty())
        RaiseError(Msg::OpenChartFirst);
    const char separator = DecimalSeparator();
    TLeadsResult found;
    try {
        FApplication.WithHourglass([&] {
            RunKeepingEventsAlive([&] { found = FindLeads(*SourceBitmap, separator); },
                [this](bool busy) { pbLeads->setVisible(busy); });
        });
    } catch (const EError& e) {
        RaiseError(FailureText(e.what()));
    }

    // A new table: the animation stops and rewinds, as on Open.
    EKG->Reset();
    Data->LoadFromText(found.LeadText);
    Data->ShowInGrid(SGData);
    DigitMemo.SetText(found.LeadText);
    Img.SetPicture(found.Overlay);
    Img.Show();
    Img.Repaint();
    LeadsRun = std::move(found.Extraction);
    EKG->SetSampleRate(DefaultLeadRateHz);
    DataChanged();
    PageControl->setCurrentWidget(TabData);
    SetStatus(QString::fromStdString(FoundText(*LeadsRun)));
}
