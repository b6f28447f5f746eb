/*
 * `place` fits a word to the widget's pixels and `paint` draws the stored result; `ink` stays
 * invalid until the caller sets it.
 */
#include "app/kit/ink/CrispWord.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace vitrel::kit {

CrispWord CrispWord::place(const QString& text, const QFont& font, const QRectF& box, Qt::Alignment align,
                           const QTransform& toWidget) {
    // The determinant scales areas, so its root scales lengths: doubling both axes gives 4, hence
    // 2.
    const double scale = std::sqrt(std::abs(toWidget.determinant()));
    CrispWord word;
    word.text = text;
    word.font = font;
    // `pixelSize` is -1 for a font set in points; at 96 dpi, 12 pt becomes 16 px.
    const double designed = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    word.font.setPixelSize(std::max(1, int(std::lround(designed * scale))));
    if (font.letterSpacingType() == QFont::AbsoluteSpacing)
        word.font.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * scale);
    const QFontMetricsF fm(word.font);
    const QRectF shown = toWidget.mapRect(box);
    const double width = fm.horizontalAdvance(text);
    const double left = align.testFlag(Qt::AlignLeft) ? shown.left() : shown.center().x() - width / 2;
    const double top = shown.center().y() - fm.height() / 2;
    // Rounds the baseline rather than the top, since the ascent may be fractional.
    word.origin = QPointF(std::round(left), std::round(top + fm.ascent()));
    word.box = QRectF(word.origin.x(), word.origin.y() - fm.ascent(), width, fm.height());
    return word;
}

void CrispWord::paint(QPainter& painter) const {
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(origin, text);
}

} // namespace vitrel::kit
