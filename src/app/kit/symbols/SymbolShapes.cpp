/*
 * Turns a symbol's name into strokes on a painter path, or into the name of a desktop theme icon.
 * A request for an outline goes to the table here, then to the pages' table, then to the Home
 * page's, and stops at the first that draws the name. The two lookups do not consult each other,
 * so the caller chooses between icon and outline. Both tables are built on first use and only read
 * after that. A drawing adds to the path it is given and sets no pen, colour or size.
 */
#include "app/kit/symbols/SymbolShapes.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace vitrel::kit {

namespace {

using Draw = std::function<void(QPainterPath&)>;

// The corner radius is fixed at 2 grid units, so pages of different sizes keep the same corners.
// The braces at the calls are x, y, width and height: {7, 4, 18, 24} reaches from (7, 4) to (25,
// 28).
void page(QPainterPath& p, QRectF r) {
    p.addRoundedRect(r, 2, 2);
}

// Draws the shaft and an open head whose two barbs lie at 45° to it. `head` is how far the barbs
// reach back along the shaft and also how far out to each side, so a barb is about 1.4 times
// `head` long. Tip and tail must differ, since their distance is a divisor.
void arrow(QPainterPath& path, QPointF tip, QPointF tail, double head) {
    path.moveTo(tail);
    path.lineTo(tip);
    // The unit vector from the tip back to the tail. For tip (16, 21) and tail (16, 3) it is (0,
    // -18) / 18 = (0, -1).
    const QPointF d = (tail - tip) / std::hypot(tail.x() - tip.x(), tail.y() - tip.y());
    // The same vector turned a quarter, to step sideways from the shaft; (0, -1) gives (1, 0).
    const QPointF n(-d.y(), d.x());
    // With `head` 5 and the vectors above, the barbs run from (21, 16) to the tip and on to (11,
    // 16). The head is a subpath of its own, as the shaft has already ended at the tip.
    path.moveTo(tip + d * head + n * head);
    path.lineTo(tip);
    path.lineTo(tip + d * head - n * head);
}

// One level stroke from `x1` to `x2` for each height in `ys`, top to bottom as listed. The move
// before each stroke keeps the rows from being joined by a slanting line.
void lines(QPainterPath& p, double x1, double x2, std::initializer_list<double> ys) {
    for (double y : ys) {
        p.moveTo(x1, y);
        p.lineTo(x2, y);
    }
}

// The hash is a function static: it is filled at the first call and lives to the end of the
// program, so the reference and iterators into it stay valid. The drawings hold no state and can
// be run any number of times.
const QHash<QString, Draw>& shapes() {
    static const QHash<QString, Draw> table = {
        {QStringLiteral("arrow.up.left.and.arrow.down.right"),
         [](QPainterPath& p) {
             // Both arrows lie on the diagonal, so their barbs come out level and upright: the
             // first head has its ends near (6, 13.1) and (13.1, 6). The shafts stop at (14, 14)
             // and (18, 18), leaving the middle open.
             arrow(p, {6, 6}, {14, 14}, 5);
             arrow(p, {26, 26}, {18, 18}, 5);
         }},
        {QStringLiteral("square.and.arrow.down"),
         [](QPainterPath& p) {
             // The tray is one open stroke whose rim breaks between x = 10 and x = 22, which
             // leaves room for the arrow coming down at x = 16 with barbs from 11 to 21.
             p.moveTo(10, 12);
             p.lineTo(6, 12);
             p.lineTo(6, 28);
             p.lineTo(26, 28);
             p.lineTo(26, 12);
             p.lineTo(22, 12);
             arrow(p, {16, 21}, {16, 3}, 5);
         }},
        {QStringLiteral("doc.text"),
         [](QPainterPath& p) {
             page(p, {7, 4, 18, 24});
             lines(p, 11, 21, {11, 15, 19, 23});
         }},
        {QStringLiteral("gearshape"),
         [](QPainterPath& p) {
             // Eight teeth round a ring, and the hub.
             constexpr double pi = 3.14159265358979323846;
             for (int i = 0; i < 8; ++i) {
                 // Steps of 45°. Each tooth starts on the ring at radius 8 and ends at radius 12,
                 // so the whole symbol stays between 4 and 28 on both axes.
                 const double a = i * pi / 4;
                 p.moveTo(16 + 8 * std::cos(a), 16 + 8 * std::sin(a));
                 p.lineTo(16 + 12 * std::cos(a), 16 + 12 * std::sin(a));
             }
             p.addEllipse(QPointF(16, 16), 8, 8);
             p.addEllipse(QPointF(16, 16), 3.5, 3.5);
         }},
        {QStringLiteral("key"),
         [](QPainterPath& p) {
             p.addEllipse(QRectF(10, 3, 12, 12));
             p.moveTo(16, 15);
             p.lineTo(16, 29);
             p.moveTo(16, 21);
             p.lineTo(21, 21);
             p.moveTo(16, 26);
             p.lineTo(20, 26);
         }},
        {QStringLiteral("doc.text.image"),
         [](QPainterPath& p) {
             page(p, {7, 4, 18, 24});
             p.addRect(QRectF(11, 9, 10, 7));
             lines(p, 11, 21, {20, 24});
         }},
        {QStringLiteral("doc.on.doc"),
         [](QPainterPath& p) {
             // The front page is whole; of the one behind only the left and top edges are drawn,
             // outside the front page, so that no line crosses it.
             page(p, {11, 9, 15, 19});
             p.moveTo(7, 22);
             p.lineTo(7, 4);
             p.lineTo(20, 4);
         }},
        {QStringLiteral("square.and.pencil"),
         [](QPainterPath& p) {
             p.moveTo(16, 7);
             p.lineTo(6, 7);
             p.lineTo(6, 26);
             p.lineTo(25, 26);
             p.lineTo(25, 16);
             p.moveTo(14, 18);
             p.lineTo(26, 6);
         }},
        {QStringLiteral("trash"),
         [](QPainterPath& p) {
             lines(p, 6, 26, {9});
             p.moveTo(12, 9);
             p.lineTo(13, 5);
             p.lineTo(19, 5);
             p.lineTo(20, 9);
             p.moveTo(8, 9);
             p.lineTo(10, 27);
             p.lineTo(22, 27);
             p.lineTo(24, 9);
         }},
        {QStringLiteral("key.horizontal"),
         [](QPainterPath& p) {
             p.addEllipse(QRectF(4, 11, 10, 10));
             p.moveTo(14, 16);
             p.lineTo(28, 16);
             p.lineTo(28, 21);
             p.moveTo(23, 16);
             p.lineTo(23, 20);
         }},
        {QStringLiteral("exclamationmark.circle"),
         [](QPainterPath& p) {
             p.addEllipse(QRectF(5, 5, 22, 22));
             p.moveTo(16, 10);
             p.lineTo(16, 18);
             // A stroke half a unit long, which the pen's width turns into the dot of the mark.
             p.moveTo(16, 22);
             p.lineTo(16, 22.5);
         }},
        {QStringLiteral("circle.hexagongrid"),
         [](QPainterPath& p) {
             for (int k = 0; k < 6; ++k) {
                 // Six centres 60° apart at distance 9 from the middle. Neighbours on such a ring
                 // are also 9 apart, so with radius 2.5 the gap is 4 units everywhere, to the
                 // middle circle too.
                 const double a = k * M_PI / 3;
                 p.addEllipse(QPointF(16 + 9 * std::cos(a), 16 + 9 * std::sin(a)), 2.5, 2.5);
             }
             p.addEllipse(QPointF(16, 16), 2.5, 2.5);
         }},
        {QStringLiteral("testtube.2"),
         [](QPainterPath& p) {
             for (double x : {9.0, 19.0}) {
                 p.moveTo(x, 5);
                 p.lineTo(x, 24);
                 // Qt counts arc angles anticlockwise from the right, in degrees. Starting at 180
                 // with a sweep of 180 goes from the left wall at (x, 24) under the bottom to (x +
                 // 6, 24), where the right wall begins.
                 p.arcTo(QRectF(x, 21, 6, 6), 180, 180);
                 p.lineTo(x + 6, 5);
             }
         }},
        {QStringLiteral("text.badge.checkmark"),
         [](QPainterPath& p) {
             lines(p, 5, 19, {9, 16, 23});
             p.moveTo(20, 20);
             p.lineTo(23, 24);
             p.lineTo(28, 15);
         }},
        {QStringLiteral("figure.run"),
         [](QPainterPath& p) {
             p.addEllipse(QPointF(19, 6), 2.5, 2.5);
             p.moveTo(10, 13);
             p.lineTo(17, 11);
             p.lineTo(14, 20);
             p.lineTo(19, 24);
             p.lineTo(18, 29);
             p.moveTo(14, 20);
             p.lineTo(8, 27);
             p.moveTo(17, 11);
             p.lineTo(21, 16);
             p.lineTo(25, 16);
         }},
        {QStringLiteral("heart.text.square"),
         [](QPainterPath& p) {
             p.addRoundedRect(QRectF(5, 5, 22, 22), 5, 5);
             p.moveTo(16, 22);
             p.cubicTo(6, 15, 10, 7, 16, 12);
             p.cubicTo(22, 7, 26, 15, 16, 22);
         }},
        {QStringLiteral("scalemass"),
         [](QPainterPath& p) {
             p.moveTo(9, 10);
             p.lineTo(23, 10);
             p.lineTo(27, 27);
             p.lineTo(5, 27);
             p.closeSubpath();
             // The circle's lowest point is 7 + 3 = 10, so it rests on the top edge of the body.
             p.addEllipse(QPointF(16, 7), 3, 3);
         }},
        {QStringLiteral("bed.double"),
         [](QPainterPath& p) {
             p.moveTo(4, 26);
             p.lineTo(4, 8);
             p.moveTo(4, 20);
             p.lineTo(28, 20);
             p.lineTo(28, 26);
             p.addRoundedRect(QRectF(7, 13, 7, 4), 1.5, 1.5);
             p.moveTo(16, 15);
             p.lineTo(28, 15);
             p.lineTo(28, 20);
         }},
        {QStringLiteral("fork.knife"),
         [](QPainterPath& p) {
             p.moveTo(11, 4);
             p.lineTo(11, 28);
             p.moveTo(7, 4);
             p.lineTo(7, 11);
             p.quadTo(7, 14, 11, 14);
             p.quadTo(15, 14, 15, 11);
             p.lineTo(15, 4);
             p.moveTo(22, 28);
             p.lineTo(22, 4);
             p.quadTo(27, 8, 26, 17);
             p.lineTo(22, 17);
         }},
        {QStringLiteral("cloud"),
         [](QPainterPath& p) {
             p.moveTo(9, 24);
             // Negative sweeps go clockwise: this arc runs from the bottom up the left side, the
             // next over the top and the last down the right side. `arcTo` joins each arc to the
             // one before with a straight line, and closing the path draws the flat base at y =
             // 24. Changing their order would send those joins across the cloud.
             p.arcTo(QRectF(4, 15, 9, 9), 270, -180);
             p.arcTo(QRectF(9, 8, 13, 13), 160, -150);
             p.arcTo(QRectF(19, 14, 10, 10), 90, -180);
             p.closeSubpath();
         }},
        {QStringLiteral("desktopcomputer"),
         [](QPainterPath& p) {
             p.addRoundedRect(QRectF(4, 6, 24, 16), 2, 2);
             p.moveTo(16, 22);
             p.lineTo(16, 26);
             lines(p, 11, 21, {27});
         }},
        {QStringLiteral("arrow.clockwise"),
         [](QPainterPath& p) {
             // Most of a circle, the arrow head at its end.
             p.arcMoveTo(QRectF(6, 6, 20, 20), 80);
             // The sweep runs clockwise from 80° to -230°, the same direction as 130°, so a gap of
             // 50° stays open at the upper left. `arcMoveTo` places the start on the circle first,
             // or a line would lead in from elsewhere.
             p.arcTo(QRectF(6, 6, 20, 20), 80, -310);
             p.moveTo(17, 2);
             p.lineTo(21, 6.5);
             p.lineTo(16, 9.5);
         }},
        {QStringLiteral("arrow.right"), [](QPainterPath& p) { arrow(p, {27, 16}, {5, 16}, 7); }},
        {QStringLiteral("chevron.down"),
         [](QPainterPath& p) {
             p.moveTo(7, 12);
             p.lineTo(16, 21);
             p.lineTo(25, 12);
         }},
        {QStringLiteral("chevron.up"),
         [](QPainterPath& p) {
             p.moveTo(7, 20);
             p.lineTo(16, 11);
             p.lineTo(25, 20);
         }},
        {QStringLiteral("circle"), [](QPainterPath& p) { p.addEllipse(QRectF(4, 4, 24, 24)); }},
        {QStringLiteral("checkmark.circle"),
         [](QPainterPath& p) {
             p.addEllipse(QRectF(4, 4, 24, 24));
             p.moveTo(10, 16.5);
             p.lineTo(14.5, 21);
             p.lineTo(22, 11.5);
         }},
        {QStringLiteral("doc.text.magnifyingglass"),
         [](QPainterPath& p) {
             page(p, {5, 3, 17, 23});
             lines(p, 9, 18, {9, 13});
             p.addEllipse(QRectF(14, 15, 9, 9));
             p.moveTo(21.5, 22.5);
             p.lineTo(27, 28);
         }},
        {QStringLiteral("octagon"),
         [](QPainterPath& p) {
             // Flat edges at the top, bottom and sides.
             for (int k = 0; k < 8; ++k) {
                 // The half step of 22.5° puts corners on both sides of the vertical instead of on
                 // it. Corner 0 is at -67.5°, about (20.6, 4.9), and corner 7 at about (11.4,
                 // 4.9), so the closing edge is the level top.
                 const double a = (22.5 + 45.0 * k - 90) * M_PI / 180;
                 const QPointF corner(16 + 12 * std::cos(a), 16 + 12 * std::sin(a));
                 if (k == 0)
                     p.moveTo(corner);
                 else
                     p.lineTo(corner);
             }
             p.closeSubpath();
         }},
        {QStringLiteral("clock"),
         [](QPainterPath& p) {
             p.addEllipse(QPointF(16, 16), 12, 12);
             p.moveTo(16, 9);
             p.lineTo(16, 16);
             p.lineTo(21, 19);
         }},
        {QStringLiteral("sparkles"),
         [](QPainterPath& p) {
             // Four points at distance `r`, joined by curves whose control points lie only 0.15
             // `r` from the centre on each axis, which draws the sides inwards. With (13, 18, 9)
             // the top is (13, 9), the right point (22, 18) and the control between them (14.35,
             // 16.65).
             const auto star = [&p](double x, double y, double r) {
                 p.moveTo(x, y - r);
                 p.quadTo(x + r * 0.15, y - r * 0.15, x + r, y);
                 p.quadTo(x + r * 0.15, y + r * 0.15, x, y + r);
                 p.quadTo(x - r * 0.15, y + r * 0.15, x - r, y);
                 p.quadTo(x - r * 0.15, y - r * 0.15, x, y - r);
             };
             star(13, 18, 9);
             star(24, 8, 5);
         }},
        {QStringLiteral("xmark"),
         [](QPainterPath& p) {
             p.moveTo(9, 9);
             p.lineTo(23, 23);
             p.moveTo(23, 9);
             p.lineTo(9, 23);
         }},
        {QStringLiteral("apple.intelligence"),
         [](QPainterPath& p) {
             // One large star of the same kind, its controls one unit from the centre on each
             // axis, so its points are finer.
             p.moveTo(16, 4);
             p.quadTo(17, 15, 28, 16);
             p.quadTo(17, 17, 16, 28);
             p.quadTo(15, 17, 4, 16);
             p.quadTo(15, 15, 16, 4);
         }},
    };
    return table;
}

// Every name listed here also has an outline in `shapes()`, so a symbol can still be drawn where a
// theme lacks the icon. Two symbols may share an icon, as the two keys do.
const QHash<QString, QString>& themeNames() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-import")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("view-fullscreen")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system")},
        {QStringLiteral("key"), QStringLiteral("dialog-password")},
        {QStringLiteral("key.horizontal"), QStringLiteral("dialog-password")},
        {QStringLiteral("doc.text.image"), QStringLiteral("x-office-document")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-new")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("circle.hexagongrid"), QStringLiteral("go-home")},
        {QStringLiteral("testtube.2"), QStringLiteral("applications-science")},
        {QStringLiteral("text.badge.checkmark"), QStringLiteral("view-task")},
        {QStringLiteral("figure.run"), QStringLiteral("applications-sports")},
        {QStringLiteral("heart.text.square"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("scalemass"), QStringLiteral("view-statistics")},
        {QStringLiteral("bed.double"), QStringLiteral("weather-clear-night")},
        {QStringLiteral("fork.knife"), QStringLiteral("applications-other")},
        {QStringLiteral("cloud"), QStringLiteral("weather-overcast")},
        {QStringLiteral("desktopcomputer"), QStringLiteral("computer")},
    };
    return names;
}

} // namespace

// An unlisted name such as "chevron.down" gives an empty string; the lookup adds nothing to the
// table.
QString symbolThemeName(const QString& name) {
    return themeNames().value(name);
}

// The outline is added to whatever `path` already holds, so pass an empty path to get the symbol
// alone. When the answer is false the path is unchanged.
bool symbolShape(const QString& name, QPainterPath& path) {
    const auto it = shapes().constFind(name);
    // The order decides which drawing wins: "circle" is 24 units wide here, 22 in the pages' table
    // and 20 in the Home page's. "figure.run" must also be found here first, because the pages'
    // lookup would give it the general workout figure.
    if (it == shapes().constEnd()) return pageSymbolShape(name, path) || homeSymbolShape(name, path);
    (*it)(path);
    return true;
}

} // namespace vitrel::kit
