#pragma once
// Calibrated 12-lead signals from a chart picture: the paper's grid, the
// layout of the panels and which lead each shows, the scale (speed, gain,
// baselines) and each panel's trace followed as one curve.
//
// The window's digitizing road works on colour classes and bands; this one
// knows what an ECG printout looks like and gives millivolts over seconds.

#include "UBitmap.h"
#include "ULeadNames.h"
#include "UPaper.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// Where a scale came from.
enum class TScaleSource { Default, Pulse, Option };

// A point of a signal: record time in seconds (the first column's traces
// start at 0), value in millivolts.
struct TSamplePoint {
    double T = 0;
    double Mv = 0;
};

// A box on the straightened sheet, in pixels; Right and Bottom exclusive.
struct TBox {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

struct TPanel {
    TLead Lead = TLead::I;
    bool NameRead = false; // the printed name was read; otherwise the layout's standard order
    // No lead of the twelve: a panel of rows that fit no standard layout
    // whose name was not read (Lead means nothing); it is in no lead.
    bool Unnamed = false;
    bool Rhythm = false;   // a rhythm strip (a long trace under the panels)
    TBox Box;
    double StartS = 0; // record time the panel shows
    double EndS = 0;
    double BaselineY = 0; // straightened sheet pixels: 0 mV
    double InkShare = 0;  // share of the panel's columns in which ink was found
    // The trace in record time and millivolts, in pen order (T never decreases).
    std::vector<TSamplePoint> Signal;
    // The same trace on the straightened sheet, for drawing it over the chart.
    std::vector<TPointD> Path;
};

struct TStepTime {
    std::string Step;
    double Ms = 0;
};

struct TExtractOptions {
    // "" finds the layout; otherwise one of LayoutNames().
    std::string Layout;
    std::optional<double> SpeedMmPerS;
    std::optional<double> GainMmPerMv;
};

struct TExtraction {
    int Width = 0; // the chart picture
    int Height = 0;
    TSheetTurn Turn;
    bool GridFound = false;
    TColor GridColour = clWhite;
    double PxPerMmX = 0;
    double PxPerMmY = 0;
    std::string Layout; // e.g. "3x4+1"
    double SpeedMmPerS = 25;
    double GainMmPerMv = 10;
    TScaleSource SpeedSource = TScaleSource::Default;
    TScaleSource GainSource = TScaleSource::Default;
    // What the pulses read where it was no usual gain (the default is used).
    std::optional<double> PulseGainNotTaken;
    std::vector<TPanel> Panels;
    // Each lead once, in record time and mV; a lead printed twice comes from
    // its rhythm strip. Empty where the chart does not print the lead.
    std::array<std::vector<TSamplePoint>, LeadCount> Leads;
    // RMS of I + III − II in mV where all three are printed: a self-check.
    std::optional<double> EinthovenResidualMv;
    std::vector<TStepTime> Steps;
};

// The layouts that TExtractOptions::Layout accepts.
const std::vector<std::string>& LayoutNames();

// Raises Msg::NoGridFound or Msg::NoLayoutFound (with what was missing) for
// a chart it cannot read.
TExtraction ExtractLeads(const TBitmap& chart, const TExtractOptions& options = {});
