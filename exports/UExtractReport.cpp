/*
 * Writes the result of an extraction and its axis as one JSON object. ExtractReportJson creates
 * the only TJsonWriter and hands it to the helpers, which append to it in turn, so the order of
 * the calls is the order of the report. Each helper closes what it opens, and each value inside an
 * object must follow its key. What could not be determined is either passed on as null or NaN, or
 * its field is left out.
 */
#include "UExtractReport.h"

#include "UJsonWriter.h"
#include "UScaleSource.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

std::string HexColour(TColor c)
{
    // Just enough for the hash sign, six hex digits and the terminating zero: 252, 250, 246
    // becomes #fcfaf6.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(c), GreenOf(c), BlueOf(c));
    return text;
}

void Point(TJsonWriter& json, TPointD p)
{
    json.BeginArray();
    json.Number(p.X);
    json.Number(p.Y);
    json.EndArray();
}

// Writes an object without a key, as an element of the array that the caller has opened.
void Panel(TJsonWriter& json, const TExtraction& e, const TPanel& p)
{
    json.BeginObject();
    // An unnamed panel's Lead is not reported: the lead is null and the name \"unread\". Otherwise
    // \"read\" and \"assumed\" tell whether NameRead is set.
    if (p.Unnamed) {
        json.Key("lead");
        json.Null();
    } else {
        json.StringField("lead", LeadName(p.Lead));
    }
    json.StringField("name", p.Unnamed ? "unread" : p.NameRead ? "read" : "assumed");
    json.BoolField("rhythm", p.Rhythm);
    json.NumberField("start_s", p.StartS);
    json.NumberField("end_s", p.EndS);
    json.NumberField("ink_share", p.InkShare);
    json.Key("box");
    json.BeginObject();
    json.NumberField("left", p.Box.Left);
    json.NumberField("top", p.Box.Top);
    json.NumberField("right", p.Box.Right);
    json.NumberField("bottom", p.Box.Bottom);
    json.EndObject();
    json.Key("corners_in_chart");
    json.BeginArray();
    // The box has upright sides only in its own coordinates. After ToChart it may be tilted, so
    // all four corners are written, in order round the box from the top left.
    for (const TPointD corner : {TPointD{p.Box.Left, p.Box.Top}, TPointD{p.Box.Right, p.Box.Top},
             TPointD{p.Box.Right, p.Box.Bottom}, TPointD{p.Box.Left, p.Box.Bottom}})
        Point(json, e.Turn.ToChart(corner));
    json.EndArray();
    json.NumberField("baseline_y", p.BaselineY);
    json.EndObject();
}

// The panel a lead's signal comes from: its rhythm strip when it has one.
const TPanel* SourcePanel(const TExtraction& e, TLead lead)
{
    // The first match is kept unless it is an ordinary panel and a strip follows. For a panel and
    // then two strips the result is the first strip; with no named panel for the lead it is null.
    const TPanel* found = nullptr;
    for (const TPanel& p : e.Panels)
        if (!p.Unnamed && p.Lead == lead && (!found || (p.Rhythm && !found->Rhythm)))
            found = &p;
    return found;
}

void Lead(TJsonWriter& json, const TExtraction& e, TLead lead)
{
    // Whether the lead counts as printed depends on its points alone, while its origin is looked
    // up among the panels. The two are tested separately, and the check for points also guards
    // front() and back().
    const std::vector<TSamplePoint>& points = e.Leads[LeadIndex(lead)];
    const TPanel* panel = SourcePanel(e, lead);
    json.Key(LeadName(lead));
    json.BeginObject();
    json.BoolField("printed", !points.empty());
    if (!points.empty()) {
        json.NumberField("start_s", points.front().T);
        json.NumberField("end_s", points.back().T);
        json.IntegerField("points", int64_t(points.size()));
    }
    if (panel) {
        json.StringField("from", panel->Rhythm ? "rhythm strip" : "panel");
        json.NumberField("ink_share", panel->InkShare);
    }
    json.EndObject();
}

// A scale: its value under `unit` and where it came from; with what a
// pulse read where that was not taken.
void Scale(TJsonWriter& json, const char* name, const char* unit, double value, TScaleSource source,
           std::optional<double> pulseNotTaken = std::nullopt)
{
    json.Key(name);
    json.BeginObject();
    json.NumberField(unit, value);
    json.StringField("source", ScaleSourceName(source));
    // The extra key is built from the unit, such as pulse_mm_per_mv_not_taken, and is absent when
    // there is no such reading.
    if (pulseNotTaken)
        json.NumberField(std::string("pulse_") + unit + "_not_taken", *pulseNotTaken);
    json.EndObject();
}

// The frontal QRS axis of the limb leads: degrees (null when undetermined),
// its category as `leads` prints it and the beats it was taken over.
void Axis(TJsonWriter& json, const TAxis& axis)
{
    json.Key("axis");
    json.BeginObject();
    // An undetermined angle goes in as NaN so that the key stays in the report.
    json.NumberField("degrees", axis.Degrees.value_or(std::nan("")));
    json.StringField("category", AxisCategoryText(axis.Category));
    json.IntegerField("beats", int64_t(axis.BeatCount()));
    json.EndObject();
}

} // namespace

std::string ExtractReportJson(const TExtraction& e, const TAxis& axis, std::string_view chart)
{
    TJsonWriter json;
    json.BeginObject();
    json.StringField("chart", chart);
    json.IntegerField("width", e.Width);
    json.IntegerField("height", e.Height);

    json.Key("grid");
    json.BeginObject();
    json.BoolField("found", e.GridFound);
    json.Key("colour");
    // Without a grid the colour is null, but the pixels per millimetre below are written in either
    // case.
    if (e.GridFound)
        json.String(HexColour(e.GridColour));
    else
        json.Null();
    json.NumberField("px_per_mm_x", e.PxPerMmX);
    json.NumberField("px_per_mm_y", e.PxPerMmY);
    json.EndObject();
    json.NumberField("rotation_deg", e.Turn.Degrees);
    json.StringField("layout", e.Layout);

    Scale(json, "speed", "mm_per_s", e.SpeedMmPerS, e.SpeedSource);
    Scale(json, "gain", "mm_per_mv", e.GainMmPerMv, e.GainSource, e.PulseGainNotTaken);
    // RMS of I + III − II in mV where all three are printed; null where not.
    json.NumberField("einthoven_residual_mv", e.EinthovenResidualMv.value_or(std::nan("")));
    Axis(json, axis);

    json.Key("panels");
    json.BeginArray();
    for (const TPanel& p : e.Panels)
        Panel(json, e, p);
    json.EndArray();
    json.Key("leads");
    json.BeginObject();
    // Goes through the fixed list of leads, not the panels, so a lead missing from the chart still
    // gets an entry, with \"printed\" false.
    for (TLead lead : AllLeads)
        Lead(json, e, lead);
    json.EndObject();

    json.Key("steps");
    json.BeginArray();
    // The total is the sum of the listed steps, so time spent between them is not in it; with no
    // steps it is 0.
    double total = 0;
    for (const TStepTime& s : e.Steps) {
        json.BeginObject();
        json.StringField("step", s.Step);
        json.NumberField("ms", s.Ms);
        json.EndObject();
        total += s.Ms;
    }
    json.EndArray();
    json.NumberField("total_ms", total);
    json.EndObject();
    return json.Text();
}
