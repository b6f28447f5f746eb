/*
 * Paints a rounded, bordered panel and gives it a vertical layout for its content. The corner
 * radius is used by the painting and by the focus ring, so setRadius() updates both. Fill and
 * border colours come from the palette at each paint, which is why a palette change asks for a
 * repaint.
 */
#include "app/kit/widgets/Card.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vitrel::kit {

Card::Card(int padding, QWidget* parent)
    : QFrame(parent), m_padding(padding), m_layout(new QVBoxLayout(this)) {
    // The border is painted by hand below, so the frame's own is turned off.
    setFrameShape(QFrame::NoFrame);
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The ring needs the default radius too, as setRadius() may never be called.
    kit::setFocusRadius(this, m_radius);
}

Card* Card::stack(const QString& name, int spacing, QWidget* parent) {
    auto* c = new Card(16, parent);
    c->setObjectName(name);
    c->content()->setSpacing(spacing);
    return c;
}

void Card::setRadius(double radius) {
    m_radius = radius;
    kit::setFocusRadius(this, radius);
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(outline, m_radius, m_radius);
    p.fillPath(shape, Design::card(palette()));
    // Inset by half the line width, so the stroke lies wholly inside the outline.
    const double half = kBorderWidth / 2;
    QPainterPath border;
    // The radius shrinks with the inset, 12 to 11.75 by default, so the border's corners run
    // parallel to those of the fill.
    border.addRoundedRect(outline.adjusted(half, half, -half, -half), m_radius - half, m_radius - half);
    QPen pen(Design::withOpacity(Design::line(palette()), 0.7), kBorderWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.strokePath(border, pen);
}

QColor Card::groundAt(const QPointF&) const {
    return Design::card(palette());
}

void Card::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) update();
    QFrame::changeEvent(event);
}

} // namespace vitrel::kit
