/*
 * Draws a short text centred on a filled capsule and sizes the label to fit it. The size policy is
 * fixed, so a layout keeps to sizeHint(), which measures with the same font that painting uses.
 */
#include "app/kit/widgets/CapsuleLabel.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vitrel::kit {

CapsuleLabel::CapsuleLabel(const QString& text, const QFont& font, Look look, QWidget* parent)
    : QLabel(text, parent), m_look(std::move(look)) {
    // Painting draws text() as it stands, so markup is never interpreted.
    setTextFormat(Qt::PlainText);
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize CapsuleLabel::sizeHint() const {
    const QFontMetricsF fm(font());
    // Rounded up before the padding is added, so the text is not cut: an advance of 30.2 with a
    // padding of 6 gives 31 + 12 = 43.
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 * m_look.horizontal,
            int(std::ceil(fm.height())) + 2 * m_look.vertical};
}

QSize CapsuleLabel::minimumSizeHint() const {
    return sizeHint();
}

void CapsuleLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, m_look.fill);
    const QColor ink = InkOnFill::mark(this, m_look.text, m_look.fill, Design::card(palette()));
    if (m_look.border.isValid()) {
        QPainterPath edge;
        // Half the pen's width in, with the radius taken from the smaller box so that the ends
        // stay round.
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        edge.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        p.strokePath(edge, QPen(m_look.border, 1));
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(box, Qt::AlignCenter, text());
}

} // namespace vitrel::kit
