#pragma once

#include <QFont>

// The text styles of the pages, as pixel sizes and weights on the
// application's font. Qt 6.4 has no font-feature switch for tabular digits;
// the bundled DejaVu fonts already draw digits of equal width.
namespace vitrel::kit {

enum class TextStyle { Body, Callout, Subheadline, Caption, Caption2, Headline, Title3, Title2 };

QFont textFont(TextStyle style);
QFont textFont(TextStyle style, QFont::Weight weight);
// The body font at a display size of its own (the big figures).
QFont displayFont(int pixels, QFont::Weight weight);
// `font` for a drawing painted at `scale`: where the drawing is scaled down,
// grown just enough that it lands on the screen no smaller than the smallest
// text style (a caption), so a word of a small dial or map still reads.
QFont legibleAt(QFont font, double scale);

} // namespace vitrel::kit
