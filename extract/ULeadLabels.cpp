#include "ULeadLabels.h"

#include "UGlyphs.h"
#include "UInkPieces.h"
#include "ULabelWords.h"
#include "ULongStrokes.h"
#include "UMedian.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// What a printed character's ink box can measure: from a small digit of a
// cramped print to a large title letter.
struct TCharacterSizes {
    double MinHeight = 0;
    double MaxHeight = 0;
};

TCharacterSizes SizesOf(const TPlane& ink, double pxPerMm)
{
    if (pxPerMm > 0)
        return {std::max(5.0, 1.2 * pxPerMm), 7.0 * pxPerMm};
    // Without a grid the sheet's height stands for a page's 200-odd mm.
    const double mm = ink.Height / 215.0;
    return {std::max(5.0, 1.2 * mm), std::max(12.0, 7.0 * mm)};
}

// Pieces a character may be: a whole letter (a lower-case one three-fifths
// of a capital) or, once strokes are cut away, a part of one.
bool TextSized(const TInkBox& b, const TCharacterSizes& s, double share)
{
    return b.Height() >= share * s.MinHeight && b.Height() <= s.MaxHeight && b.Width() <= 1.4 * s.MaxHeight;
}

bool Overlap(const TInkBox& a, const TInkBox& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Inside(const TInkBox& inner, const TInkBox& outer)
{
    return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
           inner.Bottom <= outer.Bottom;
}

bool Inside(const TInkBox& inner, const TLabelRead& label)
{
    return inner.Left >= label.Left && inner.Right <= label.Right && inner.Top >= label.Top &&
           inner.Bottom <= label.Bottom;
}

TTextPiece PieceOf(const TInkPieces& from, const TInkPiece& p, const TStrokeMask* strokes = nullptr)
{
    TTextPiece t;
    t.Box = p.Box;
    t.Runs.assign(from.Runs.begin() + p.FirstRun, from.Runs.begin() + p.FirstRun + p.RunCount);
    t.Strokes = strokes;
    return t;
}

// How far, in letter heights, the rest of a lead name may reach before and
// after a letter of it: two letters of about a capital's width each, and
// their gaps.
std::pair<double, double> Around(char letter)
{
    constexpr double Near = 0.4, Far = 2.4, Bars = 1.2;
    switch (letter) {
    case 'a':
        return {Near, Far};
    case 'V':
    case 'v':
        return {Far / 2, Far / 2};
    case 'I':
    case 'l':
        return {Bars, Bars};
    default:
        return {Far, Near};
    }
}

// How near the picture's edge a name's ink may come, in the name's
// heights: a letter beyond the edge would leave a gap of paper no wider than
// the space between letters and a bar's stroke.
constexpr double EdgeMargin = 0.6;
// Ink this near the picture's edge may have lost a part of its letter beyond it.
constexpr double CutInkPx = 2;

// A clear reading: the one the chart's letter height is taken from, and
// whose letters need no second look.
constexpr double Clear = 0.5;

} // namespace

