#pragma once
// A limb-lead table drawn from a heart vector whose mean QRS direction is
// known: the frontal vector of every beat is a P wave, a QRS loop and a T
// wave, lead I and lead II take its projections onto 0 and +60 degrees plus
// electrode noise and baseline wander of their own, and the other four
// leads are derived from them as an electrocardiograph does (III = II - I,
// aVR = -(I + II)/2, aVL = I - II/2, aVF = II - I/2), which makes each lead
// the projection onto its hexaxial direction, the augmented ones shortened
// by sqrt(3)/2.
//
// The QRS loop: an R wave along the axis, a Q and an S wave against it
// (smaller, so the net area still points along the axis), and a swing at
// right angles shaped as the derivative of a bell, whose area is zero: it
// opens the loop without turning the mean vector.

#include "UData.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

struct TSyntheticEcg {
    double AxisDegrees = 60; // hexaxial: clockwise from lead I
    double RateHz = 500;
    double BeatsPerMinute = 72;
    double Seconds = 10;
    double NoiseMv = 0.02;  // white, per electrode lead
    double WanderMv = 0.3;  // breathing and electrode drift
    double MainsMv = 0.01;  // 50 Hz hum
    double RWaveMv = 1.2;
    unsigned Seed = 1;
    // The augmented leads as plain projections onto their hexaxial
    // directions (aVF = the vector's part towards +90 degrees, whole), as
    // textbook tables draw them, instead of derived from I and II.
    bool PlainAugmented = false;
};

namespace SyntheticEcgDetail {

inline double Bell(double t, double sigma) { return std::exp(-t * t / (2 * sigma * sigma)); }

struct TVector {
    double X = 0, Y = 0; // X towards lead I, Y towards aVF (down)
    void Add(double amplitude, double degrees)
    {
        X += amplitude * std::cos(degrees * std::numbers::pi / 180);
        Y += amplitude * std::sin(degrees * std::numbers::pi / 180);
    }
};

// The heart vector at time t after a beat's QRS centre. The T wave comes
// sooner and narrower at faster rates (QT grows with the root of RR).
inline TVector BeatVector(double t, const TSyntheticEcg& e)
{
    TVector v;
    const double qt = std::sqrt(72 / e.BeatsPerMinute);
    const double a = e.AxisDegrees;
    v.Add(0.15 * Bell(t + 0.18, 0.025), 50);                   // P
    v.Add(e.RWaveMv * Bell(t, 0.011), a);                      // R
    v.Add(-0.15 * e.RWaveMv / 1.2 * Bell(t + 0.028, 0.007), a); // Q
    v.Add(-0.25 * e.RWaveMv / 1.2 * Bell(t - 0.030, 0.009), a); // S
    v.Add(0.5 * e.RWaveMv / 1.2 * (t / 0.011) * Bell(t, 0.011), a + 90); // the loop's opening
    v.Add(0.3 * Bell(t - 0.30 * qt, 0.06 * qt), a + 25);       // T
    return v;
}

} // namespace SyntheticEcgDetail

// The times of the QRS centres, in seconds: a little sinus arrhythmia, the
// first 0.4 s in, some past the end so that the last rows hold a beat's P.
inline std::vector<double> SyntheticBeatTimes(const TSyntheticEcg& e)
{
    std::vector<double> beats;
    const double rr = 60.0 / e.BeatsPerMinute;
    for (double t = 0.4; t < e.Seconds + 1; t += rr * (1 + 0.04 * std::sin(double(beats.size()))))
        beats.push_back(t);
    return beats;
}

// The net area of a QRS complex along the axis, mV s: the R wave's bell
// less the Q and S waves'.
inline double SyntheticQrsArea(const TSyntheticEcg& e)
{
    const double bell = std::sqrt(2 * std::numbers::pi);
    return e.RWaveMv * bell * (0.011 - 0.15 / 1.2 * 0.007 - 0.25 / 1.2 * 0.009);
}

inline TArrData SyntheticLimbLeads(const TSyntheticEcg& e)
{
    using namespace SyntheticEcgDetail;
    std::mt19937 random(e.Seed);
    std::normal_distribution<double> noise(0.0, e.NoiseMv);
    std::uniform_real_distribution<double> phase(0.0, 2 * std::numbers::pi);
    const double phaseI = phase(random), phaseII = phase(random), phaseMains = phase(random);
    const std::vector<double> beats = SyntheticBeatTimes(e);

    const size_t rows = size_t(std::lround(e.Seconds * e.RateHz));
    TArrData table(rows, std::vector<double>(6, 0.0));
    for (size_t i = 0; i < rows; ++i) {
        const double t = double(i) / e.RateHz;
        TVector v;
        for (double b : beats)
            if (std::fabs(t - b) < 0.7) {
                const TVector beat = BeatVector(t - b, e);
                v.X += beat.X;
                v.Y += beat.Y;
            }
        const double mains = e.MainsMv * std::sin(2 * std::numbers::pi * 50 * t + phaseMains);
        const double leadI = v.X + e.WanderMv * std::sin(2 * std::numbers::pi * 0.25 * t + phaseI) + noise(random) + mains;
        const double leadII = v.X * 0.5 + v.Y * std::sqrt(3.0) / 2
            + e.WanderMv * std::sin(2 * std::numbers::pi * 0.33 * t + phaseII) + noise(random) + mains;
        if (e.PlainAugmented) {
            // Each electrode's noise and wander as the derived leads carry them.
            const double driftI = leadI - v.X, driftII = leadII - (v.X * 0.5 + v.Y * std::sqrt(3.0) / 2);
            auto along = [&](double degrees) {
                const double a = degrees * std::numbers::pi / 180;
                return v.X * std::cos(a) + v.Y * std::sin(a);
            };
            table[i] = {leadI, leadII, leadII - leadI, along(-150) - (driftI + driftII) / 2,
                        along(-30) + driftI - driftII / 2, along(90) + driftII - driftI / 2};
        } else {
            table[i] = {leadI, leadII, leadII - leadI, -(leadI + leadII) / 2, leadI - leadII / 2, leadII - leadI / 2};
        }
    }
    return table;
}
