#include "UPulse.h"

#include "UInkBreaks.h"
#include "UMedian.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The shortest upright a pulse has (1 mV at 5 mm/mV, less a margin).
constexpr double MinUprightMm = 3;
// Upright strokes of one rectangle start within this much of each other.
constexpr double SameTopMm = 0.6;
// Width of the pulse: 0.2 s at 12.5 .. 50 mm/s, with margins.
constexpr double MinWidthMm = 1.8;
constexpr double MaxWidthMm = 12;
// How far from the row's ink ends the pulse may stand: within the row's ink
// (joined to the trace) or just before it (a pulse that stands apart is not
// counted as the row's long ink).
constexpr double EndReachMm = 30;
constexpr double EndSlackMm = 15;
// Shares of the columns between the uprights that carry the top line, and
// that may hold ink in the rectangle's inside (another row's wave).
constexpr double TopLineShare = 0.7;
constexpr double InsideShare = 0.2;
// Breaks this short in an upright that still hold faint ink are the
// picture's, not the pen's: a pulse printed lighter than the trace dips
// under the cut for most of a millimetre in a photo's uneven light or a
// compressed picture's blocks.
constexpr double StrokeGapMm = 1;
// The widest break in a stroke that is the picture's whatever its scale;
// and the widest of paper, no faint ink in it, that noise punches through
// a stroke's full ink (single pixels, now and then two together): a
// stroke's edge fades instead.
constexpr int32_t DustPx = 1;
constexpr int32_t NoiseHolePx = 2;
// A thin upright on a sheet still a little turned steps across at most
// this many millimetres.
constexpr double MaxSlantMm = 1;
// A top line is a pen line, not a block.
constexpr double MaxLineMm = 1.2;
// What the picture's edge left of a cut pulse shows at least this much of
// its top line, flat where a wave's crest is round.
constexpr double CutTopMm = 0.5;
// The widest break a compressed picture leaves in a stroke where a coloured
// grid's colour bleeds into the pen: its colour is kept for blocks of two
// pixels, smeared over a pixel or two beyond, so a grid line's crossing or
// ringing takes out a few pixels. No two of a pulse's strokes lie so close.
constexpr int BleedPx = 4;

struct TUpright {
    double X = 0; // centre
    int Left = 0; // columns, Right exclusive
    int Right = 0;
    int32_t Top = 0;
    int32_t Bottom = 0;
};

// The longest stroke of column x reaching into [above, below): its runs
// joined across gaps of at most `join` rows that still hold faint ink, as a
// compressed picture's blocks break a stroke the pen drew whole; paper
// between two runs is a gap the pen left.
std::optional<TColumnRun> Longest(const TInkRuns& runs, int x, double above, double below, int32_t join)
{
    std::optional<TColumnRun> best, open;
    auto close = [&] {
        if (open && open->Bottom > above && open->Top < below && (!best || open->Length() > best->Length()))
            best = open;
    };
    // Whether a run of column c covers rows [top, bottom).
    auto covered = [&](int c, int32_t top, int32_t bottom) {
        if (c < 0 || c >= runs.Width)
            return false;
        for (const TColumnRun& r : runs.Column(c))
            if (r.Top <= top && r.Bottom >= bottom)
                return true;
        return false;
    };
    for (const TColumnRun& r : runs.Column(x)) {
        // Where the next column holds full ink across the break, this column
        // holds the stroke's edge there, not a dip of the whole stroke. A
        // break of one pixel is the picture's (a grain of noise, a lost
        // pixel): no pen leaves paper that thin across its own stroke; nor
        // one of two pixels of bare paper.
        const int32_t gap = open ? r.Top - open->Bottom : 0;
        const bool bare = open && open->FaintBelow == 0 && r.FaintAbove == 0;
        if (open && (gap <= DustPx || (gap <= NoiseHolePx && bare) || (gap <= join && open->ReachBottom() >= r.Top
            && !covered(x - 1, open->Bottom, r.Top) && !covered(x + 1, open->Bottom, r.Top)))) {
            open->Bottom = r.Bottom;
            open->FaintBelow = r.FaintBelow;
            continue;
        }
        close();
        open = r;
    }
    close();
    return best;
}