std::vector<TLabelRead> FindLeadLabels(const TPlane& ink, double pxPerMm)
{
    std::vector<TLabelRead> out;
    if (ink.Empty())
        return out;
    const TCharacterSizes sizes = SizesOf(ink, pxPerMm);
    const uint8_t threshold = PenThreshold(ink);
    const TGlyphReader reader;
    const TInkPieces pen = GroupRuns(PenRuns(ink, threshold));

    // First the characters that stand apart, or come apart from level and
    // upright strokes.
    std::vector<TTextPiece> pieces;
    for (const TInkPiece& piece : pen.Pieces) {
        if (TextSized(piece.Box, sizes, 0.55)) {
            pieces.push_back(PieceOf(pen, piece));
            continue;
        }
        if (piece.Box.Height() < sizes.MinHeight && piece.Box.Width() < sizes.MinHeight)
            continue;
        const TInkPieces parts =
            GroupRuns(WithoutLongRuns(pen, piece, int(sizes.MaxHeight), int(1.15 * sizes.MaxHeight)));
        for (const TInkPiece& part : parts.Pieces)
            if (TextSized(part.Box, sizes, 0.55))
                pieces.push_back(PieceOf(parts, part));
    }
    // A name's capitals are no smaller than the smallest print: shorter bars
    // are scraps of grid lines and of noise.
    auto read = [&](double letterHeight) {
        std::vector<TWordReading> w = ReadWords(reader, pieces, letterHeight, ink, threshold);
        std::erase_if(w, [&](const TWordReading& r) { return r.LetterHeight < sizes.MinHeight; });
        return w;
    };
    std::vector<TWordReading> words = read(0);

    // The names read clearly give the chart's letter height; those of more
    // than bars first, as a bar may be many things.
    std::vector<double> heights, bars;
    for (const TWordReading& w : words)
        if (w.Label.Confidence >= Clear)
            (w.Label.Lead == TLead::I || w.Label.Lead == TLead::II || w.Label.Lead == TLead::III ? bars : heights)
                .push_back(w.LetterHeight);
    if (heights.size() < 2)
        heights.insert(heights.end(), bars.begin(), bars.end());
    double h = MedianOf(heights);
    std::vector<TStrokeMask> masks;
    if (h > 0) {
        // Where a piece reads as a lead name's letter but not in a clear
        // name, a trace may cross the rest of the name: look again there
        // with every long straight stroke taken out.
        std::vector<TInkBox> windows;
        // Pieces that may anchor a look: those read, and those that come apart
        // from the traces' level and upright strokes at the chart's letter height.
        std::vector<TTextPiece> anchors;
        for (const TTextPiece& p : pieces) {
            bool named = false;
            for (const TWordReading& w : words)
                named |= w.Label.Confidence >= Clear && Inside(p.Box, w.Label);
            if (!named)
                anchors.push_back(p);
        }
        for (const TInkPiece& piece : pen.Pieces)
            if (!TextSized(piece.Box, sizes, 0.55) && piece.Box.Height() >= h) {
                const TInkPieces parts = GroupRuns(WithoutLongRuns(pen, piece, int(1.3 * h), int(1.3 * h)));
                for (const TInkPiece& part : parts.Pieces)
                    if (TextSized(part.Box, sizes, 0.55))
                        anchors.push_back(PieceOf(parts, part));
            }
        for (const TTextPiece& p : anchors) {
            const TInkBox& b = p.Box;
            if (b.Height() < 0.5 * h || b.Height() > 1.3 * h || b.Width() < std::max(2.0, 0.07 * h))
                continue;
            const char letter = reader.LeadLetter(ShapeOf(p.Runs, {}, b), 0.35f);
            const bool lower = letter == 'a' || letter == 'v';
            if (!letter || b.Height() < (lower ? 0.55 : 0.8) * h || b.Height() > (lower ? 0.9 : 1.25) * h)
                continue;
            if ((letter == 'I' || letter == 'l') && PenContinues(b, ink, threshold, nullptr))
                continue;
            // The rest of the name lies to the side the anchor's letter
            // leaves it: after "a", before a digit or R, L, F, either side of V.
            const auto [before, after] = Around(letter);
            TInkBox win{int(b.Left - before * h), int(b.Bottom - 1.3 * h), int(b.Right + after * h),
                        int(b.Bottom + 0.4 * h)};
            // Overlapping windows become one.
            for (bool merged = true; merged;) {
                merged = false;
                for (size_t i = 0; i < windows.size(); ++i)
                    if (Overlap(windows[i], win)) {
                        win = Union(win, windows[i]);
                        windows.erase(windows.begin() + std::ptrdiff_t(i));
                        merged = true;
                        break;
                    }
            }
            windows.push_back(win);
        }
        // Only a window that a trace or some other long ink reaches has
        // strokes to take out; the rest hold the pieces already seen.
        std::erase_if(windows, [&](const TInkBox& win) {
            for (const TInkPiece& piece : pen.Pieces) {
                if (TextSized(piece.Box, sizes, 0.55) || !Overlap(piece.Box, win))
                    continue;
                for (int i = piece.FirstRun; i < piece.FirstRun + piece.RunCount; ++i) {
                    const TInkRun& r = pen.Runs[size_t(i)];
                    if (r.Y >= win.Top && r.Y < win.Bottom && r.X0 < win.Right && r.X1 > win.Left)
                        return false;
                }
            }
            return true;
        });
        if (!windows.empty()) {
            for (const TInkBox& win : windows)
                masks.push_back(StraightStrokes(ink, threshold, win, int(std::ceil(1.3 * h))));
            std::vector<TTextPiece> again;
            for (TTextPiece& p : pieces) {
                bool covered = false;
                for (const TStrokeMask& m : masks)
                    covered |= Inside(p.Box, m.Box);
                if (!covered)
                    again.push_back(std::move(p));
            }
            for (const TStrokeMask& mask : masks) {
                const TInkPieces parts = GroupRuns(mask.PenRuns());
                for (const TInkPiece& part : parts.Pieces) {
                    const TInkBox& b = part.Box;
                    const bool cut = b.Left <= mask.Box.Left || b.Top <= mask.Box.Top || b.Right >= mask.Box.Right ||
                                     b.Bottom >= mask.Box.Bottom;
                    if (!cut && TextSized(b, sizes, 0.25) && b.Height() <= 1.35 * h)
                        again.push_back(PieceOf(parts, part, &mask));
                }
            }
            pieces = std::move(again);
            words = read(h);
        }
    }

    for (const TWordReading& w : words)
        out.push_back(w.Label);
    std::sort(out.begin(), out.end(), [](const TLabelRead& a, const TLabelRead& b) {
        return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
    });
    return out;
}

std::vector<TLabelRead> WholeLabels(std::vector<TLabelRead> labels, const TSheetTurn& turn, int width, int height)
{
    std::erase_if(labels, [&](const TLabelRead& r) {
        const double margin = EdgeMargin * (r.Bottom - r.Top);
        // Cut at the side the text runs to, a name loses whole letters; only
        // a name that is another's start or end can be what is left ("I" of
        // "II"). Any other needs only its ink short of the edge, its letters
        // all there.
        const std::string_view name = LeadName(r.Lead);
        bool start = false, end = false;
        for (const TLead other : AllLeads) {
            const std::string_view o = LeadName(other);
            start = start || (o.size() > name.size() && o.substr(0, name.size()) == name);
            end = end || (o.size() > name.size() && o.substr(o.size() - name.size()) == name);
        }
        const double left = end ? margin : CutInkPx, right = start ? margin : CutInkPx;
        for (const TPointD corner : {TPointD{r.Left, r.Top}, TPointD{r.Right, r.Top}, TPointD{r.Right, r.Bottom},
                                     TPointD{r.Left, r.Bottom}}) {
            const TPointD p = turn.ToChart(corner);
            if (p.X < left || p.Y < margin || p.X > width - right || p.Y > height - margin)
                return true;
        }
        return false;
    });
    return labels;
}
