#include "ULayout.h"

#include "UErrors.h"
#include "UMedian.h"
#include "UPanelNames.h"
#include "UStrings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// A mark is at a column boundary when within this of where time puts it.
constexpr double BoundaryToleranceMm = 2.5;
// ... and confirms an even split when within this of it.
constexpr double EvenTrustMm = 0.75;
// A row printed for this long (±) is the usual 10 s record.
constexpr double RecordS = 10;
// A 15-lead sheet prints five columns of 2 s each over the 10 s record;
// its fifth column shows leads beyond the twelve (V4R, V8, V9).
constexpr int FifteenColumns = 5;
constexpr double FifteenColumnS = RecordS / FifteenColumns;
constexpr double RecordToleranceS = 0.6;
// A printed name belongs to the panel starting this far before or after it.
constexpr double NameBeforeMm = 6;
constexpr double NameAfterMm = 25;
// ... and to the row whose baseline is nearest, within this share of the pitch.
constexpr double NameRowShare = 0.75;

using TLeadRow = std::vector<TLead>;

// The standard order of each layout's panel rows.
std::vector<TLeadRow> PanelOrder(int columns)
{
    using enum TLead;
    switch (columns) {
    case 4: return {{I, aVR, V1, V4}, {II, aVL, V2, V5}, {III, aVF, V3, V6}};
    case FifteenColumns: return PanelOrder(4); // the fifth column's leads are none of the twelve
    case 2: return {{I, V1}, {II, V2}, {III, V3}, {aVR, V4}, {aVL, V5}, {aVF, V6}};
    case 1: return {{I}, {II}, {III}, {aVR}, {aVL}, {aVF}, {V1}, {V2}, {V3}, {V4}, {V5}, {V6}};
    default: return {};
    }
}

// The leads of the rhythm strips under the panels, top down.
std::vector<TLead> RhythmOrder(int strips)
{
    using enum TLead;
    switch (strips) {
    case 0: return {};
    case 1: return {II};
    case 2: return {V1, II};
    case 3: return {V1, II, V5};
    default: return std::vector<TLead>(size_t(strips), II);
    }
}

// The panel shapes of the standard layouts: their order gives every place
// a lead. Rows found with none of these shapes are a piece of a sheet,
// whose leads no order tells.
bool StandardPanels(const TLayoutShape& shape)
{
    for (const std::string& name : LayoutShapeNames()) {
        TLayoutShape known;
        if (ParseLayoutName(name, known) && known.PanelRows == shape.PanelRows && known.Columns == shape.Columns)
            return true;
    }
    return false;
}

std::string ShapeName(const TLayoutShape& s)
{
    std::string name = std::to_string(s.PanelRows);
    name += 'x';
    name += std::to_string(s.Columns);
    if (s.RhythmRows > 0) {
        name += '+';
        name += std::to_string(s.RhythmRows);
    }
    return name;
}

// A row's trace lost for less than this before the record's end is the
// record faded out, not a shorter row.
constexpr double FadedEndS = 1;
// A row this many pitches below a panel row is the next one; further, one
// between them was lost.
constexpr double NextRowPitches = 1.5;
// Strips under the panels: more rows than this below are not the record's.
constexpr int MaxRhythmRows = 3;
// Rows whose records start within this of each other start together.
constexpr double SameStartMm = 2;

// The record's span on the sheet's common time axis.
struct TFrame {
    double StartX = 0;
    double Length = 0; // px
};

// Ink within this of the picture's edge runs on to it.
constexpr double EdgeMm = 1;

