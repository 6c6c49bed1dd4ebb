#include "ULeadLabels.h"

#include "UInkDust.h"

#include "FontText.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace {

struct TDrawnCase {
    const char* Font;
    double Dpi;
    double Degrees;
};

struct TDrawnName {
    TLead Lead;
    std::array<int, 4> Box;
};

// The twelve names and a rhythm strip's as a 3x4 chart prints them, each
// above the baseline of its row's trace (a level line across the sheet),
// capitals 3 mm tall; a tall QRS of the row above reaches down through
// "aVF", its flanks steep and slanted.
std::vector<TDrawnName> DrawChart(TPlane& ink, TFontText& font, double pxPerMm, double degrees)
{
    using enum TLead;
    const TLead rows[4][4] = {{I, aVR, V1, V4}, {II, aVL, V2, V5}, {III, aVF, V3, V6}, {II, II, II, II}};
    std::vector<TDrawnName> names;
    for (int r = 0; r < 4; ++r) {
        const double baseline = (25 + 40 * r) * pxPerMm;
        const int lineY = int(baseline + 4 * pxPerMm);
        for (int y = lineY; y < lineY + std::max(2, int(0.3 * pxPerMm)); ++y)
            for (int x = int(5 * pxPerMm); x < ink.Width - int(5 * pxPerMm); ++x)
                ink.Row(y)[x] = 255;
        for (int c = 0; c < (r < 3 ? 4 : 1); ++c)
            names.push_back({rows[r][c], font.Draw(ink, LeadName(rows[r][c]), (12 + 62.5 * c) * pxPerMm, baseline,
                                                   3 * pxPerMm, degrees)});
    }
    // The QRS: up from the baseline of the row above and down past the
    // name's middle, 1.5 mm wide at its foot.
    const std::array<int, 4> avf = names[9].Box;
    const double peakX = (avf[0] + avf[2]) / 2.0, peakY = (avf[1] + avf[3]) / 2.0;
    const double footY = (25 + 40 * 1 + 4) * pxPerMm;
    const double pen = std::max(2.0, 0.3 * pxPerMm);
    for (const double side : {-1.0, 1.0})
        for (double t = 0; t <= 1; t += 0.2 / (peakY - footY)) {
            const double cx = peakX + side * (1 - t) * 0.75 * pxPerMm, cy = footY + t * (peakY - footY);
            for (int y = int(cy - pen / 2); y <= int(cy + pen / 2); ++y)
                for (int x = int(cx - pen / 2); x <= int(cx + pen / 2); ++x)
                    ink.Row(y)[x] = 255;
        }
    return names;
}

bool Within(const TLabelRead& r, const std::array<int, 4>& box)
{
    const double cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    return cx >= box[0] && cx <= box[2] && cy >= box[1] && cy <= box[3];
}

} // namespace

// Names drawn in the fonts the reader knows, at the resolutions charts are
// scanned at, turned a little as a straightened scan still may be: each is
// read as what it says, and nothing else reads clearly enough to overrule a
// layout.
TEST(DrawnNames, EachNameIsReadInItsPlace)
{
    const std::vector<TDrawnCase> cases = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 200, 0},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 300, 1.5},
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 200, -1.5},
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 300, 0},
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf", 200, 1},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 300, -1},
    };
    for (const TDrawnCase& c : cases) {
        SCOPED_TRACE(std::string(c.Font) + " at " + std::to_string(int(c.Dpi)) + " dpi, " +
                     std::to_string(c.Degrees) + " degrees");
        TFontText font(c.Font);
        if (!font.Loaded())
            GTEST_SKIP() << "font not installed: " << c.Font;
        const double pxPerMm = c.Dpi / 25.4;
        TPlane ink(int(260 * pxPerMm), int(180 * pxPerMm));
        const std::vector<TDrawnName> drawn = DrawChart(ink, font, pxPerMm, c.Degrees);
        const std::vector<TLabelRead> found = FindLeadLabels(ink, pxPerMm);
        std::vector<bool> placed(found.size(), false);
        for (const TDrawnName& name : drawn) {
            bool right = false;
            for (size_t i = 0; i < found.size(); ++i)
                if (Within(found[i], name.Box)) {
                    placed[i] = true;
                    right |= found[i].Lead == name.Lead && found[i].Confidence >= ConfirmingConfidence;
                    EXPECT_TRUE(found[i].Lead == name.Lead || found[i].Confidence < OverrulingConfidence)
                        << LeadName(name.Lead) << " read as " << LeadName(found[i].Lead);
                }
            EXPECT_TRUE(right) << LeadName(name.Lead) << " at " << name.Box[0] << "," << name.Box[1] << " not read";
        }
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_TRUE(placed[i] || found[i].Confidence < OverrulingConfidence)
                << "read " << LeadName(found[i].Lead) << " where no name is, at " << found[i].Left << ","
                << found[i].Top;
    }
}

