#pragma once
// What the hexaxial figure can show besides its axes and triangles: the
// electrical axis as a thick arrow, and the trail of the frontal vector's
// tips over the last rows, in which a clinician sees the QRS loop and the
// way it turns.

#include "UCanvas.h"
#include "UColor.h"
#include "UTypes.h"

#include <span>

// Colours of their own, apart from the figure's white, blue, red and green.
inline constexpr TColor clAxisArrow = RGB(255, 140, 0); // dark orange
// The trail goes from its newest tip in the first shade to its oldest in
// the last, each paler (nearer white).
inline constexpr int TrailShadeCount = 4;
inline constexpr TColor TrailShades[TrailShadeCount] = {
    RGB(110, 60, 160), RGB(150, 110, 190), RGB(190, 160, 215), RGB(225, 210, 238)};

// A filled arrow from `from`, `length` pixels long, pointing at `degrees`
// in the hexaxial sense: clockwise on the screen from the right, so 0 (lead
// I) points right and +90 (aVF) down. Its shaft is length/20 wide (at least
// 3 pixels), its head a fifth of the length. Nothing for a length below 1.
void DrawAxisArrow(TCanvas& canvas, TPoint from, int32_t length, double degrees);

// The tips joined oldest first, newest last (the newest tip drawn too);
// the segments fade towards the old end in TrailShadeCount steps.
void DrawTrail(TCanvas& canvas, std::span<const TPoint> tips);