// The start where the pulses say it (a row's pulse is exact, where its
// ink begins is not), the length the rows' ends agree on: the usual 10 s
// when near it, or when the rows run on beyond the picture's edge. Cut off
// at the left (no pulse, the ink running from the edge), the record is the
// usual 10 s up to where the rows end.
TFrame CommonFrame(const std::vector<TLayoutRow>& rows, double pxPerSecond, double edge)
{
    std::vector<double> sure, all, ends;
    int cutLeft = 0, cutRight = 0;
    for (const TLayoutRow& row : rows) {
        (row.StartFromPulse ? sure : all).push_back(row.StartX);
        ends.push_back(row.EndX);
        cutLeft += !row.StartFromPulse && row.StartX <= row.PictureLeft + edge;
        cutRight += row.EndX >= row.PictureRight - edge;
    }
    const auto most = [&](int n) { return 2 * n > int(rows.size()); };
    TFrame frame;
    frame.StartX = MedianOf(sure.empty() ? all : sure);
    const double end = MedianOf(ends), record = RecordS * pxPerSecond;
    frame.Length = std::max(0.0, end - frame.StartX);
    // Cut at the left, the rows' first ink is the picture's edge, not the
    // record's start, however near the usual length the rest comes.
    if (frame.Length < record && sure.empty() && most(cutLeft) && !most(cutRight)) {
        frame.StartX = end - record;
        frame.Length = record;
    } else if (std::abs(frame.Length / pxPerSecond - RecordS) < RecordToleranceS) {
        frame.Length = record;
    } else if (most(cutRight)) {
        frame.Length = std::max(frame.Length, record);
    }
    return frame;
}

// Where the row's record time 0 lies: its own pulse's end when that sets it
// apart from the others, else the common start.
double RowZero(const TLayoutRow& row, const TFrame& frame, double sameStart)
{
    return row.StartFromPulse && std::abs(row.StartX - frame.StartX) > sameStart ? row.StartX : frame.StartX;
}

bool MarkNear(const TLayoutRow& row, double x, double tolerance, double* at = nullptr)
{
    double best = tolerance;
    bool found = false;
    for (const double m : row.Marks)
        if (std::abs(m - x) <= best) {
            best = std::abs(m - x);
            found = true;
            if (at)
                *at = m;
        }
    return found;
}

// Reads rows on the common axis.
struct TAxis {
    TFrame Frame;
    double SameStart = 0;
    double Tolerance = 0;
    double Trust = 0; // marks nearer than this to the even split confirm it
    double Zero(const TLayoutRow& row) const { return RowZero(row, Frame, SameStart); }
    double PxPerSecond = 0;
    // Where time alone puts boundary j of `columns`: the record split
    // evenly; a 15-lead sheet's columns are 2 s each, wherever its rows'
    // traces happen to end (its extra leads' traces are often lost).
    double Even(const TLayoutRow& row, int j, int columns) const
    {
        if (columns == FifteenColumns)
            return Zero(row) + FifteenColumnS * PxPerSecond * j;
        return Zero(row) + Frame.Length * j / columns;
    }
};

// Marks at the boundaries say columns only when there are clearly more of
// them than the row's other marks would put there by chance: a trace
// broken all along (faint print, a grid line's removal) or crossed by grid
// lines left in the ink has marks everywhere, some near a boundary.
constexpr double MarksOverChance = 2;

bool MarksStandOut(const TLayoutRow& row, const TAxis& axis, int columns)
{
    const int boundaries = columns - 1; // of 4 columns: the half among them
    int near = 0;
    for (const double m : row.Marks) {
        bool at = false;
        for (int j = 1; j <= boundaries; ++j)
            at = at || std::abs(m - axis.Even(row, j, columns)) <= axis.Tolerance;
        near += at;
    }
    const double share = std::min(0.5, boundaries * 2 * axis.Tolerance / std::max(1.0, axis.Frame.Length));
    const double chance = double(int(row.Marks.size()) - near) * share / (1 - share);
    return near > MarksOverChance * chance;
}

int BoundariesMarked(const TLayoutRow& row, const TAxis& axis, int columns)
{
    int marked = 0;
    for (int j = 1; j < columns; ++j)
        marked += MarkNear(row, axis.Even(row, j, columns), axis.Tolerance);
    return marked;
}

// A row shows five columns only on clear evidence, as 15-lead sheets are
// rare beside 3x4 ones: most of its 2-s boundaries marked, standing out
// from its other marks, and more of them than of the quarter boundaries.
// Five columns' boundaries lie 0.5 s or more from a quarter's, so a 3x4's
// own marks do not count for them.
bool FiveColumnsMarked(const TLayoutRow& row, const TAxis& axis)
{
    const int five = BoundariesMarked(row, axis, FifteenColumns);
    return 2 * five > FifteenColumns - 1 && five > BoundariesMarked(row, axis, 4)
           && MarksStandOut(row, axis, FifteenColumns);
}

