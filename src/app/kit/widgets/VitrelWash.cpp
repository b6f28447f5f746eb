/*
 * Fills the widget with a diagonal gradient and tells callers the colour under a point. paintEvent
 * and groundAt build it from the same rect and palette, so the reported colour follows what is
 * painted.
 */
#include "app/kit/widgets/VitrelWash.h"

#include "app/kit/ink/Theme.h"

#include <QEvent>
#include <QPainter>

namespace vitrel::kit {

VitrelWash::VitrelWash(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background first, so paintEvent has to cover the whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QGradientStops VitrelWash::stops(bool dark) {
    const QColor start = Theme::washStartColor().resolve(dark);
    return {{0.0, start},
            {0.5, start},
            {0.72, Theme::washTopColor().resolve(dark)},
            {1.0, Theme::washEndColor().resolve(dark)}};
}

QLinearGradient VitrelWash::gradient(const QRectF& rect, bool dark) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setStops(stops(dark));
    return g;
}

QColor VitrelWash::groundAt(const QPointF& at) const {
    return InkOnFill::colorAt(gradient(QRectF(rect()), Theme::isDark(palette())), at);
}

void VitrelWash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), gradient(QRectF(rect()), Theme::isDark(palette())));
}

void VitrelWash::changeEvent(QEvent* event) {
    // The light or dark stops are picked while painting, so a new palette needs a repaint.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace vitrel::kit
