#pragma once
// The heart's electrical axis in the frontal plane, from a limb-lead table
// (rows of I, II, III, aVR, aVL, aVF, in millivolts) and its sample rate.
//
// The beats are found in lead II (in the strongest lead when II is flat);
// each beat's QRS complex is bounded where the slope energy of the frontal
// vector (leads I and aVF) rises out of and falls back into the background,
// and its net area in I and in aVF is taken against the isoelectric level
// of the PR segment before it (a straight line from that beat's PR level to
// the next beat's, so that baseline wander does not tilt the result).
// The net area, not the R minus S amplitude: the area is the mean QRS
// vector itself, it takes every deflection of the complex at its true
// weight, and a single noisy sample or a notched R wave moves it little.
//
// Hexaxial angles grow clockwise from lead I (0 degrees) towards aVF (+90).
// The angle of a beat is atan2(aVF, I) with aVF at the length lead I sees
// the heart vector at. An electrocardiograph's aVF (II - I/2) sees it
// shortened by sqrt(3)/2, so there the angle is atan2(aVF * 2/sqrt(3), I),
// at which lead II is isoelectric exactly at -30 degrees; a table whose aVF
// is the plain projection onto +90 degrees is taken as it is. The table's
// own leads tell which: aVF against II - I/2.
// The table's axis is the median of the beats' angles, taken around their
// circular mean so that beats on both sides of +-180 stay together.

#include "UData.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class TAxisCategory {
    Undetermined, // no QRS complex found
    Normal,       // -30 ... +90
    Left,         // below -30 down to -90
    Right,        // above +90 up to +180
    Extreme,      // below -90 down to (not including) -180
};

struct TAxisBeat {
    size_t Onset = 0;  // first row of the QRS complex
    size_t Offset = 0; // last row of the QRS complex
    double AreaI = 0;  // net QRS area in lead I, mV s
    double AreaAVF = 0;
    double Degrees = 0; // this beat's axis, -180 (excluded) ... +180
};

struct TAxis {
    std::optional<double> Degrees; // -180 (excluded) ... +180; none: не определена
    TAxisCategory Category = TAxisCategory::Undetermined;
    size_t DetectionLead = 1; // table column in which the beats were found
    std::vector<TAxisBeat> Beats; // the beats the median is taken over
    size_t BeatCount() const { return Beats.size(); }
};

// A lead text carries no sample rate: it is taken at this one unless the
// user or the table's source says otherwise.
inline constexpr double DefaultLeadRateHz = 500;

// The axis of the table. A table with no measurable QRS complex (empty,
// flat, noise only, shorter than a beat, a rate below 50 Hz) gives an
// Undetermined axis, never an error.
TAxis ElectricalAxis(const TArrData& table, double rateHz);

// The category of an angle: the angle is rounded to whole degrees first, so
// that the category always agrees with the angle shown. Each boundary
// belongs to the range nearer the normal one: -30 and +90 are normal, -90
// is a left deviation, +-180 a right one.
TAxisCategory AxisCategoryOf(double degrees);

// The median of angles in degrees around their circular mean, in
// -180 (excluded) ... +180; 0 for none.
double CircularMedianDegrees(const std::vector<double>& degrees);

// The category in Russian ("нормальная", ..., "не определена").
const char* AxisCategoryText(TAxisCategory category);
// The axis in whole degrees with its sign ("+60", "-30", "0", "+180");
// empty when undetermined.
std::string AxisDegreesText(const TAxis& axis);