// How many columns a row's marks say it has: 5 on a 15-lead sheet's
// boundaries, 4 when a quarter boundary is marked, 2 when only the half
// is, else 1.
int MarkedColumns(const TLayoutRow& row, const TAxis& axis)
{
    if (FiveColumnsMarked(row, axis))
        return FifteenColumns;
    if (!MarksStandOut(row, axis, 4))
        return 1;
    const bool quarter = MarkNear(row, axis.Even(row, 1, 4), axis.Tolerance)
                         || MarkNear(row, axis.Even(row, 3, 4), axis.Tolerance);
    if (quarter)
        return 4;
    return MarkNear(row, axis.Even(row, 1, 2), axis.Tolerance) ? 2 : 1;
}

// Six full-length rows without strips.
constexpr int SixRowPage = 6;

// What the names read say of the shape.
struct TNameHints {
    bool FiveColumns = false;  // names stand at a 15-lead sheet's column starts
    bool Inside = false;       // names well inside the rows: panels begin there
    bool SixRowStarts = false; // the rows' first names are a six-row page's
    bool StripStarts = false;  // ... are those of three panel rows and three strips
};

// The panel rows and columns the rows show (RowRoles counts the strips):
// rows with column marks are panel rows, however many of them were found.
TLayoutShape ShapeOf(const std::vector<TLayoutRow>& rows, const TAxis& axis, const TNameHints& names)
{
    const int n = int(rows.size());
    std::array<int, FifteenColumns + 1> kinds{};
    for (const TLayoutRow& row : rows)
        ++kinds[size_t(MarkedColumns(row, axis))];
    // On a page of six rows one marked row is a stray mark (a 3x4 with
    // three strips would show its marks on more of its panel rows), unless
    // names printed inside the rows say that panels begin there; the names
    // at the rows' starts outweigh quarter marks, which a grid line may
    // fake. A 6x2's rows start with the same names as the six-row page:
    // its halves' marks tell it.
    if (n == SixRowPage && kinds[2] <= 1
        && (names.SixRowStarts || (kinds[4] + kinds[2] <= 1 && !names.Inside && !names.StripStarts)))
        return {SixRowPage, 1, 0};
    // Three rows of five columns: at least two of them marked so, and more
    // than are marked as a 3x4's.
    if (n >= 3 && kinds[FifteenColumns] >= 2 && kinds[FifteenColumns] > kinds[4])
        return {3, FifteenColumns, 0};
    // Names at the 2-s starts where no row's marks say four columns.
    if (n >= 3 && names.FiveColumns && kinds[4] == 0)
        return {3, FifteenColumns, 0};
    kinds[4] += kinds[FifteenColumns];
    // A stray mark on one of many long rows does not make panels.
    if (kinds[4] >= 2 || (kinds[4] == 1 && n <= 6))
        return {3, 4, 0};
    if (kinds[2] >= 2 || (kinds[2] == 1 && n <= 8))
        return {6, 2, 0};
    // No marks: the count of rows tells; a row or two alone are long leads.
    // Six rows are a page of six full-length leads, unless names inside
    // them say panels (a 3x4 with three strips whose marks were missed).
    if (n >= 12)
        return {12, 1, 0};
    if (n >= 7)
        return {6, 2, 0};
    if (n == SixRowPage && !names.Inside && !names.StripStarts)
        return {SixRowPage, 1, 0};
    if (n >= 3)
        return {3, 4, 0};
    return {n, 1, 0};
}

// What a row of the sheet is in the layout: a panel row (its place in the
// layout's order of rows), a rhythm strip (its place among the strips) or
// neither.
struct TRowRole {
    int Panel = -1;
    int Rhythm = -1;
};

// The smallest distance between neighbouring rows: the panel rows' pitch.
double RowPitch(const std::vector<TLayoutRow>& rows)
{
    double pitch = std::numeric_limits<double>::infinity();
    for (size_t k = 1; k < rows.size(); ++k)
        pitch = std::min(pitch, rows[k].Y - rows[k - 1].Y);
    return pitch;
}

