/*
 * Paints the tray image with the balance inside it. `icon` calls `draw` once for each panel size,
 * so a number is fitted afresh at every size instead of being scaled from one picture. `draw`
 * takes its measures from `size`, builds the shape through `octagon`, and either strokes it when
 * there is no balance or fills it and sets the largest text that fits.
 */
#include "app/shell/TrayIcon.h"

#include "app/kit/ink/Theme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace vitrel::TrayIcon {

namespace {

QPainterPath octagon(const QRectF& box) {
    QPainterPath path;
    const QPointF c = box.center();
    // Dividing by cos(22.5°) turns the half width into the corner radius, so the flat sides touch
    // the box: a box 14 wide gives about 7.58, and the first corner lies exactly 7 right of the
    // centre.
    const double r = box.width() / 2 / std::cos(std::numbers::pi / 8);
    for (int i = 0; i < 8; ++i) {
        // Flat top and bottom edges, like a stop sign.
        const double a = std::numbers::pi / 8 + i * std::numbers::pi / 4;
        const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace

QPixmap draw(std::optional<qint64> balance, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double inset = std::max(1.0, size / 16.0);
    const QRectF box(inset, inset, size - 2 * inset, size - 2 * inset);
    const QPainterPath shape = octagon(box);
    const QColor green = kit::Design::accent(QGuiApplication::palette());
    // A balance of 0 is still data and is drawn as a number; only an absent one gets the outline.
    if (!balance) {
        // No data yet: the outline alone.
        p.setPen(QPen(green, std::max(1.5, size / 10.0)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(octagon(box.adjusted(inset, inset, -inset, -inset)));
        return pm;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPath(shape);

    const QString text = QString::number(*balance);
    QFont font = QGuiApplication::font();
    font.setBold(true);
    // The widest size at which the number fits inside the octagon.
    const double room = box.width() * 0.84;
    // At size 64 the box is 56 high, so the search starts at 34.72, tried as 34 pixels. A number
    // too long for the room keeps the last size tried, 4 pixels.
    double pixels = box.height() * 0.62;
    for (; pixels > 4; pixels -= 0.5) {
        font.setPixelSize(int(pixels));
        if (QFontMetricsF(font).horizontalAdvance(text) <= room) break;
    }
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
    return pm;
}

QIcon icon(std::optional<qint64> balance) {
    QIcon out;
    for (int size : {16, 22, 24, 32, 48, 64})
        out.addPixmap(draw(balance, size));
    return out;
}

} // namespace vitrel::TrayIcon
