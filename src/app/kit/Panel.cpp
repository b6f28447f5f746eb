/*
 * Paints a widget's whole rectangle as a rounded, antialiased shape, filled with one colour or a
 * diagonal gradient; both constructors end in the two-colour one.
 */
#include "app/kit/Panel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vitrel {

Panel::Panel(QColor fill, double radius, QWidget* parent) : Panel(fill, fill, radius, parent) {}

Panel::Panel(QColor top, QColor bottom, double radius, QWidget* parent)
    : QWidget(parent), m_top(std::move(top)), m_bottom(std::move(bottom)), m_radius(radius) {}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    // Equal colours, which the one-fill constructor always gives, are filled flat and skip the
    // gradient.
    if (m_top == m_bottom) {
        p.fillPath(path, m_top);
        return;
    }
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, m_top);
    gradient.setColorAt(1, m_bottom);
    p.fillPath(path, gradient);
}

} // namespace vitrel