// The panel rows run from the first row marked for the shape's columns to
// the last, and on over neighbours one pitch away while the shape wants
// more (a row whose marks were missed); a gap of two pitches is a row lost,
// whose place the rows after it keep. The strips lie below. Without marks,
// the top rows are the panels and the next the strips. `shape.RhythmRows`
// becomes what the sheet shows when the layout was found, not forced.
std::vector<TRowRole> RowRoles(const std::vector<TLayoutRow>& rows, TLayoutShape& shape, const TAxis& axis,
                               bool forced)
{
    const int n = int(rows.size());
    std::vector<TRowRole> roles(rows.size());
    int top = -1, bottom = -1;
    if (shape.Columns > 1)
        for (int k = 0; k < n; ++k)
            if (MarkedColumns(rows[size_t(k)], axis) == shape.Columns) {
                top = top < 0 ? k : top;
                bottom = k;
            }
    const double pitch = RowPitch(rows);
    if (top >= 0) {
        const auto near = [&](int a, int b) { return rows[size_t(b)].Y - rows[size_t(a)].Y <= NextRowPitches * pitch; };
        // The places the span covers, a lost row's among them.
        const auto places = [&] { return 1 + std::lround((rows[size_t(bottom)].Y - rows[size_t(top)].Y) / pitch); };
        while (places() < shape.PanelRows && top > 0 && near(top - 1, top))
            --top;
        while (places() < shape.PanelRows && bottom + 1 < n && near(bottom, bottom + 1))
            ++bottom;
        // More marked rows than the shape holds: a strip with a break where
        // a column boundary would be. The top ones are the panels.
        int place = 0, last = top;
        for (int k = top; k <= bottom; ++k) {
            if (k > top)
                place += std::max(1, int(std::lround((rows[size_t(k)].Y - rows[size_t(k) - 1].Y) / pitch)));
            if (place >= shape.PanelRows)
                break;
            roles[size_t(k)].Panel = place;
            last = k;
        }
        bottom = last;
    } else {
        top = 0;
        bottom = std::min(shape.PanelRows, n) - 1;
        for (int k = top; k <= bottom; ++k)
            roles[size_t(k)].Panel = k;
    }
    if (!forced)
        shape.RhythmRows = std::min(MaxRhythmRows, n - 1 - bottom);
    for (int k = bottom + 1, strip = 0; k < n && strip < shape.RhythmRows; ++k, ++strip)
        roles[size_t(k)].Rhythm = strip;
    return roles;
}

// Each inner column boundary as an offset from where time alone puts it:
// what the panel rows' marks agree on, so that a row whose mark was not
// found changes panels where the others do. Marks this close to the even
// split confirm it: a bar's centre is skewed by its drawn width and by a
// QRS stroke beside it, the split by time is not. A scale a little off
// moves the boundaries by more the further along the row they lie: each is
// looked for where the boundaries found before it say.
std::vector<double> BoundaryOffsets(const std::vector<TLayoutRow>& rows, const std::vector<TRowRole>& roles,
                                    int columns, const TAxis& axis)
{
    std::vector<double> offsets;
    double drift = 0; // of the boundaries found, per boundary along the row
    for (int j = 1; j < columns; ++j) {
        std::vector<double> seen;
        for (size_t k = 0; k < rows.size(); ++k) {
            double at = 0;
            const double even = axis.Even(rows[k], j, columns);
            if (roles[k].Panel >= 0 && MarkNear(rows[k], even + drift * j, axis.Tolerance, &at))
                seen.push_back(at - even);
        }
        const double offset = MedianOf(seen), kept = std::abs(offset) < axis.Trust ? 0 : offset;
        if (!seen.empty())
            drift = kept / j;
        offsets.push_back(kept);
    }
    return offsets;
}

// The row a printed name belongs to: the nearest baseline, if near enough.
int RowOfName(const std::vector<TLayoutRow>& rows, const TLabelRead& name)
{
    const double cy = 0.5 * (name.Top + name.Bottom);
    int best = -1;
    double bestD = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < rows.size(); ++k) {
        const double d = std::abs(cy - rows[k].Y);
        if (d < bestD)
            bestD = d, best = int(k);
    }
    if (best < 0)
        return -1;
    double pitch = std::numeric_limits<double>::infinity();
    if (best > 0)
        pitch = std::min(pitch, rows[size_t(best)].Y - rows[size_t(best) - 1].Y);
    if (best + 1 < int(rows.size()))
        pitch = std::min(pitch, rows[size_t(best) + 1].Y - rows[size_t(best)].Y);
    return bestD <= NameRowShare * pitch ? best : -1;
}

