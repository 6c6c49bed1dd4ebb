#pragma once
// Twelve leads of one recording, as known functions of time, for drawing
// charts whose true signals are known: a sinus rhythm of P, QRS and T waves
// from a heart vector in the frontal plane, so that the limb leads keep
// Einthoven's law (I + III = II), baseline wander and all, and the
// augmented leads are the projections an electrocardiograph derives; the
// chest leads their own mix of the same waves. A seed chooses the rate, its small variation and
// the mean QRS direction.

#include "ULeadNames.h"

#include <array>
#include <cstdint>
#include <vector>

class THeartSignals {
public:
    explicit THeartSignals(uint64_t seed, double seconds = 10);

    // Each lead's signal is multiplied by this (default 1): 0 gives a flat
    // line, as from an electrode that lost contact; a large one a QRS complex that reaches into the next row.
    void SetScale(TLead lead, double scale) { FScale[size_t(LeadIndex(lead))] = scale; }

    // The lead's voltage in mV at t seconds from the start of the record.
    double Mv(TLead lead, double t) const;
    double QrsAxisDegrees() const { return FAxis; }

private:
    double FAxis = 60;
    double FWanderPhase = 0;
    std::vector<double> FBeats; // R wave times, s
    std::array<double, LeadCount> FScale;
};
