#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace vitrel::kit {

// The icon of a symbol name the pages use ("square.and.arrow.down"): the
// desktop theme's icon for it when the theme has one, else a small drawn
// stand-in, so a button never goes blank.
QIcon symbolIcon(const QString& name);

// Draws the drawn form of a symbol into `box` in one colour: its outline, and
// for a ".fill" name its inside too.
void paintSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& color);
// The same as a pixmap `size` logical pixels square, kept once per name,
// size, colour and pixel ratio.
QPixmap symbolPixmap(const QString& name, int size, const QColor& color, qreal pixelRatio = 1);

} // namespace vitrel::kit