// A name read clearly well inside a row, beyond where its first panel's
// name stands and short of its end: a panel begins there. "I" is left out,
// as any stray upright stroke reads as it.
bool NamesInsideRows(const std::vector<TLayoutRow>& rows, const std::vector<TLabelRead>& labels, const TAxis& axis,
                     double pxPerMmX)
{
    for (const TLabelRead& l : labels) {
        if (l.Lead == TLead::I || l.Confidence < OverrulingConfidence)
            continue;
        const int k = RowOfName(rows, l);
        if (k < 0)
            continue;
        const TLayoutRow& row = rows[size_t(k)];
        const double from = axis.Zero(row) + NameAfterMm * pxPerMmX, to = row.EndX - NameAfterMm * pxPerMmX;
        if (l.Left > from && l.Left < to)
            return true;
    }
    return false;
}

// The name read at each row's start, where its first panel's name stands
// (-1: none read clearly enough).
std::vector<int> StartNames(const std::vector<TLayoutRow>& rows, const std::vector<TLabelRead>& labels,
                            const TAxis& axis, double pxPerMmX)
{
    std::vector<int> found(rows.size(), -1);
    std::vector<double> nearest(rows.size(), std::numeric_limits<double>::infinity());
    for (const TLabelRead& l : labels) {
        const int k = RowOfName(rows, l);
        if (k < 0 || l.Confidence < ConfirmingConfidence)
            continue;
        const double d = l.Left - axis.Zero(rows[size_t(k)]);
        if (d < -NameBeforeMm * pxPerMmX || d > NameAfterMm * pxPerMmX || std::abs(d) >= nearest[size_t(k)])
            continue;
        nearest[size_t(k)] = std::abs(d);
        found[size_t(k)] = LeadIndex(l.Lead);
    }
    return found;
}

// Where a name stands about the boundary its panel begins at.
constexpr double StartNameBeforeMm = 1;
constexpr double StartNameAfterMm = 5;
// A name's ink: a word or letters as wide as at least this share of their
// height (a QRS stroke read as "I" is a thin upright), clear of the row's
// baseline, which a QRS crosses.
constexpr double NameWidthShare = 0.4;

// How many of a row's `columns` boundaries have a name-sized group of
// glyphs starting at them, whatever it was read as.
int NamedBoundaries(const std::vector<TLayoutRow>& rows, size_t k, const std::vector<TLabelRead>& labels,
                    const TAxis& axis, int columns, double pxPerMmX)
{
    const TLayoutRow& row = rows[k];
    int named = 0;
    for (int j = 1; j < columns; ++j) {
        const double b = axis.Even(row, j, columns);
        bool found = false;
        for (const TLabelRead& l : labels) {
            const double w = l.Right - l.Left, h = l.Bottom - l.Top;
            if (w < NameWidthShare * h || (l.Top <= row.Y && l.Bottom > row.Y) || RowOfName(rows, l) != int(k))
                continue;
            found = found || (l.Left >= b - StartNameBeforeMm * pxPerMmX && l.Left <= b + StartNameAfterMm * pxPerMmX);
        }
        named += found;
    }
    return named;
}

// Where the marks between columns are lost, the names' places tell a
// 15-lead sheet: on at least two rows, most of their 2-s boundaries with a
// name at them and more than of a 3x4's quarter boundaries (whose names
// stand 12 mm or more from those).
bool FiveColumnsNamed(const std::vector<TLayoutRow>& rows, const std::vector<TLabelRead>& labels, const TAxis& axis,
                      double pxPerMmX)
{
    int named = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int five = NamedBoundaries(rows, k, labels, axis, FifteenColumns, pxPerMmX);
        named += 2 * five >= FifteenColumns - 1 && five > NamedBoundaries(rows, k, labels, axis, 4, pxPerMmX);
    }
    return named >= 2;
}