// Upright strokes in columns [from, to): neighbouring columns whose long
// runs start and end together, or, where the sheet is still a little
// turned (a photograph's perspective), a thin upright stepping from column
// to column: each column's long run takes on from the last one's, shifted
// the same way at both ends and about as long (a straight stroke leaves
// each column it crosses the same length), within `slant` columns.
std::vector<TUpright> Uprights(const TInkRuns& runs, int from, int to, double above, double below, double minLength,
                               double same, int32_t join, int slant)
{
    std::vector<TUpright> found;
    std::optional<TUpright> open;
    std::optional<TColumnRun> last;
    auto close = [&] {
        if (open && open->Bottom - open->Top >= minLength) {
            open->X = 0.5 * (open->Left + open->Right);
            found.push_back(*open);
        }
        open.reset();
    };
    for (int x = from; x <= to; ++x) {
        std::optional<TColumnRun> r;
        if (x < to)
            r = Longest(runs, x, above, below, join);
        const bool tall = r && r->Length() >= minLength;
        const bool alike = open && tall && std::abs(r->Top - open->Top) <= same && std::abs(r->Bottom - open->Bottom) <= same;
        bool steps = false;
        if (open && tall && !alike && x + 1 - open->Left <= slant) {
            const int32_t dt = r->Top - last->Top, db = r->Bottom - last->Bottom;
            const double kept = std::max(same, 0.5 * std::min(r->Length(), last->Length()));
            steps = r->ReachTop() <= last->ReachBottom() && r->ReachBottom() >= last->ReachTop()
                    && ((dt > 0 && db > 0) || (dt < 0 && db < 0)) && std::abs(dt - db) <= kept;
        }
        if (open && !alike && !steps)
            close();
        if (tall) {
            if (!open)
                open = TUpright{0, x, x + 1, r->Top, r->Bottom};
            open->Right = x + 1;
            open->Top = std::min(open->Top, r->Top);
            open->Bottom = std::max(open->Bottom, r->Bottom);
        }
        last = r;
    }
    return found;
}

// The ink's centre over columns [left, right) and rows [top, bottom): the
// pen's edges are grey in proportion to how much of a pixel it covers, so
// this is the stroke's middle to a fraction of a pixel.
std::optional<TPointD> InkCentre(const TPlane& ink, int left, int right, int top, int bottom)
{
    left = std::max(0, left), right = std::min(ink.Width, right);
    top = std::max(0, top), bottom = std::min(ink.Height, bottom);
    double sum = 0, sx = 0, sy = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double v = ink.At(x, y);
            sum += v;
            sx += v * (x + 0.5);
            sy += v * (y + 0.5);
        }
    if (sum <= 0)
        return std::nullopt;
    return TPointD{sx / sum, sy / sum};
}

