/*
 * Draws a clickable rounded surface and takes its size from the layout put inside it. setLook
 * stores the colours, border and radius that paintEvent reads, and passes the radius to the focus
 * ring so both follow one shape. The owner adds the content first and then calls finish, which
 * works on the children present at that moment.
 */
#include "app/kit/widgets/Tile.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusRing.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>

namespace vitrel::kit {

Tile::Tile(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFocusRadius(this, m_radius);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_fill = Design::card(palette());
    m_border = Design::line(palette());
}

void Tile::setLook(QColor fill, QColor border, double borderWidth, double radius) {
    m_fill = std::move(fill);
    m_border = std::move(border);
    m_borderWidth = borderWidth;
    m_radius = radius;
    setFocusRadius(this, radius);
    update();
}

QColor Tile::groundAt(const QPointF&) const {
    return m_fill;
}

void Tile::finish() {
    // The search goes through nested children too; a child added later would still take its own
    // mouse events.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize Tile::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize(40, 24);
}

QSize Tile::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(20, 20);
}

bool Tile::hasHeightForWidth() const {
    return layout() && layout()->hasHeightForWidth();
}

int Tile::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

void Tile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect());
    // A height of 40 with a negative radius gives 20, so the ends become half circles.
    const double radius = m_radius < 0 ? outline.height() / 2 : m_radius;
    QPainterPath shape;
    shape.addRoundedRect(outline, radius, radius);
    p.fillPath(shape, m_fill);
    if (isEnabled() && (underMouse() || isDown()))
        p.fillPath(shape, Design::withOpacity(Design::primary(palette()), isDown() ? 0.08 : 0.04));
    if (m_borderWidth > 0) {
        // A stroke is centred on its path, so moving the path in by half the width keeps it inside
        // the widget: a 0.5 border on radius 12 runs at inset 0.25 and radius 11.75.
        const double half = m_borderWidth / 2;
        QPainterPath border;
        border.addRoundedRect(outline.adjusted(half, half, -half, -half), radius - half, radius - half);
        p.strokePath(border, QPen(m_border, m_borderWidth));
    }
}

void Tile::keyPressEvent(QKeyEvent* event) {
    // A row of a list opens with Return as with Space or a click.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Holding the key clicks once; its repeats are still accepted, so they do not travel on to
        // the parent.
        if (!event->isAutoRepeat()) click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace vitrel::kit
