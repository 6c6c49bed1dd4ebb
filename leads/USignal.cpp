/*
 * Filters and measures sampled signals held as plain vectors of doubles. Both public filters go
 * through ZeroPhase, which pads the samples, designs one section with Butterworth, runs it in each
 * direction with RunSection and cuts the padding off again. The moving average, slope and quantile
 * stand alone. No state is kept between calls, and inputs are left unchanged because each function
 * works on its own copy or result.
 */
#include "USignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One biquad section, direct form II transposed, a0 normalised to 1.
struct TBiquad {
    double B0, B1, B2, A1, A2;
};

enum class TPass { Low, High };

// The Butterworth section (Q = 1/sqrt 2) of the audio-EQ cookbook.
TBiquad Butterworth(TPass pass, double rateHz, double cutoffHz)
{
    const double w0 = 2 * std::numbers::pi * cutoffHz / rateHz;
    const double cosW = std::cos(w0);
    const double alpha = std::sin(w0) / std::numbers::sqrt2; // sin w0 / (2 Q)
    const double a0 = 1 + alpha;
    const double b1 = pass == TPass::Low ? 1 - cosW : -(1 + cosW);
    const double b0 = pass == TPass::Low ? b1 / 2 : -b1 / 2;
    // The section is symmetric, so B2 equals B0. At a constant input the low-pass gain comes to 1
    // and the high-pass gain to 0.
    return {b0 / a0, b1 / a0, b0 / a0, -2 * cosW / a0, (1 - alpha) / a0};
}

// Runs the section over the samples in place, starting from the state it
// would have after a long run of the first sample's value.
void RunSection(const TBiquad& f, std::vector<double>& x)
{
    if (x.empty())
        return;
    const double u = x.front();
    // Gain at zero frequency, which gives the settled output y0 for a constant input u; z1 and z2
    // follow by solving the loop's equations for that state.
    const double gain = (f.B0 + f.B1 + f.B2) / (1 + f.A1 + f.A2);
    const double y0 = gain * u;
    double z2 = f.B2 * u - f.A2 * y0;
    double z1 = y0 - f.B0 * u;
    for (double& v : x) {
        const double in = v;
        const double out = f.B0 * in + z1;
        // z1 must be updated before z2, since it needs the z2 of the previous sample.
        z1 = f.B1 * in - f.A1 * out + z2;
        z2 = f.B2 * in - f.A2 * out;
        v = out;
    }
}

// Forward and backward over the signal padded at both ends with its odd
// mirror image (2 x[0] - x[k]), long enough for the section to settle.
std::vector<double> ZeroPhase(std::span<const double> signal, double rateHz, double cutoffHz, TPass pass)
{
    const size_t n = signal.size();
    // The negated comparisons also catch NaN, so an unusable cutoff or rate returns a plain copy.
    if (n < 2 || !(cutoffHz > 0) || !(cutoffHz < rateHz / 2))
        return std::vector<double>(signal.begin(), signal.end());
    // Two periods of the cutoff frequency: at 500 Hz and a 5 Hz cutoff, 200 samples.
    const size_t settle = static_cast<size_t>(std::ceil(2 * rateHz / cutoffHz));
    const size_t pad = std::min(n - 1, settle);
    std::vector<double> x;
    x.reserve(n + 2 * pad);
    x.insert(x.end(), pad, signal.front());
    x.insert(x.end(), signal.begin(), signal.end());
    x.insert(x.end(), pad, signal.back());

    const TBiquad section = Butterworth(pass, rateHz, cutoffHz);
    RunSection(section, x);
    // Running over the reversed samples delays them the other way, which cancels the phase shift
    // of the first pass.
    std::reverse(x.begin(), x.end());
    RunSection(section, x);
    std::reverse(x.begin(), x.end());
    return std::vector<double>(x.begin() + std::ptrdiff_t(pad), x.begin() + std::ptrdiff_t(pad + n));
}

} // namespace

std::vector<double> ZeroPhaseHighPass(std::span<const double> signal, double rateHz, double cutoffHz)
{
    return ZeroPhase(signal, rateHz, cutoffHz, TPass::High);
}

std::vector<double> ZeroPhaseLowPass(std::span<const double> signal, double rateHz, double cutoffHz)
{
    return ZeroPhase(signal, rateHz, cutoffHz, TPass::Low);
}

std::vector<double> CentredMovingAverage(std::span<const double> signal, size_t width)
{
    const size_t n = signal.size();
    const size_t half = width / 2;
    // Prefix sums make each mean one subtraction, whatever the width.
    std::vector<double> prefix(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + signal[i];
    std::vector<double> mean(n);
    for (size_t i = 0; i < n; ++i) {
        // Tested before subtracting because size_t would wrap below zero.
        const size_t from = i > half ? i - half : 0;
        const size_t to = std::min(n, i + half + 1);
        mean[i] = (prefix[to] - prefix[from]) / double(to - from);
    }
    return mean;
}

std::vector<double> Slope(std::span<const double> signal, double rateHz)
{
    const size_t n = signal.size();
    std::vector<double> slope(n, 0.0);
    if (n < 2)
        return slope;
    slope.front() = (signal[1] - signal[0]) * rateHz;
    slope.back() = (signal[n - 1] - signal[n - 2]) * rateHz;
    for (size_t i = 1; i + 1 < n; ++i)
        slope[i] = (signal[i + 1] - signal[i - 1]) * rateHz / 2;
    return slope;
}

// 0.15 s at 500 Hz gives 75; a time that rounds to 0 gives 1.
size_t SamplesIn(double seconds, double rateHz) { return std::max<size_t>(1, size_t(std::lround(seconds * rateHz))); }

double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    // The position is truncated, without interpolation: four values at q = 0.5 give index 1, the
    // lower middle one.
    const auto at = values.begin() + std::ptrdiff_t(double(values.size() - 1) * q);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}
