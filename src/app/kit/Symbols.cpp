#include "app/kit/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace vitrel {

namespace {

// Symbol name -> freedesktop icon name.
const QHash<QString, QString>& themeNames() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-import")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("view-fullscreen")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system")},
        {QStringLiteral("key"), QStringLiteral("dialog-password")},
    };
    return names;
}

void arrow(QPainterPath& path, QPointF tip, QPointF tail, double head) {
    path.moveTo(tail);
    path.lineTo(tip);
    const QPointF d = (tail - tip) / std::hypot(tail.x() - tip.x(), tail.y() - tip.y());
    const QPointF n(-d.y(), d.x());
    path.moveTo(tip + d * head + n * head);
    path.lineTo(tip);
    path.lineTo(tip + d * head - n * head);
}

QIcon drawn(const QString& name) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(128, 128, 128), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    if (name == QLatin1String("arrow.up.left.and.arrow.down.right")) {
        arrow(path, {6, 6}, {14, 14}, 5);
        arrow(path, {26, 26}, {18, 18}, 5);
    } else if (name == QLatin1String("square.and.arrow.down")) {
        path.moveTo(10, 12);
        path.lineTo(6, 12);
        path.lineTo(6, 28);
        path.lineTo(26, 28);
        path.lineTo(26, 12);
        path.lineTo(22, 12);
        arrow(path, {16, 21}, {16, 3}, 5);
    } else if (name == QLatin1String("gearshape")) {
        path.addEllipse(QRectF(11, 11, 10, 10));
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265358979 / 4;
            path.moveTo(16 + 7 * std::cos(a), 16 + 7 * std::sin(a));
            path.lineTo(16 + 12 * std::cos(a), 16 + 12 * std::sin(a));
        }
    } else if (name == QLatin1String("key")) {
        path.addEllipse(QRectF(4, 10, 12, 12));
        path.moveTo(16, 16);
        path.lineTo(28, 16);
        path.moveTo(24, 16);
        path.lineTo(24, 21);
        path.moveTo(28, 16);
        path.lineTo(28, 20);
    } else if (name == QLatin1String("doc.text")) {
        path.addRoundedRect(QRectF(8, 4, 16, 24), 2, 2);
        for (double y : {11.0, 16.0, 21.0}) {
            path.moveTo(12, y);
            path.lineTo(20, y);
        }
    } else {
        path.addEllipse(QRectF(8, 8, 16, 16));
    }
    p.drawPath(path);
    p.end();
    QIcon icon(pm);
    return icon;
}

} // namespace

QIcon symbolIcon(const QString& name) {
    const auto it = themeNames().constFind(name);
    if (it != themeNames().constEnd() && QIcon::hasThemeIcon(*it)) return QIcon::fromTheme(*it);
    return drawn(name);
}

} // namespace vitrel
