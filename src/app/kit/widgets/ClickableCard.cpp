#include "app/kit/widgets/ClickableCard.h"

#include "app/kit/ink/Theme.h"

#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace vitrel::kit {

ClickableCard::ClickableCard(int padding, QWidget* parent) : Card(padding, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QColor ClickableCard::groundAt(const QPointF& at) const {
    const QColor card = Card::groundAt(at);
    return underMouse() ? Design::blended(Design::fill(palette()), card) : card;
}

// The press is the card's own: nothing under it starts a drag or takes it.
void ClickableCard::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ClickableCard::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // What the click does may take the card away (a page made anew): nothing
    // of it is touched after.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void ClickableCard::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT clicked();
        return;
    default:
        Card::keyPressEvent(event);
    }
}

void ClickableCard::enterEvent(QEnterEvent* event) {
    update();
    Card::enterEvent(event);
}

void ClickableCard::leaveEvent(QEvent* event) {
    update();
    Card::leaveEvent(event);
}

void ClickableCard::paintEvent(QPaintEvent* event) {
    Card::paintEvent(event);
    if (!underMouse()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, as the kit's other lit rows are: the card's
    // border still shows round it.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius(), radius());
    p.fillPath(shape, Design::fill(palette()));
}

} // namespace vitrel::kit