TNameHints NameHints(const std::vector<TLayoutRow>& rows, const std::vector<TLabelRead>& labels, const TAxis& axis,
                     double pxPerMmX)
{
    TNameHints hints;
    hints.Inside = NamesInsideRows(rows, labels, axis, pxPerMmX);
    hints.FiveColumns = rows.size() >= 3 && FiveColumnsNamed(rows, labels, axis, pxPerMmX);
    if (rows.size() != size_t(SixRowPage))
        return hints;
    // Six rows: the limb or chest page, or three panel rows and three strips.
    using enum TLead;
    const std::array<TLead, SixRowPage> panelsAndStrips = {I, II, III, V1, II, V5};
    const std::vector<int> names = StartNames(rows, labels, axis, pxPerMmX);
    int limb = 0, chest = 0, strips = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        limb += names[k] == int(k);
        chest += names[k] == int(k) + SixRowPage;
        strips += names[k] == LeadIndex(panelsAndStrips[k]);
    }
    hints.SixRowStarts = std::max(limb, chest) > strips;
    hints.StripStarts = strips > std::max(limb, chest);
    return hints;
}

// Six full-length rows are one of two pages of a print: the limb leads,
// or the chest leads in the same order. The chest page when more of the
// names read there say so than say the limb page: then the unread rows
// take the chest leads too.
void TakeChestPage(std::vector<TPanelName>& names)
{
    const auto chest = [](TLead limb) { return AllLeads[size_t(LeadIndex(limb) + SixRowPage)]; };
    int limbVotes = 0, chestVotes = 0;
    for (const TPanelName& n : names) {
        if (n.Rhythm || !n.Read || n.Confidence < ConfirmingConfidence || LeadIndex(n.Standard) >= SixRowPage)
            continue;
        limbVotes += n.Lead == n.Standard;
        chestVotes += n.Lead == chest(n.Standard);
    }
    if (chestVotes <= limbVotes)
        return;
    for (TPanelName& n : names)
        if (!n.Rhythm && LeadIndex(n.Standard) < SixRowPage)
            n.Standard = chest(n.Standard);
}

// Printed names decide the leads where they were read clearly enough and
// agree with each other (PanelLeads): each name goes to the panel of its
// row that starts nearest before it.
// The name each panel shows: the one read nearest its start, if any (-1).
std::vector<int> PanelNameReads(const TLayout& layout, const std::vector<TLayoutRow>& rows,
                                const std::vector<TLabelRead>& labels, double pxPerMmX)
{
    std::vector<bool> used(labels.size(), false);
    std::vector<int> out;
    for (const TLayoutPanel& panel : layout.Panels) {
        int best = -1;
        double bestD = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < labels.size(); ++i) {
            if (used[i] || labels[i].Confidence < ConfirmingConfidence || RowOfName(rows, labels[i]) != panel.Row)
                continue;
            const double d = labels[i].Left - panel.Left;
            if (d < -NameBeforeMm * pxPerMmX || d > NameAfterMm * pxPerMmX || d >= panel.Right - panel.Left)
                continue;
            if (std::abs(d) < bestD)
                bestD = std::abs(d), best = int(i);
        }
        if (best >= 0)
            used[size_t(best)] = true;
        out.push_back(best);
    }
    return out;
}

// A sheet showing fewer panel rows than its layout holds (a piece of it):
// the found rows are taken as the top ones, unless the names read there
// agree better with their standing lower in the order. The rows' places
// move down by what agrees best.
void PlaceRowsByNames(std::vector<TRowRole>& roles, const TLayoutShape& shape, const TLayout& layout,
                      const std::vector<int>& reads, const std::vector<TLabelRead>& labels,
                      const std::vector<TLeadRow>& order)
{
    int lowest = -1;
    for (const TRowRole& r : roles)
        lowest = std::max(lowest, r.Panel);
    if (lowest < 0 || order.empty() || lowest + 1 >= shape.PanelRows)
        return;
    int bestShift = 0, bestAgree = -1;
    for (int shift = 0; lowest + shift < shape.PanelRows; ++shift) {
        int agree = 0;
        for (size_t i = 0; i < layout.Panels.size(); ++i) {
            const TLayoutPanel& p = layout.Panels[i];
            const int place = roles[size_t(p.Row)].Panel;
            if (p.Rhythm || place < 0 || reads[i] < 0)
                continue;
            const TLeadRow& leads = order[size_t(place + shift) % order.size()];
            agree += size_t(p.Column) < leads.size() && leads[size_t(p.Column)] == labels[size_t(reads[i])].Lead;
        }
        if (agree > bestAgree)
            bestAgree = agree, bestShift = shift;
    }
    for (TRowRole& r : roles)
        if (r.Panel >= 0)
            r.Panel += bestShift;
}

