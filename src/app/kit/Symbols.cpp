/*
 * Turns a symbol name into an icon, asking the desktop theme first and painting a 32 × 32 pixmap
 * otherwise.
 */
#include "app/kit/Symbols.h"

#include "app/kit/SymbolShapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vitrel {

namespace {

QIcon drawn(const QString& name) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(128, 128, 128), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    // A name without a drawing gets a centred circle: 8 + 16 / 2 = 16, half of 32.
    if (!symbolShape(name, path)) path.addEllipse(QRectF(8, 8, 16, 16));
    p.drawPath(path);
    // Painting ends before the icon takes the pixmap.
    p.end();
    return QIcon(pm);
}

} // namespace

QIcon symbolIcon(const QString& name) {
    if (const QString theme = symbolThemeName(name); !theme.isEmpty() && QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    return drawn(name);
}

} // namespace vitrel
