#pragma once
// A printed 12-lead chart drawn from known signals, as electrocardiographs
// print them: letter paper in landscape (taller for twelve rows or a high
// gain, wider for a high speed), a red
// millimetre grid with heavier 5 mm lines, rows of panels (3x4, 3x5, 6x2
// or 12x1) over a 10 s record with rhythm strips under them, a 1 mV
// calibration pulse at the start of each row, the lead names beside the
// traces and a short mark where one panel gives way to the next. Every
// piece can be left out or spoilt (turn, scanner noise) so that the
// extraction can be tried where its true result is known.

#include "UBitmap.h"
#include "UExtract.h"
#include "UHeartSignals.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TLeadChartSettings {
    std::string Layout = "3x4+1"; // one of LayoutNames()
    double Dpi = 200;
    double SpeedMmPerS = 25;
    double GainMmPerMv = 10;
    bool Grid = true;
    bool Pulse = true;
    bool Names = true;
    double TurnDegrees = 0; // the sheet turned anticlockwise on the scanner
    int Noise = 0;          // each colour channel moves by up to this much
    double PenMm = 0.3;     // the width of the traces, the pulse, the marks and the names
    double InkDarkness = 1; // 1: the printer's full black; less: a faint or faded print
    uint64_t Seed = 1;      // the rhythm and the noise
    // Every column shows the record from 0 s on, as some printers draw 6x2
    // and 12x1 sheets, instead of each column going on where the last ended.
    bool ColumnsRestart = false;
};

// What one panel shows.
struct TLeadChartPanel {
    TLead Lead = TLead::I;
    // A lead beyond the twelve (a 15-lead sheet's fifth column): drawn with
    // Lead's signal as a stand-in, in no 12-lead truth.
    bool Extra = false;
    bool Rhythm = false;
    double StartS = 0;
    double EndS = 0;
};

struct TLeadChart {
    TBitmap Picture; // 24-bit
    std::vector<TLeadChartPanel> Panels;
    // Each lead as a signal file gives it: from its rhythm strip where it has
    // one, else from its panel; points every 1 / rateHz s.
    std::array<std::vector<TSamplePoint>, LeadCount> TrueLeads(const THeartSignals& signals, double rateHz) const;
};

// Raises Msg::UnknownLayout for a layout not in LayoutNames().
TLeadChart DrawLeadChart(const TLeadChartSettings& settings, const THeartSignals& signals);
