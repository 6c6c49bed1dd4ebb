#include "ULabelWords.h"

#include "UGlyphs.h"
#include "UUnionFind.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <numeric>
#include <string>

namespace {

// Letters of one word stand a fraction of a capital apart; a word space is
// half a capital or more.
constexpr double LetterGap = 0.45;
// A word of more pieces than this is a line of text, not a lead name (three
// letters, each in up to two pieces).
constexpr int MaxPieces = 6;

int VerticalOverlap(const TInkBox& a, const TInkBox& b)
{
    return std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
}

// Groups of pieces on one line, each within a letter gap of another.
std::vector<std::vector<int>> Clusters(const std::vector<TTextPiece>& pieces, double letterHeight)
{
    const int n = int(pieces.size());
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return pieces[size_t(a)].Box.Left < pieces[size_t(b)].Box.Left; });
    double tallest = letterHeight;
    for (const TTextPiece& p : pieces)
        tallest = std::max(tallest, double(p.Box.Height()));
    TUnionFind sets(static_cast<size_t>(n));
    for (int oi = 0; oi < n; ++oi) {
        const TInkBox& a = pieces[size_t(order[size_t(oi)])].Box;
        for (int oj = oi + 1; oj < n; ++oj) {
            const TInkBox& b = pieces[size_t(order[size_t(oj)])].Box;
            if (b.Left > a.Right + LetterGap * tallest)
                break; // sorted by left edge: the rest are further
            const double h = letterHeight > 0 ? letterHeight : std::max(a.Height(), b.Height());
            if (b.Left > a.Right + LetterGap * h)
                continue;
            // A piece of a letter lies within the letter's height; whole
            // letters of a word overlap by most of the shorter one.
            if (VerticalOverlap(a, b) < 0.5 * std::min(a.Height(), b.Height()))
                continue;
            if (letterHeight <= 0 && std::min(a.Height(), b.Height()) < 0.3 * std::max(a.Height(), b.Height()))
                continue;
            sets.Join(order[size_t(oi)], order[size_t(oj)]);
        }
    }
    std::map<int, std::vector<int>> groups;
    for (int i : order)
        groups[sets.Find(i)].push_back(i);
    std::vector<std::vector<int>> out;
    for (auto& [root, members] : groups)
        out.push_back(std::move(members));
    return out;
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

struct TLetter {
    TGlyphShape Shape;
    TGlyphReading Reading;
    // Pen ink right above or below: a bar so continued is a piece of a
    // broken line (a turned sheet's border), not a letter I.
    bool Continued = false;
};

// The stroke pixels inside a box.
std::vector<TInkRun> HiddenIn(const TStrokeMask& strokes, const TInkBox& box)
{
    std::vector<TInkRun> hidden;
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right;) {
            while (x < box.Right && strokes.At(x, y) != TStrokeMask::Stroke)
                ++x;
            const int start = x;
            while (x < box.Right && strokes.At(x, y) == TStrokeMask::Stroke)
                ++x;
            if (x > start)
                hidden.push_back({y, start, x});
        }
    return hidden;
}

