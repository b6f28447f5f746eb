#include "app/kit/Symbols.h"

#include "app/kit/SymbolShapes.h"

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
    } else if (!symbolShape(name, path)) {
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
    if (const QString more = symbolThemeName(name); !more.isEmpty() && QIcon::hasThemeIcon(more))
        return QIcon::fromTheme(more);
    return drawn(name);
}

} // namespace vitrel