// The rectangle between two uprights, if it is one: the top line joins
// them, the inside is empty.
std::optional<TPulse> Rectangle(const TInkRuns& runs, const TPlane* ink, const TUpright& rise, const TUpright& fall,
                                double pxPerMmY)
{
    const int from = rise.Right, to = fall.Left;
    if (to <= from)
        return std::nullopt;
    const double same = SameTopMm * pxPerMmY;
    const int32_t top = std::min(rise.Top, fall.Top);
    const int32_t foot = rise.Bottom;
    int onTop = 0, inside = 0;
    std::vector<double> centres, pens;
    for (int x = from; x < to; ++x) {
        bool lined = false, filled = false;
        for (const TColumnRun& r : runs.Column(x)) {
            if (std::abs(r.Top - top) <= same && r.Length() <= MaxLineMm * pxPerMmY) {
                lined = true;
                centres.push_back(0.5 * (r.Top + r.Bottom));
                pens.push_back(r.Length());
            } else if (r.Bottom > top + 2 * same && r.Top < foot - 2 * same) {
                filled = true;
            }
        }
        onTop += lined;
        inside += filled;
    }
    const int n = to - from;
    if (onTop < TopLineShare * n || inside > InsideShare * n)
        return std::nullopt;
    // The falling upright's last columns may run on into the trace, or hold
    // its faint edge: they are the pulse's as long as they reach its top or
    // stand on its foot taller than a line, faint ink counted.
    int right = fall.Right;
    while (right < runs.Width) {
        bool reaches = false;
        for (const TColumnRun& r : runs.Column(right))
            reaches = reaches || (r.ReachBottom() - r.ReachTop() > MaxLineMm * pxPerMmY
                                  && (std::abs(r.ReachTop() - top) <= same
                                      || std::abs(r.ReachBottom() - fall.Bottom) <= same));
        if (!reaches)
            break;
        ++right;
    }
    TPulse p;
    p.Found = true;
    p.RiseX = rise.X;
    p.FallX = fall.X;
    p.TopY = MedianInPlace(centres);
    p.FootY = foot - MedianInPlace(pens) / 2;
    p.Left = rise.Left;
    p.Right = right;
    p.FallRight = fall.Right;
    if (ink) {
        // The width and height to a fraction of a pixel: on a sheet without
        // a grid they are its scale, and a pixel is a per cent of them. The
        // uprights are measured on their middle half, the top line between
        // the uprights' reach, each with a pixel beside it for its grey edge.
        const int h = foot - top, margin = std::max(1, int(pens.empty() ? 1 : MedianInPlace(pens)));
        const int upTop = top + h / 4, upBottom = foot - h / 4;
        const auto r = InkCentre(*ink, rise.Left - 1, rise.Right + 1, upTop, upBottom);
        const auto f = InkCentre(*ink, fall.Left - 1, fall.Right + 1, upTop, upBottom);
        const auto t = InkCentre(*ink, from + margin, to - margin, int(std::floor(p.TopY)) - 2 * margin,
                                 int(std::ceil(p.TopY)) + 2 * margin + 1);
        if (r && f && t) {
            p.FineWidth = f->X - r->X;
            p.TopY = t->Y;
        }
    }
    return p;
}

// The columns searched for a pulse at the start or the end of a row whose
// ink spans [left, right).
TColumnSpan SearchSpan(bool atEnd, int left, int right, int width, double pxPerMmX)
{
    const int reach = int(std::lround(EndReachMm * pxPerMmX)), slack = int(std::lround(EndSlackMm * pxPerMmX));
    return {std::max(0, atEnd ? right - reach : left - slack), std::min(width, atEnd ? right + slack : left + reach)};
}

// A pulse whose rise the picture's edge cut off: the first upright within a
// pulse's width of the edge, a top line running to it from the edge.
std::optional<TPulse> CutPulse(const TInkRuns& runs, const TPulseWindow& window, double pxPerMmX, double pxPerMmY)
{
    const double edge = std::max(0.0, window.PictureLeft);
    const int from = int(std::ceil(edge));
    const int to = std::min(runs.Width, from + int(std::lround(MaxWidthMm * pxPerMmX)));
    const int32_t join = std::max(1, int32_t(std::lround(StrokeGapMm * pxPerMmY)));
    const int slant = std::max(2, int(std::lround(MaxSlantMm * pxPerMmX)));
    const std::vector<TUpright> ups = Uprights(runs, from, to, window.Above, window.Below, MinUprightMm * pxPerMmY,
                                               SameTopMm * pxPerMmY, join, slant);
    if (ups.empty() || ups.front().Left - from < CutTopMm * pxPerMmX)
        return std::nullopt;
    // The fall's upper part may be faint, as the pen speeds down from the
    // top line: it reaches the line with faint ink.
    TUpright fall = ups.front();
    for (int x = fall.Left; x < fall.Right; ++x)
        for (const TColumnRun& r : runs.Column(x))
            if (r.Bottom >= fall.Bottom && r.Top <= fall.Top)
                fall.Top = std::min(fall.Top, r.ReachTop());
    // The rise at the edge, as tall as the fall: the rectangle's inside and
    // its top line are checked as a whole pulse's.
    const TUpright rise{double(from), from, from, fall.Top, fall.Bottom};
    std::optional<TPulse> p = Rectangle(runs, nullptr, rise, fall, pxPerMmY);
    if (!p || p->FootY < window.FootAbove || p->FootY > window.FootBelow)
        return std::nullopt;
    p->Cut = true;
    p->RiseX = edge;
    p->Left = from;
    return p;
}

