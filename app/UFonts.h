#pragma once
// The font of the two forms, and condensing a font to fit a width.

#include <QFont>

class QString;

// "MS Sans Serif" 8 pt as this system has it: 11 pixels high, digits about
// 5 pixels wide.
QFont FormFont();

// `font`, condensed just as far as `sample` needs to take at most `width`
// pixels; unchanged when it already does.
QFont CondensedToFit(const QFont& font, const QString& sample, qreal width);

// `font`, made smaller as far as one line of it must to take at most
// `height` pixels; unchanged when it already does.
QFont ShrunkToLineHeight(const QFont& font, int height);