// Small bold names as a photo of a sheet's piece shows them, capitals 16 px
// tall, a grid line left faintly in the ink just under each digit's top
// stroke, where it nearly closes the 5's upper gap: V is read as the
// capital by its height (its shape is the lower-case v's too), and a gap
// no wider than a stroke is not taken for the 6's counter.
TEST(DrawnNames, SmallBoldChestNamesOverAGridLine)
{
    using enum TLead;
    const char* fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                           "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf"};
    for (const char* path : fonts) {
        SCOPED_TRACE(path);
        TFontText font(path);
        if (!font.Loaded())
            GTEST_SKIP() << "font not installed: " << path;
        constexpr double PxPerMm = 6.4, Cap = 16;
        TPlane ink(400, 120);
        std::vector<TDrawnName> drawn;
        for (const TLead lead : {V4, V5, V6}) {
            const double x = 40 + 110 * double(drawn.size());
            const std::array<int, 4> v = font.Draw(ink, "V", x, 60, Cap, 0);
            const std::array<int, 4> digit = font.Draw(ink, LeadName(lead).substr(1), v[2] + 2, 60, Cap, 0);
            drawn.push_back({lead, {v[0], v[1], digit[2], digit[3]}});
            // The line shows only where the letter's blur darkens it.
            for (const int y : {digit[1] + 4, digit[1] + 5})
                for (int px = digit[0]; px < digit[2]; ++px)
                    ink.Row(y)[px] = std::max<uint8_t>(ink.Row(y)[px], 150);
        }
        const std::vector<TLabelRead> found = FindLeadLabels(ink, PxPerMm);
        for (const TDrawnName& name : drawn) {
            bool read = false;
            for (const TLabelRead& l : found)
                read |= Within(l, name.Box) && l.Lead == name.Lead && l.Confidence >= 0.2;
            EXPECT_TRUE(read) << LeadName(name.Lead);
        }
    }
}

// Names each beside the upright bar that ends the panel before, as a sheet
// printed with salt-and-pepper noise and kept as a JPEG shows them: the
// impulses of paper within the letters and the bar are softened to grey,
// each a pixel alone in its column. Once the dust is taken out of the ink each is read, under each of a few
// scatterings of the noise.
TEST(DrawnNames, NamesBesideABarThroughSoftenedImpulses)
{
    using enum TLead;
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    TFontText font(path);
    if (!font.Loaded())
        GTEST_SKIP() << "font not installed: " << path;
    constexpr double PxPerMm = 200 / 25.4, Cap = 3 * PxPerMm;
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        TPlane ink(700, 160);
        std::vector<TDrawnName> drawn;
        for (const TLead lead : {V1, V3, V5, aVF}) {
            const int bar = 30 + 160 * int(drawn.size());
            for (int y = 20; y < 80; ++y)
                for (int x = bar; x < bar + 9; ++x)
                    ink.Row(y)[x] = 255;
            drawn.push_back({lead, font.Draw(ink, LeadName(lead), bar + 9, 100, Cap, 0)});
        }
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> chance(0, 1);
        std::uniform_int_distribution<int> grey(40, 110);
        for (int y = 0; y < ink.Height; ++y)
            for (int x = 0; x < ink.Width; ++x)
                if (ink.Row(y)[x] == 255 && (y == 0 || ink.Row(y - 1)[x] == 255) && chance(random) < 0.15)
                    ink.Row(y)[x] = uint8_t(grey(random));
        RemoveDust(ink);
        const std::vector<TLabelRead> found = FindLeadLabels(ink, PxPerMm);
        for (const TDrawnName& name : drawn) {
            bool read = false;
            for (const TLabelRead& l : found)
                read |= Within(l, name.Box) && l.Lead == name.Lead && l.Confidence >= ConfirmingConfidence;
            EXPECT_TRUE(read) << LeadName(name.Lead);
        }
    }
}