void ApplyNames(TLayout& layout, const std::vector<bool>& placed, const std::vector<TLayoutRow>& rows,
                const std::vector<TLabelRead>& labels, double pxPerMmX)
{
    const std::vector<int> reads = PanelNameReads(layout, rows, labels, pxPerMmX);
    std::vector<TPanelName> names;
    for (const TLayoutPanel& panel : layout.Panels) {
        const int best = reads[names.size()];
        TPanelName name;
        name.Standard = panel.Lead;
        name.Rhythm = panel.Rhythm;
        name.Placed = placed[names.size()];
        if (best >= 0) {
            name.Read = true;
            name.Lead = labels[size_t(best)].Lead;
            name.Confidence = labels[size_t(best)].Confidence;
        }
        names.push_back(name);
    }
    if (layout.PanelRows == SixRowPage && layout.Columns == 1)
        TakeChestPage(names);
    const std::vector<TPanelLead> leads = PanelLeads(names);
    for (size_t i = 0; i < layout.Panels.size(); ++i) {
        layout.Panels[i].Lead = leads[i].Lead;
        layout.Panels[i].NameRead = leads[i].NameRead;
        layout.Panels[i].Unnamed = leads[i].Unnamed;
    }
}

// Rows that fit no standard layout have no columns by time: a name read
// well inside a row begins a panel there (a name stands at its panel's
// start). The cuts, in order, with the given ones.
std::vector<double> WithNamedStarts(std::vector<double> cuts, const TLayoutRow& row, int k,
                                    const std::vector<TLayoutRow>& rows, const std::vector<TLabelRead>& labels,
                                    double from, double to, double pxPerMmX)
{
    const double inside = NameAfterMm * pxPerMmX;
    for (const TLabelRead& l : labels) {
        // Any stray upright stroke reads as "I".
        if (l.Lead == TLead::I || l.Confidence < ConfirmingConfidence || RowOfName(rows, l) != k)
            continue;
        if (l.Left < from + inside || l.Left > std::min(to, row.EndX) - inside)
            continue;
        bool near = false;
        for (const double c : cuts)
            near = near || std::abs(c - l.Left) < inside;
        if (!near)
            cuts.push_back(l.Left);
    }
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

} // namespace

const std::vector<std::string>& LayoutShapeNames()
{
    static const std::vector<std::string> names = {"3x4", "3x4+1", "3x4+2", "3x4+3", "3x5", "6x2",
                                                   "6x2+1", "6x1", "12x1", "12x1+1"};
    return names;
}

bool ParseLayoutName(const std::string& name, TLayoutShape& shape)
{
    for (const std::string& known : LayoutShapeNames())
        if (known == name) {
            const size_t x = name.find('x'), plus = name.find('+');
            shape.PanelRows = std::stoi(name.substr(0, x));
            shape.Columns = std::stoi(name.substr(x + 1, plus == std::string::npos ? std::string::npos : plus - x - 1));
            shape.RhythmRows = plus == std::string::npos ? 0 : std::stoi(name.substr(plus + 1));
            return true;
        }
    return false;
}

