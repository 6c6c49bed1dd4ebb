#pragma once
// The leads of a chart from its panels: each lead once (a lead printed both
// in a panel and as a rhythm strip comes from the strip, over its whole
// span), and the Einthoven residual I + III − II as a self-check.

#include "UExtract.h"

#include <array>
#include <optional>
#include <vector>

std::array<std::vector<TSamplePoint>, LeadCount> LeadSignals(const std::vector<TPanel>& panels);

// RMS in mV of I + III − II over the times all three are printed, each lead's
// mean over those times removed; none when they never are at once.
std::optional<double> EinthovenResidual(const std::array<std::vector<TSamplePoint>, LeadCount>& leads);

// A signal's value at time t by linear interpolation (t within its span).
double SignalAt(const std::vector<TSamplePoint>& signal, double t);