// Pieces taken as one letter, with what strokes hide of it. A stroke next
// to the letter may hide a part of it (a stem under a separator bar, an arm
// under a QRS flank) or merely touch it: the letter is read both in its own
// box and in the box grown sideways over such a stroke where the stroke
// ends within `reach` (not along a baseline), and each character keeps the
// nearer of the two.
TLetter LetterOf(const TGlyphReader& reader, const std::vector<TTextPiece>& pieces, const std::vector<int>& members,
                 double reach, const TPlane& ink, uint8_t threshold)
{
    std::vector<TInkRun> runs;
    TInkBox box = pieces[size_t(members.front())].Box;
    const TStrokeMask* strokes = nullptr;
    for (int m : members) {
        const TTextPiece& p = pieces[size_t(m)];
        runs.insert(runs.end(), p.Runs.begin(), p.Runs.end());
        box = Union(box, p.Box);
        if (p.Strokes)
            strokes = p.Strokes;
    }
    TLetter letter;
    if (!strokes) {
        letter.Shape = ShapeOf(runs, {}, box);
        letter.Reading = reader.Read(letter.Shape);
    } else {
        letter.Shape = ShapeOf(runs, HiddenIn(*strokes, box), box);
        letter.Reading = reader.Read(letter.Shape);
        TInkBox grown = box;
        const int limit = int(std::ceil(reach));
        for (const TInkRun& r : runs) {
            int x = r.X0 - 1;
            while (x >= r.X0 - limit && strokes->At(x, r.Y) == TStrokeMask::Stroke)
                --x;
            if (x >= r.X0 - limit)
                grown.Left = std::min(grown.Left, x + 1);
            x = r.X1;
            while (x < r.X1 + limit && strokes->At(x, r.Y) == TStrokeMask::Stroke)
                ++x;
            if (x < r.X1 + limit)
                grown.Right = std::max(grown.Right, x);
        }
        if (grown.Left != box.Left || grown.Right != box.Right) {
            const TGlyphShape shape = ShapeOf(runs, HiddenIn(*strokes, grown), grown);
            const TGlyphReading reading = reader.Read(shape);
            for (size_t c = 0; c < reading.Distances.size(); ++c)
                letter.Reading.Distances[c] = std::min(letter.Reading.Distances[c], reading.Distances[c]);
            if (reading.BestDistance < letter.Reading.BestDistance) {
                letter.Reading.BestDistance = reading.BestDistance;
                letter.Shape = shape;
            }
        }
    }
    letter.Continued = PenContinues(letter.Shape.Box, ink, threshold, strokes);
    return letter;
}

// Lower-case letters of lead names reach about three quarters of a capital.
bool LowerCase(char c) { return c == 'a' || c == 'v'; }

// How well letters read as a lead name, 0 .. 1: each letter near its shape
// and nearer to it than to any other character, the capitals of one height
// (that of the chart's names where known), the lower-case ones lower. A
// letter printed in either case (V, v) has one shape in both, only its
// height tells them: each case it reads as is tried, and the better kept.
double NameScore(std::string_view name, const std::vector<const TLetter*>& letters, double letterHeight,
                 double& capitals)
{
    // The characters each letter is weighed as, at most two.
    std::vector<std::string> choices;
    for (size_t k = 0; k < name.size(); ++k) {
        const TGlyphReading& r = letters[k]->Reading;
        std::string near;
        for (char c : Allowed(name[k]))
            if (r.DistanceTo(c) < FarDistance)
                near += c;
        if (near.empty())
            near = Allowed(name[k]).substr(0, 1);
        choices.push_back(near);
    }
    double bestScore = -1;
    std::vector<size_t> pick(name.size(), 0);
    for (bool more = true; more;) {
        double fit = 0, excess = 0;
        std::vector<double> caps, lows;
        for (size_t k = 0; k < name.size(); ++k) {
            const TGlyphReading& r = letters[k]->Reading;
            const char as = choices[k][pick[k]];
            const float d = r.DistanceTo(as);
            fit += d;
            excess += d - r.BestDistance;
            if ((as == 'I' || as == 'l') && letters[k]->Continued)
                excess += 1;
            (LowerCase(as) ? lows : caps).push_back(letters[k]->Shape.Box.Height());
        }
        fit /= double(name.size());
        double score = std::exp(-fit / 0.6) * std::exp(-excess / 0.3);
        const double tallest = caps.empty() ? *std::max_element(lows.begin(), lows.end()) / 0.75
                                            : *std::max_element(caps.begin(), caps.end());
        auto outside = [](double ratio, double low, double high) {
            return ratio < low ? std::log(low / ratio) : ratio > high ? std::log(ratio / high) : 0.0;
        };
        double miss = 0;
        for (double c : caps)
            miss += outside(c / tallest, 0.85, 1.0);
        for (double l : lows)
            miss += outside(l / tallest, 0.6, 0.88);
        if (letterHeight > 0)
            miss += outside(tallest / letterHeight, 0.8, 1.25);
        score *= std::exp(-miss / 0.1);
        if (score > bestScore) {
            bestScore = score;
            capitals = tallest;
        }
        // The next combination of cases.
        more = false;
        for (size_t k = 0; k < name.size() && !more; ++k) {
            if (++pick[k] < choices[k].size())
                more = true;
            else
                pick[k] = 0;
        }
    }
    return bestScore;
}

} // namespace

