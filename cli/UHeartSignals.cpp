#include "UHeartSignals.h"

#include "USplitMix64.h"

#include <cmath>
#include <numbers>

namespace {

enum class TWaveKind { P, Q, R, S, T };

struct TWave {
    TWaveKind Kind;
    double Mv;     // along its direction
    double FromR;  // s
    double Width;  // s, the bell's sigma
    double Turn;   // degrees from the QRS axis
};

constexpr TWave Waves[] = {
    {TWaveKind::P, 0.15, -0.17, 0.022, -10},
    {TWaveKind::Q, -0.12, -0.026, 0.007, 0},
    {TWaveKind::R, 1.15, 0, 0.010, 0},
    {TWaveKind::S, -0.30, 0.028, 0.009, 0},
    {TWaveKind::T, 0.32, 0.27, 0.045, -15},
};

// The chest leads: how strongly each sees the Q, R, S and T waves (P as R).
struct TChestLead {
    double Q, R, S, T;
};
constexpr TChestLead Chest[6] = {
    {0.0, 0.25, 3.2, 0.2}, {0.0, 0.5, 3.6, 1.1}, {0.3, 0.8, 2.2, 1.2},
    {0.6, 1.2, 1.2, 1.1}, {0.8, 1.2, 0.6, 0.9}, {0.8, 0.9, 0.3, 0.7},
};

// Hexaxial direction of each limb lead; the augmented ones are seen
// shortened by sqrt(3)/2, as derived from I and II.
struct TLimbLead {
    double Degrees, Length;
};
constexpr double Aug = 0.8660254037844386;
constexpr TLimbLead Limb[6] = {{0, 1}, {60, 1}, {120, 1}, {-150, Aug}, {-30, Aug}, {90, Aug}};

constexpr double WanderMv = 0.04, WanderHz = 0.3;

double Bell(double d, double sigma) { return std::exp(-0.5 * (d / sigma) * (d / sigma)); }

} // namespace

THeartSignals::THeartSignals(uint64_t seed, double seconds)
{
    FScale.fill(1);
    TSplitMix64 random(seed);
    FWanderPhase = 2 * std::numbers::pi * random.Unit();
    FAxis = -20 + 110 * random.Unit(); // within the normal range, away from its edges
    const double rr = 60.0 / (60 + 35 * random.Unit());
    for (double t = 0.35 + rr * random.Unit(); t < seconds + 1; t += rr * (0.95 + 0.1 * random.Unit()))
        FBeats.push_back(t);
}

double THeartSignals::Mv(TLead lead, double t) const
{
    const int index = LeadIndex(lead);
    // Breathing turns the heart a little: a small vector going round, which
    // the limb leads see by their directions (so that Einthoven's law still
    // holds) and each chest lead in a phase of its own.
    const double breath = 2 * std::numbers::pi * WanderHz * t + FWanderPhase;
    double v = index < 6 ? WanderMv * std::cos(breath - Limb[index].Degrees * std::numbers::pi / 180) * Limb[index].Length
                         : WanderMv * std::sin(breath + index);
    for (const double r : FBeats) {
        const double d = t - r;
        if (d < -0.35 || d > 0.6)
            continue;
        for (const TWave& w : Waves) {
            const double bell = w.Mv * Bell(d - w.FromR, w.Width);
            if (index < 6) {
                const double angle = (FAxis + w.Turn - Limb[index].Degrees) * std::numbers::pi / 180;
                v += bell * std::cos(angle) * Limb[index].Length;
            } else {
                const TChestLead& c = Chest[index - 6];
                const double weight = w.Kind == TWaveKind::Q ? c.Q : w.Kind == TWaveKind::S ? c.S
                    : w.Kind == TWaveKind::T ? c.T : c.R;
                v += bell * weight;
            }
        }
    }
    return v * FScale[size_t(index)];
}
