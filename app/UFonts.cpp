#include "UFonts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace {

// The forms were laid out for "MS Sans Serif" 8 pt: an em of 11 pixels and
// digits of 5 to 6 pixels, so that a number text of 15 significant digits
// fits a grid column of 120 pixels.
constexpr int FormPixelSize = 11;
constexpr qreal FormDigitWidth = 5.5;

} // namespace

QFont CondensedToFit(const QFont& font, const QString& sample, qreal width)
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(sample);
    if (natural <= width || natural <= 0)
        return font;
    // Qt stretches glyphs itself where the family has no narrower face.
    QFont narrow = font;
    int stretch = int(100 * width / natural);
    for (; stretch > 1; --stretch) {
        narrow.setStretch(stretch);
        if (QFontMetricsF(narrow).horizontalAdvance(sample) <= width)
            break;
    }
    return narrow;
}

QFont ShrunkToLineHeight(const QFont& font, int height)
{
    QFont smaller = font;
    for (int size = font.pixelSize(); size > 1 && QFontMetrics(smaller).height() > height; --size)
        smaller.setPixelSize(size - 1);
    return smaller;
}

QFont FormFont()
{
    // Narrow sans faces come closest: Nimbus Sans Narrow (fonts-urw-base35)
    // has digits of 5 pixels at this size and Cyrillic letters. Whatever
    // font stands in when none of them is installed is condensed to the
    // same digit width.
    QFont font;
    font.setFamilies({"Nimbus Sans Narrow", "Liberation Sans Narrow", "Arial Narrow"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(FormPixelSize);
    return CondensedToFit(font, QStringLiteral("0"), FormDigitWidth);
}
