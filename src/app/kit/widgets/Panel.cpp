/*
 * Fills a rounded rectangle with one colour or a diagonal gradient, and tells which colour lies at
 * a given point. Painting and lookup build the same gradient from the current size, so both follow
 * a resize.
 */
#include "app/kit/widgets/Panel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vitrel::kit {

Panel::Panel(QColor fill, double radius, QWidget* parent) : Panel(fill, fill, radius, parent) {}

Panel::Panel(QColor top, QColor bottom, double radius, QWidget* parent)
    : QWidget(parent), m_top(std::move(top)), m_bottom(std::move(bottom)), m_radius(radius) {}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    // Equal ends mean a flat fill, which is what the one-colour constructor sets up.
    if (m_top == m_bottom) {
        p.fillPath(path, m_top);
        return;
    }
    p.fillPath(path, gradient());
}

QLinearGradient Panel::gradient() const {
    const QRectF r(rect());
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, m_top);
    g.setColorAt(1, m_bottom);
    return g;
}

QColor Panel::groundAt(const QPointF& at) const {
    return m_top == m_bottom ? m_top : InkOnFill::colorAt(gradient(), at);
}

} // namespace vitrel::kit
