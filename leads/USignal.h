#pragma once
// Sampled lead signals: zero-phase filters (second-order Butterworth
// sections run forward and then backward, so a QRS complex keeps its place
// in time and its shape stays symmetric), a centred moving average, the
// slope, and the few statistics the beat measurements share.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

// Second-order Butterworth high-pass at cutoffHz, run forward and backward
// (fourth order in effect, no phase shift). The ends are padded with the
// signal's odd mirror image, so a signal that starts far from zero does not
// ring. A cutoff at or past the Nyquist frequency gives the signal back.
std::vector<double> ZeroPhaseHighPass(std::span<const double> signal, double rateHz, double cutoffHz);
std::vector<double> ZeroPhaseLowPass(std::span<const double> signal, double rateHz, double cutoffHz);

// The mean over `width` samples centred on each sample (width rounded up to
// odd); near the ends over the part of the window that lies inside.
std::vector<double> CentredMovingAverage(std::span<const double> signal, size_t width);

// The slope in units per second by central differences (one-sided at the
// ends); a single sample has slope 0.
std::vector<double> Slope(std::span<const double> signal, double rateHz);

// The number of samples that span the time, at least one.
size_t SamplesIn(double seconds, double rateHz);

// The value below which the share q (0 ... 1) of the values lies; 0 for none.
double Quantile(std::vector<double> values, double q);
inline double Median(std::vector<double> values) { return Quantile(std::move(values), 0.5); }
