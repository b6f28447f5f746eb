/*
 * Draws one line of text, shrinking the font when the width is too small. The size hints, the
 * scale and the baseline are all measured from the stored full-size font, and only a copy made in
 * the paint is shrunk, so repeated paints do not shrink the text further.
 */
#include "app/kit/widgets/FitLabel.h"

#include "app/kit/ink/TextInk.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace vitrel::kit {

FitLabel::FitLabel(QString text, const QFont& font, QColor color, double minimumScale, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_font(font), m_color(std::move(color)),
      m_minimumScale(std::clamp(minimumScale, 0.1, 1.0)) {
    setFont(font);
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

double FitLabel::scaleFor(int width) const {
    const double full = QFontMetricsF(m_font).horizontalAdvance(m_text);
    // Text that fits is never enlarged, and an empty text returns here before the division.
    // Otherwise 200 pixels of text in 150 give 0.75, unless the minimum scale is higher.
    if (full <= width || full <= 0) return 1;
    return std::max(m_minimumScale, width / full);
}

int FitLabel::ascent() const {
    return int(std::ceil(QFontMetricsF(m_font).ascent()));
}

QSize FitLabel::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    return {int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height()))};
}

QSize FitLabel::minimumSizeHint() const {
    const QSize full = sizeHint();
    // Only the width shrinks; the height stays that of the full-size font, because the baseline
    // does not move.
    return {int(std::ceil(full.width() * m_minimumScale)), full.height()};
}

void FitLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = m_font;
    const double scale = scaleFor(width());
    if (scale < 1) {
        // A font sized in points reports -1 pixels, so each kind is scaled in its own unit. Pixel
        // sizes are whole and rounded down: 15 at 0.75 becomes 11, not 12, which could overrun the
        // width.
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
        else
            font.setPointSizeF(font.pointSizeF() * scale);
    }
    p.setFont(font);
    // The colour's shade that reads on what lies under the label.
    p.setPen(TextInk::at(this, QRectF(rect()), m_color, font));
    // On the full-size baseline, so a smaller number still sits on its line.
    p.drawText(QPointF(0, ascent()), m_text);
}

} // namespace vitrel::kit