std::vector<TWordReading> ReadWords(const TGlyphReader& reader, const std::vector<TTextPiece>& pieces,
                                    double letterHeight, const TPlane& ink, uint8_t threshold)
{
    std::vector<TWordReading> out;
    for (const std::vector<int>& cluster : Clusters(pieces, letterHeight)) {
        const int n = int(cluster.size());
        if (n > MaxPieces)
            continue;
        TInkBox box = pieces[size_t(cluster.front())].Box;
        for (int m : cluster)
            box = Union(box, pieces[size_t(m)].Box);
        const double h = letterHeight > 0 ? letterHeight : box.Height();
        if (box.Width() > 4.5 * h)
            continue;
        // Each run of neighbouring pieces as one letter, once.
        std::map<std::pair<int, int>, TLetter> letters;
        auto letter = [&](int from, int to) -> const TLetter* {
            auto at = letters.find({from, to});
            if (at == letters.end()) {
                TInkBox b = pieces[size_t(cluster[size_t(from)])].Box;
                for (int k = from; k < to; ++k)
                    b = Union(b, pieces[size_t(cluster[size_t(k)])].Box);
                // A letter is no wider than a capital is tall.
                if (b.Width() > 1.3 * h)
                    return nullptr;
                const std::vector<int> members(cluster.begin() + from, cluster.begin() + to);
                at = letters.emplace(std::make_pair(from, to), LetterOf(reader, pieces, members, 0.6 * h, ink, threshold)).first;
            }
            return &at->second;
        };
        TWordReading best;
        double bestScore = 0;
        std::array<double, LeadCount> scores{};
        // Cuts between pieces: every way of making one to three letters.
        for (unsigned cuts = 0; cuts < (1u << (n - 1)); ++cuts) {
            const int parts = 1 + std::popcount(cuts);
            if (parts > 3)
                continue;
            std::vector<const TLetter*> word;
            int from = 0;
            for (int k = 1; k <= n && word.size() < 4; ++k)
                if (k == n || (cuts >> (k - 1) & 1u)) {
                    const TLetter* l = letter(from, k);
                    if (!l)
                        break;
                    word.push_back(l);
                    from = k;
                }
            if (int(word.size()) != parts || from != n)
                continue;
            for (TLead lead : AllLeads) {
                const std::string_view name = LeadName(lead);
                if (name.size() != word.size())
                    continue;
                double capitals = 0;
                const double s = NameScore(name, word, letterHeight, capitals);
                double& slot = scores[size_t(LeadIndex(lead))];
                slot = std::max(slot, s);
                if (s > bestScore) {
                    bestScore = s;
                    best.Label.Lead = lead;
                    best.LetterHeight = capitals;
                }
            }
        }
        if (bestScore <= 0.05)
            continue;
        best.Label.Scores = scores;
        double second = 0;
        for (double s : scores)
            if (s < bestScore)
                second = std::max(second, s);
        best.Label.Confidence = bestScore * (1 - second / bestScore);
        best.Label.Left = box.Left;
        best.Label.Top = box.Top;
        best.Label.Right = box.Right;
        best.Label.Bottom = box.Bottom;
        best.Pieces = cluster;
        out.push_back(std::move(best));
    }
    return out;
}