TPulse PulseOn(const TInkRuns& runs, const TPulseWindow& window, int left, int right, double pxPerMmX,
               double pxPerMmY, const TPlane* ink)
{
    const double above = window.Above, below = window.Below;
    const double minLength = MinUprightMm * pxPerMmY, same = SameTopMm * pxPerMmY;
    const int32_t join = std::max(1, int32_t(std::lround(StrokeGapMm * pxPerMmY)));
    const int slant = std::max(2, int(std::lround(MaxSlantMm * pxPerMmX)));
    const double minWidth = MinWidthMm * pxPerMmX, maxWidth = MaxWidthMm * pxPerMmX;
    // The start of the row first: most printers put the pulse there.
    for (const bool atEnd : {false, true}) {
        if (atEnd) {
            std::optional<TPulse> cut = CutPulse(runs, window, pxPerMmX, pxPerMmY);
            if (cut)
                return *cut;
        }
        const TColumnSpan span = SearchSpan(atEnd, left, right, runs.Width, pxPerMmX);
        const std::vector<TUpright> ups = Uprights(runs, span.From, span.To, above, below, minLength, same, join, slant);
        for (size_t i = 0; i < ups.size(); ++i)
            for (size_t j = i + 1; j < ups.size(); ++j) {
                const double width = ups[j].X - ups[i].X;
                if (width < minWidth || width > maxWidth || std::abs(ups[i].Top - ups[j].Top) > same)
                    continue;
                // A rectangle standing off the row's baseline is another
                // thing's (a box of the grid, the next row's pulse).
                std::optional<TPulse> p = Rectangle(runs, ink, ups[i], ups[j], pxPerMmY);
                if (p && p->FootY >= window.FootAbove && p->FootY <= window.FootBelow) {
                    p->AtEnd = atEnd;
                    return *p;
                }
            }
    }
    return {};
}

} // namespace

TPulse FindPulse(const TInkRuns& runs, const TPulseWindow& window, int left, int right, double pxPerMmX,
                 double pxPerMmY, const TPlane* ink)
{
    const TPulse whole = PulseOn(runs, window, left, right, pxPerMmX, pxPerMmY, ink);
    if (whole.Found || !ink)
        return whole;
    // Not found whole: a compressed picture may have broken its strokes
    // where the grid's colour bled into them. The window's rows are read
    // again with those breaks closed, at the pen's darkness of the sheet.
    const int top = std::max(0, int(std::floor(window.Above)) - BleedPx);
    const int bottom = std::min(ink->Height, int(std::ceil(window.Below)) + BleedPx);
    if (bottom <= top)
        return whole;
    const TColumnSpan spans[] = {SearchSpan(false, left, right, ink->Width, pxPerMmX),
                                 SearchSpan(true, left, right, ink->Width, pxPerMmX)};
    const TPlane closed = CloseInkBreaks(*ink, top, bottom, spans, 2, BleedPx);
    const TInkRuns closedRuns = FindInkRuns(closed, runs.PenLevel);
    TPulseWindow shifted = window;
    shifted.Above -= top;
    shifted.Below -= top;
    shifted.FootAbove -= top;
    shifted.FootBelow -= top;
    TPulse p = PulseOn(closedRuns, shifted, left, right, pxPerMmX, pxPerMmY, &closed);
    if (p.Found) {
        p.TopY += top;
        p.FootY += top;
    }
    return p;
}