TLayout FindLayout(const std::vector<TLayoutRow>& rows, const std::vector<TLabelRead>& labels,
                   const std::string& forced, double pxPerMmX, double pxPerSecond)
{
    if (rows.empty())
        RaiseError(FormatText(Msg::NoLayoutFound, {Msg::NoTraceRows}));
    TAxis axis;
    axis.Frame = CommonFrame(rows, pxPerSecond, EdgeMm * pxPerMmX);
    axis.SameStart = SameStartMm * pxPerMmX;
    axis.Tolerance = BoundaryToleranceMm * pxPerMmX;
    axis.Trust = EvenTrustMm * pxPerMmX;
    axis.PxPerSecond = pxPerSecond;
    TLayoutShape shape;
    if (!forced.empty()) {
        if (!ParseLayoutName(forced, shape)) {
            std::string known;
            for (const std::string& n : LayoutShapeNames())
                known += (known.empty() ? "" : ", ") + n;
            RaiseError(FormatText(Msg::UnknownLayout, {forced, known}));
        }
        const int needed = shape.PanelRows + shape.RhythmRows;
        if (int(rows.size()) < needed)
            RaiseError(FormatText(Msg::NoLayoutFound, {FormatText(Msg::LayoutNeedsRows,
                                                                  {forced, std::to_string(needed), std::to_string(rows.size())})}));
    } else {
        shape = ShapeOf(rows, axis, NameHints(rows, labels, axis, pxPerMmX));
    }

    // Five columns of 2 s make the usual record, however far the traces run.
    if (shape.Columns == FifteenColumns)
        axis.Frame.Length = RecordS * pxPerSecond;
    std::vector<TRowRole> roles = RowRoles(rows, shape, axis, !forced.empty());
    TLayout layout;
    layout.Name = ShapeName(shape);
    layout.PanelRows = shape.PanelRows;
    layout.Columns = shape.Columns;
    layout.RhythmRows = shape.RhythmRows;
    // Forced, the layout's order names the rows whatever they show.
    const bool ordered = !forced.empty() || StandardPanels(shape);
    const std::vector<TLeadRow> order = PanelOrder(shape.Columns);
    std::vector<bool> placed;
    const std::vector<TLead> rhythm = RhythmOrder(shape.RhythmRows);
    const std::vector<double> offsets = BoundaryOffsets(rows, roles, shape.Columns, axis);
    for (size_t k = 0; k < rows.size(); ++k) {
        const TLayoutRow& row = rows[k];
        const double zero = axis.Zero(row);
        // The record ends for every row where it ends for most: ink beyond
        // is the sheet's edge, a neighbour's trace or print, and a row whose
        // trace fades out a little before it still shows the record there.
        const double recordEnd = zero + axis.Frame.Length;
        double end = std::min(row.EndX, recordEnd + axis.SameStart);
        if (end < recordEnd && recordEnd - end < FadedEndS * pxPerSecond)
            end = recordEnd;
        // Nothing of the record shows beyond the picture.
        const double shownFrom = std::max(zero, row.PictureLeft), seen = row.PictureRight;
        end = std::min(end, seen);
        if (roles[k].Panel >= 0) {
            const TLeadRow leads = order.empty() ? TLeadRow{} : order[size_t(roles[k].Panel) % order.size()];
            std::vector<double> bounds;
            for (int j = 1; j < shape.Columns; ++j)
                bounds.push_back(axis.Even(row, j, shape.Columns) + offsets[size_t(j) - 1]);
            if (!ordered)
                bounds = WithNamedStarts(bounds, row, int(k), rows, labels, zero, end, pxPerMmX);
            double left = zero;
            for (size_t j = 0; j <= bounds.size(); ++j) {
                const bool last = j == bounds.size();
                const double right = last ? end : std::min(seen, bounds[j]);
                if (left >= seen)
                    break; // the columns beyond the picture
                const double shownLeft = std::max(left, shownFrom);
                left = std::max(left, right);
                if (right <= row.PictureLeft)
                    continue; // a column before the picture
                TLayoutPanel panel;
                panel.Row = int(k);
                panel.Column = int(j);
                panel.Left = shownLeft;
                panel.Right = std::max(shownLeft, right);
                panel.ZeroX = zero;
                panel.MeetsRight = !last && right < seen;
                if (j < leads.size())
                    panel.Lead = leads[j];
                placed.push_back(ordered && j < leads.size());
                layout.Panels.push_back(panel);
            }
        } else if (roles[k].Rhythm >= 0) {
            TLayoutPanel panel;
            panel.Row = int(k);
            panel.Left = shownFrom;
            panel.Right = std::max(shownFrom, end);
            panel.ZeroX = zero;
            panel.Lead = rhythm[size_t(roles[k].Rhythm)];
            panel.Rhythm = true;
            placed.push_back(true);
            layout.Panels.push_back(panel);
        }
    }
    if (ordered && forced.empty() && !order.empty()) {
        PlaceRowsByNames(roles, shape, layout, PanelNameReads(layout, rows, labels, pxPerMmX), labels, order);
        for (TLayoutPanel& p : layout.Panels) {
            const int place = roles[size_t(p.Row)].Panel;
            const TLeadRow& leads = order[size_t(std::max(0, place)) % order.size()];
            if (!p.Rhythm && place >= 0 && size_t(p.Column) < leads.size())
                p.Lead = leads[size_t(p.Column)];
        }
    }
    ApplyNames(layout, placed, rows, labels, pxPerMmX);
    return layout;
}
