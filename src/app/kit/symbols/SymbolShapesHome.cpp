// The outlines of the Home page's event symbols, on the same 32 × 32 grid.
// A ".fill" name is the same outline, filled by whoever draws it.
#include "app/kit/symbols/SymbolShapes.h"

#include <QHash>

#include <cmath>
#include <functional>
#include <numbers>

namespace vitrel::kit {

namespace {

using Draw = std::function<void(QPainterPath&)>;

// Strokes spread evenly over a full turn round `c`, from radius `inner` to `outer`. Angles are in
// radians, clockwise from straight up, hence the sine for x and the minus before the cosine. With
// 8 rays from 0, the first points up and the third right. A count of 0 draws nothing.
void rays(QPainterPath& p, QPointF c, double inner, double outer, int count, double from = 0) {
    for (int i = 0; i < count; ++i) {
        const double a = from + i * 2 * std::numbers::pi / count;
        p.moveTo(c.x() + inner * std::sin(a), c.y() - inner * std::cos(a));
        p.lineTo(c.x() + outer * std::sin(a), c.y() - outer * std::cos(a));
    }
}

const QHash<QString, Draw>& homeShapes() {
    static const QHash<QString, Draw> table = {
        {QStringLiteral("circle"), [](QPainterPath& p) { p.addEllipse(QRectF(6, 6, 20, 20)); }},
        {QStringLiteral("wineglass"),
         [](QPainterPath& p) {
             p.moveTo(9, 4);
             p.lineTo(23, 4);
             p.cubicTo(24, 12, 21, 17, 16, 17);
             p.cubicTo(11, 17, 8, 12, 9, 4);
             p.closeSubpath();
             p.moveTo(16, 17);
             p.lineTo(16, 27);
             p.moveTo(10, 28);
             p.lineTo(22, 28);
         }},
        {QStringLiteral("sun.max"),
         [](QPainterPath& p) {
             p.addEllipse(QPointF(16, 16), 6, 6);
             // The rays start 3.5 units outside the disc of radius 6, so they stay apart from it.
             rays(p, {16, 16}, 9.5, 13.5, 8);
         }},
        {QStringLiteral("moon"),
         [](QPainterPath& p) {
             p.moveTo(18, 4);
             p.cubicTo(6, 6, 6, 28, 27, 23);
             p.cubicTo(15, 22, 11, 11, 18, 4);
             p.closeSubpath();
         }},
        {QStringLiteral("sunrise"),
         [](QPainterPath& p) {
             p.moveTo(9, 21);
             // A clockwise half turn from (9, 21) over the top to (23, 21); closing it draws the
             // flat underside.
             p.arcTo(QRectF(9, 14, 14, 14), 180, -180);
             p.closeSubpath();
             rays(p, {16, 21}, 10, 13.5, 5, -std::numbers::pi / 2);
             p.moveTo(4, 25);
             p.lineTo(28, 25);
         }},
        {QStringLiteral("arrow.up.right"),
         [](QPainterPath& p) {
             p.moveTo(8, 24);
             p.lineTo(24, 8);
             p.moveTo(12, 8);
             p.lineTo(24, 8);
             p.lineTo(24, 20);
         }},
    };
    return table;
}

} // namespace

// ".fill" is five characters long, and cutting it leaves the name both tables use. "flame.fill"
// becomes "flame", is not found here and is drawn by the pages. A plain "flame" answers false,
// since the pages are asked only when a suffix was cut; `symbolShape` has asked them for the plain
// name before.
bool homeSymbolShape(const QString& name, QPainterPath& path) {
    const QString base = name.endsWith(QLatin1String(".fill")) ? name.chopped(5) : name;
    if (const auto it = homeShapes().constFind(base); it != homeShapes().constEnd()) {
        (*it)(path);
        return true;
    }
    // "flame.fill", "cup.and.saucer.fill": the pages' outline of the same name.
    return base != name && pageSymbolShape(base, path);
}

} // namespace vitrel::kit
