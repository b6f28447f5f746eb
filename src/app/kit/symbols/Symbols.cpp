/*
 * Turns a symbol name into an icon or into a one-colour drawing at a given size. Both drawn forms
 * take their path from symbolShape(), laid out on a 32 by 32 grid, and use a centred circle when
 * it gives no shape. symbolPixmap() keeps what paintSymbol() draws in Qt's application-wide pixmap
 * cache.
 */
#include "app/kit/symbols/Symbols.h"

#include "app/kit/symbols/SymbolShapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>

namespace vitrel::kit {

namespace {

QIcon drawn(const QString& name) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(128, 128, 128), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    if (!symbolShape(name, path)) path.addEllipse(QRectF(8, 8, 16, 16));
    p.drawPath(path);
    p.end();
    return QIcon(pm);
}

} // namespace

void paintSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& color) {
    QPainterPath path;
    if (!symbolShape(name, path)) path.addEllipse(QRectF(8, 8, 16, 16));
    path.setFillRule(Qt::WindingFill);
    const double scale = std::min(box.width(), box.height()) / 32;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Puts the grid's centre (16, 16) on the centre of the box, so a box that is not square keeps
    // the proportions: 48 by 24 gives a scale of 0.75 and a 24 by 24 drawing in the middle.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-16, -16);
    painter.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(name.endsWith(QLatin1String(".fill")) ? QBrush(color) : QBrush(Qt::NoBrush));
    painter.drawPath(path);
    painter.restore();
}

QPixmap symbolPixmap(const QString& name, int size, const QColor& color, qreal pixelRatio) {
    const QString key =
        QStringLiteral("vitrel-symbol|%1|%2|%3|%4").arg(name).arg(size).arg(color.rgba()).arg(pixelRatio);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    // The buffer counts device pixels, 40 by 40 for size 20 at ratio 2, while the painter goes on
    // working in the 20 logical ones.
    pm = QPixmap(QSize(size, size) * pixelRatio);
    pm.setDevicePixelRatio(pixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintSymbol(p, name, QRectF(0, 0, size, size), color);
    p.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon symbolIcon(const QString& name) {
    if (const QString theme = symbolThemeName(name); !theme.isEmpty() && QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    return drawn(name);
}

} // namespace vitrel::kit
