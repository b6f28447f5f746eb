/*
 * Turns an arc over a full ring: a timer advances the angle and asks for a repaint, and runs only
 * between the show and hide events.
 */
#include "app/kit/widgets/Spinner.h"

#include "app/kit/ink/Theme.h"

#include <QPainter>

namespace vitrel::kit {

Spinner::Spinner(int diameter, QWidget* parent) : QWidget(parent), m_diameter(diameter) {
    setFixedSize(diameter, diameter);
    m_timer.setInterval(60);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps make a turn, about 720 ms; 330 wraps to 0.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

QSize Spinner::sizeHint() const {
    return {m_diameter, m_diameter};
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.5, m_diameter / 8.0);
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    p.setPen(QPen(Design::tertiary(palette()), pen));
    p.drawEllipse(r);
    p.setPen(QPen(Design::secondary(palette()), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree anticlockwise from three o'clock, so angle 0 starts at
    // twelve and 30 at one; the negative span sweeps clockwise.
    p.drawArc(r, (90 - m_angle) * 16, -100 * 16);
}

void Spinner::showEvent(QShowEvent* event) {
    m_timer.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace vitrel::kit
