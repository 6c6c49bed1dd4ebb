#include "ULeadLabels.h"

#include "UGlyphs.h"
#include "UInkPieces.h"
#include "ULongStrokes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct TGlyph {
    TGlyphShape Shape;
    TGlyphReading Reading;
};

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

bool GlyphSized(const TInkBox& b, const TCharacterSizes& s)
{
    // Lower-case letters are three-fifths of a capital; a capital is at
    // most as wide as tall ("M", "W" a little more).
    return b.Height() >= 0.55 * s.MinHeight && b.Height() <= s.MaxHeight && b.Width() <= 1.4 * s.MaxHeight;
}

TGlyph GlyphOf(std::span<const TInkRun> runs, const TInkBox& box, std::span<const TInkRun> hidden = {})
{
    TGlyph g;
    g.Shape = ShapeOf(runs, hidden, box);
    g.Reading = ReadGlyph(g.Shape);
    return g;
}

// The glyphs of one word, in reading order.
std::vector<std::vector<int>> Words(const std::vector<TGlyph>& glyphs)
{
    const int n = int(glyphs.size());
    std::vector<int> next(static_cast<size_t>(n), -1), prev(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const TInkBox& a = glyphs[size_t(i)].Shape.Box;
        int best = -1;
        double bestGap = 0;
        for (int j = i + 1; j < n; ++j) {
            const TInkBox& b = glyphs[size_t(j)].Shape.Box;
            const double h = std::max(a.Height(), b.Height());
            if (b.Left > a.Right + 0.45 * h + 1)
                break; // sorted by left edge: the rest are further
            const double gap = b.Left - a.Right;
            // Letters of a word stand on one baseline a fraction of a capital
            // apart; a lower-case letter is at least half a capital high.
            if (gap < -0.15 * h || b.Left < a.Left + 0.3 * a.Width())
                continue;
            if (std::abs(a.Bottom - b.Bottom) > 0.25 * h || std::min(a.Height(), b.Height()) < 0.4 * h)
                continue;
            if (best < 0 || gap < bestGap) {
                best = j;
                bestGap = gap;
            }
        }
        if (best >= 0 && prev[size_t(best)] < 0) {
            next[size_t(i)] = best;
            prev[size_t(best)] = i;
        }
    }
    std::vector<std::vector<int>> words;
    for (int i = 0; i < n; ++i) {
        if (prev[size_t(i)] >= 0)
            continue;
        std::vector<int> word;
        for (int k = i; k >= 0; k = next[size_t(k)])
            word.push_back(k);
        words.push_back(std::move(word));
    }
    return words;
}

// The characters a lead name's letter may be printed as: a capital I is a
// bar like a lower-case l; "v1" is written too.
std::string Allowed(char c)
{
    switch (c) {
    case 'I':
        return "Il";
    case 'V':
        return "Vv";
    default:
        return std::string(1, c);
    }
}

constexpr std::string_view LeadLetters = "IlVvaRLF123456";

// How well a word reads as each lead name, 0 .. 1.
std::array<double, LeadCount> NameScores(const std::vector<TGlyph>& glyphs, const std::vector<int>& word)
{
    std::array<double, LeadCount> scores{};
    for (TLead lead : AllLeads) {
        const std::string_view name = LeadName(lead);
        if (name.size() != word.size())
            continue;
        double fit = 0, excess = 0;
        for (size_t k = 0; k < word.size(); ++k) {
            const TGlyphReading& r = glyphs[size_t(word[k])].Reading;
            float d = 1e9f;
            for (char c : Allowed(name[k]))
                d = std::min(d, r.DistanceTo(c));
            const float best = *std::min_element(r.Distances.begin(), r.Distances.end());
            fit += d;
            excess += d - best;
        }
        fit /= double(word.size());
        scores[size_t(LeadIndex(lead))] = std::exp(-fit / 0.6) * std::exp(-excess / 0.3);
    }
    return scores;
}

struct TWordRead {
    TLabelRead Label;
    double CapHeight = 0; // of the word's tallest letter
};

std::vector<TWordRead> ReadWords(const std::vector<TGlyph>& glyphs)
{
    std::vector<TWordRead> out;
    for (const std::vector<int>& word : Words(glyphs)) {
        if (word.size() > 3)
            continue;
        TWordRead read;
        TLabelRead& label = read.Label;
        label.Scores = NameScores(glyphs, word);
        const auto best = std::max_element(label.Scores.begin(), label.Scores.end());
        if (*best <= 0.05)
            continue;
        label.Lead = AllLeads[size_t(best - label.Scores.begin())];
        double second = 0;
        for (double s : label.Scores)
            if (s < *best)
                second = std::max(second, s);
        label.Confidence = *best * (1 - second / *best);
        label.Left = glyphs[size_t(word.front())].Shape.Box.Left;
        label.Right = glyphs[size_t(word.back())].Shape.Box.Right;
        label.Top = 1e9;
        label.Bottom = 0;
        for (int g : word) {
            const TInkBox& b = glyphs[size_t(g)].Shape.Box;
            label.Top = std::min(label.Top, double(b.Top));
            label.Bottom = std::max(label.Bottom, double(b.Bottom));
            read.CapHeight = std::max(read.CapHeight, double(b.Height()));
        }
        out.push_back(read);
    }
    return out;
}

