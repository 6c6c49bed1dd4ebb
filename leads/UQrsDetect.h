#pragma once
// Finding the QRS complexes of one lead: a slope-energy detector with an
// adaptive threshold, a refractory period and a search back for missed
// beats, in the manner of the classic real-time QRS detectors.

#include <cstddef>
#include <span>
#include <vector>

// The lowest sample rate at which a QRS complex (some 80 ms) still spans
// enough samples to be found and measured.
inline constexpr double MinQrsRateHz = 50.0;

// The band in which QRS slopes stand out from P and T waves, baseline
// wander and mains hum.
inline constexpr double QrsBandLowHz = 5.0;
inline constexpr double QrsBandHighHz = 15.0;

// The lead filtered to the QRS band.
std::vector<double> QrsBand(std::span<const double> lead, double rateHz);

struct TQrs {
    size_t At;         // the sample at which the complex is centred
    double Prominence; // its slope energy over the lead's background level
};

// The QRS complexes of the lead, in time order. Nothing for a flat or empty
// lead or a rate below MinQrsRateHz. On a lead of noise alone the detector
// still takes the strongest bursts for beats; their low prominence and
// their disagreement tell them apart (see UAxis).
std::vector<TQrs> DetectQrs(std::span<const double> lead, double rateHz);
