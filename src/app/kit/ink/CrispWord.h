#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

class QPainter;

namespace vitrel::kit {

// A word a widget paints itself, placed so that it lands crisp: at the size
// it shows at and from a whole pixel. A word placed between pixels (centred
// in a box of fractional size, or drawn through a drawing's scale) spreads
// its thin strokes over two pixels and shows lighter than its ink; placed
// so, it shows in the ink picked for it.
struct CrispWord {
    QString text;
    QFont font;     // at the size it shows at
    QPointF origin; // the start of its baseline, on a whole pixel (widget coordinates)
    QRectF box;     // what it covers (widget coordinates)
    QColor ink;

    // `text` in `font` inside `box`, at its left edge or centred as `align`
    // says; both in the units of a drawing that `toWidget` puts on the
    // widget (the widget's own by default).
    static CrispWord place(const QString& text, const QFont& font, const QRectF& box, Qt::Alignment align,
                           const QTransform& toWidget = QTransform());
    // Draws it in its ink; `painter` draws in widget coordinates.
    void paint(QPainter& painter) const;
};

} // namespace vitrel::kit