// A piece of a window's pen with what a stroke hides of it: its box grown
// sideways over the stroke pixels next to it (a stem under a separator bar),
// by up to `reach`, and those pixels inside the box.
TGlyph CutGlyph(const TStrokeMask& mask, std::span<const TInkRun> runs, TInkBox box, int reach)
{
    for (const TInkRun& r : runs) {
        for (int x = r.X0 - 1; x >= r.X0 - reach && mask.At(x, r.Y) == TStrokeMask::Stroke; --x)
            box.Left = std::min(box.Left, x);
        for (int x = r.X1; x < r.X1 + reach && mask.At(x, r.Y) == TStrokeMask::Stroke; ++x)
            box.Right = std::max(box.Right, x + 1);
    }
    std::vector<TInkRun> hidden;
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right;) {
            while (x < box.Right && mask.At(x, y) != TStrokeMask::Stroke)
                ++x;
            const int start = x;
            while (x < box.Right && mask.At(x, y) == TStrokeMask::Stroke)
                ++x;
            if (x > start)
                hidden.push_back({y, start, x});
        }
    return GlyphOf(runs, box, hidden);
}

bool Inside(const TInkBox& inner, const TInkBox& outer)
{
    return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
           inner.Bottom <= outer.Bottom;
}

bool Overlap(const TInkBox& a, const TInkBox& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

void SortByLeft(std::vector<TGlyph>& glyphs)
{
    std::sort(glyphs.begin(), glyphs.end(),
              [](const TGlyph& a, const TGlyph& b) { return a.Shape.Box.Left < b.Shape.Box.Left; });
}

double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

std::vector<TLabelRead> FindLeadLabels(const TPlane& ink, double pxPerMm)
{
    std::vector<TLabelRead> out;
    if (ink.Empty())
        return out;
    const TCharacterSizes sizes = SizesOf(ink, pxPerMm);
    const uint8_t threshold = PenThreshold(ink);
    const TInkPieces pieces = GroupRuns(PenRuns(ink, threshold));

    // First the characters that stand apart, or come apart from level and
    // upright strokes.
    std::vector<TGlyph> glyphs;
    for (const TInkPiece& piece : pieces.Pieces) {
        if (GlyphSized(piece.Box, sizes)) {
            glyphs.push_back(GlyphOf({pieces.Runs.data() + piece.FirstRun, size_t(piece.RunCount)}, piece.Box));
            continue;
        }
        if (piece.Box.Height() < sizes.MinHeight && piece.Box.Width() < sizes.MinHeight)
            continue;
        const TInkPieces parts =
            GroupRuns(WithoutLongRuns(pieces, piece, int(sizes.MaxHeight), int(1.15 * sizes.MaxHeight)));
        for (const TInkPiece& part : parts.Pieces)
            if (GlyphSized(part.Box, sizes))
                glyphs.push_back(GlyphOf({parts.Runs.data() + part.FirstRun, size_t(part.RunCount)}, part.Box));
    }
    SortByLeft(glyphs);
    std::vector<TWordRead> words = ReadWords(glyphs);

    // The names read clearly give the chart's letter height.
    std::vector<double> heights;
    for (const TWordRead& w : words)
        if (w.Label.Confidence >= 0.5)
            heights.push_back(w.CapHeight);
    if (!heights.empty()) {
        const double h = Median(heights);
        // Where a glyph reads as a lead name's letter but not in a clear
        // name, a trace may cross the rest of the name: look again there
        // with every long straight stroke taken out.
        std::vector<TInkBox> windows;
        for (const TGlyph& g : glyphs) {
            const TInkBox& b = g.Shape.Box;
            if (b.Height() < 0.5 * h || b.Height() > 1.3 * h || LeadLetters.find(g.Reading.Best()) == std::string_view::npos)
                continue;
            bool named = false;
            for (const TWordRead& w : words)
                named |= w.Label.Confidence >= 0.5 && b.Left >= w.Label.Left && b.Right <= w.Label.Right &&
                         b.Top >= w.Label.Top && b.Bottom <= w.Label.Bottom;
            if (named)
                continue;
            TInkBox win{int(b.Left - 3.2 * h), int(b.Bottom - 1.3 * h), int(b.Right + 3.2 * h), int(b.Bottom + 0.4 * h)};
            // Overlapping windows become one.
            for (bool merged = true; merged;) {
                merged = false;
                for (size_t i = 0; i < windows.size(); ++i)
                    if (Overlap(windows[i], win)) {
                        win = {std::min(win.Left, windows[i].Left), std::min(win.Top, windows[i].Top),
                               std::max(win.Right, windows[i].Right), std::max(win.Bottom, windows[i].Bottom)};
                        windows.erase(windows.begin() + std::ptrdiff_t(i));
                        merged = true;
                        break;
                    }
            }
            windows.push_back(win);
        }
        if (!windows.empty()) {
            std::vector<TGlyph> again;
            for (const TGlyph& g : glyphs) {
                bool covered = false;
                for (const TInkBox& win : windows)
                    covered |= Inside(g.Shape.Box, win);
                if (!covered)
                    again.push_back(g);
            }
            for (const TInkBox& win : windows) {
                const TStrokeMask mask = StraightStrokes(ink, threshold, win, int(std::ceil(1.3 * h)));
                const TInkPieces parts = GroupRuns(mask.PenRuns());
                for (const TInkPiece& part : parts.Pieces) {
                    const TInkBox& b = part.Box;
                    const bool cut = b.Left <= mask.Box.Left || b.Top <= mask.Box.Top || b.Right >= mask.Box.Right ||
                                     b.Bottom >= mask.Box.Bottom;
                    if (!cut && GlyphSized(b, sizes))
                        again.push_back(CutGlyph(mask, {parts.Runs.data() + part.FirstRun, size_t(part.RunCount)}, b,
                                                 int(std::ceil(0.25 * h))));
                }
            }
            glyphs = std::move(again);
            SortByLeft(glyphs);
            words = ReadWords(glyphs);
        }
    }

    for (const TWordRead& w : words)
        out.push_back(w.Label);
    std::sort(out.begin(), out.end(), [](const TLabelRead& a, const TLabelRead& b) {
        return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
    });
    return out;
}
