#pragma once
// A small font of pen strokes for labels drawn over pictures at any size:
// digits, capital letters, "a", "x" and a few signs (+ - . : / ? ( ) and
// space). Characters it lacks are drawn as "?".

#include "UPen.h"

#include <string_view>

// The width of the text at `height` pixels (capital letters' height).
double StrokeTextWidth(std::string_view text, double height);
// Draws the text with its top-left corner at `topLeft`; the pen's width is
// set to suit the height.
void DrawStrokeText(TPen& pen, std::string_view text, TPointD topLeft, double height);
