// The outlines of the symbols the pages' cards and wizards use, on the same
// 32 × 32 grid as the window's own symbols.
#include "app/kit/symbols/SymbolShapes.h"

#include <QHash>

#include <cmath>

#include <functional>

namespace vitrel::kit {

namespace {

using Draw = std::function<void(QPainterPath&)>;

// The circle shared by the round symbols: radius 11 about (16, 16), so what goes inside must stay
// well within 5 to 27.
void ring(QPainterPath& p) {
    p.addEllipse(QRectF(5, 5, 22, 22));
}

// An open stroke through three points with its corner at `b`. The shape depends only on the
// points, so the right chevron uses it too.
void tick(QPainterPath& p, QPointF a, QPointF b, QPointF c) {
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
}

// Half a unit of line downwards from `at`, because a line without length may not show; the pen's
// width gives the dot its size.
void dot(QPainterPath& p, QPointF at) {
    p.moveTo(at);
    p.lineTo(at + QPointF(0, 0.5));
}

// The outer curve bulges left down to (25, 25) and the inner one returns to (19, 5). Both moon
// symbols share it and put their extras in the free space at the upper right.
void crescent(QPainterPath& p) {
    p.moveTo(19, 5);
    p.cubicTo(7, 6, 6, 27, 25, 25);
    p.cubicTo(14, 22, 12, 10, 19, 5);
}

// One loop from the bottom point up the left side to the notch at (16, 10) and down the right. The
// two halves mirror each other about x = 16, so a change to a control point on one side needs its
// twin: x = 4 on the left is 28 on the right.
void heartOutline(QPainterPath& p) {
    p.moveTo(16, 26);
    p.cubicTo(4, 18, 4, 8, 10, 7);
    p.cubicTo(13, 6.5, 15, 8, 16, 10);
    p.cubicTo(17, 8, 19, 6.5, 22, 7);
    p.cubicTo(28, 8, 28, 18, 16, 26);
}

// Built at the first call and kept to the end of the program. Names that `shapes()` also has, such
// as "circle", reach these drawings only when the pages' lookup is called directly or through a
// ".fill" name.
const QHash<QString, Draw>& pageShapes() {
    static const QHash<QString, Draw> table = {
        {QStringLiteral("checkmark"),
         [](QPainterPath& p) {
             tick(p, {7, 17}, {13, 23}, {25, 9});
         }},
        {QStringLiteral("checkmark.circle"),
         [](QPainterPath& p) {
             ring(p);
             tick(p, {10.5, 16.5}, {14.5, 20.5}, {21.5, 12});
         }},
        {QStringLiteral("checkmark.circle.fill"),
         [](QPainterPath& p) {
             // The full name has its own entry because the lookup here cuts no suffix. The strokes
             // match the entry above, and filling is left to whoever draws it.
             ring(p);
             tick(p, {10.5, 16.5}, {14.5, 20.5}, {21.5, 12});
         }},
        {QStringLiteral("plus"),
         [](QPainterPath& p) {
             p.moveTo(16, 7);
             p.lineTo(16, 25);
             p.moveTo(7, 16);
             p.lineTo(25, 16);
         }},
        {QStringLiteral("exclamationmark"),
         [](QPainterPath& p) {
             p.moveTo(16, 5);
             p.lineTo(16, 20);
             dot(p, {16, 26});
         }},
        {QStringLiteral("exclamationmark.triangle"),
         [](QPainterPath& p) {
             p.moveTo(16, 4);
             p.lineTo(28, 27);
             p.lineTo(4, 27);
             p.closeSubpath();
             p.moveTo(16, 12);
             p.lineTo(16, 19);
             dot(p, {16, 23});
         }},
        {QStringLiteral("info.circle"),
         [](QPainterPath& p) {
             ring(p);
             p.moveTo(16, 14);
             p.lineTo(16, 22);
             dot(p, {16, 10});
         }},
        {QStringLiteral("chevron.right"),
         [](QPainterPath& p) {
             tick(p, {12, 7}, {21, 16}, {12, 25});
         }},
        {QStringLiteral("circle"), [](QPainterPath& p) { ring(p); }},
        {QStringLiteral("largecircle.fill.circle"),
         [](QPainterPath& p) {
             ring(p);
             // Two circles about the same centre, radius 4.5 and 2, mark the middle inside the
             // ring.
             p.addEllipse(QRectF(11.5, 11.5, 9, 9));
             p.addEllipse(QRectF(14, 14, 4, 4));
         }},
        {QStringLiteral("lock"),
         [](QPainterPath& p) {
             p.addRoundedRect(QRectF(7, 14, 18, 14), 2, 2);
             p.moveTo(11, 14);
             p.lineTo(11, 10);
             // The shackle's arc goes clockwise over the top from (11, 10) to (21, 10), directly
             // above the two legs that end on the body at y = 14.
             p.arcTo(QRectF(11, 5, 10, 10), 180, -180);
             p.lineTo(21, 14);
         }},
        {QStringLiteral("flag"),
         [](QPainterPath& p) {
             p.moveTo(8, 28);
             p.lineTo(8, 5);
             p.lineTo(25, 5);
             p.lineTo(20, 10.5);
             p.lineTo(25, 16);
             p.lineTo(8, 16);
         }},
        {QStringLiteral("flask"),
         [](QPainterPath& p) {
             p.moveTo(12, 4);
             p.lineTo(20, 4);
             p.moveTo(14, 4);
             p.lineTo(14, 13);
             p.lineTo(6, 27);
             p.lineTo(26, 27);
             p.lineTo(18, 13);
             p.lineTo(18, 4);
             p.moveTo(10, 20);
             p.lineTo(22, 20);
         }},
        {QStringLiteral("pills"),
         [](QPainterPath& p) {
             // A corner radius of 5 is half the height of 10, which makes both ends full half
             // circles.
             p.addRoundedRect(QRectF(4, 11, 24, 10), 5, 5);
             p.moveTo(16, 11);
             p.lineTo(16, 21);
         }},
        {QStringLiteral("tag"),
         [](QPainterPath& p) {
             p.moveTo(5, 5);
             p.lineTo(16, 5);
             p.lineTo(28, 17);
             p.lineTo(17, 28);
             p.lineTo(5, 16);
             p.closeSubpath();
             p.addEllipse(QPointF(10.5, 10.5), 1.5, 1.5);
         }},
        {QStringLiteral("flame"),
         [](QPainterPath& p) {
             p.moveTo(16, 4);
             p.cubicTo(23, 10, 26, 16, 24, 22);
             p.cubicTo(22, 28, 10, 28, 8, 22);
             p.cubicTo(6, 17, 10, 14, 12, 10);
             p.cubicTo(13, 13, 14, 14, 15, 14);
             // The last curve ends where the first began, so the outline is closed and can be
             // filled for "flame.fill".
             p.cubicTo(17, 11, 17, 7, 16, 4);
         }},
        {QStringLiteral("cup.and.saucer"),
         [](QPainterPath& p) {
             p.moveTo(8, 9);
             p.lineTo(8, 19);
             p.quadTo(8, 23, 12, 23);
             p.lineTo(18, 23);
             p.quadTo(22, 23, 22, 19);
             p.lineTo(22, 9);
             p.closeSubpath();
             p.moveTo(22, 12);
             // The handle leaves and rejoins the cup's right wall at x = 22, so it must move with
             // that wall.
             p.cubicTo(27, 12, 27, 18, 22, 18);
             p.moveTo(5, 27);
             p.lineTo(27, 27);
         }},
        {QStringLiteral("moon.stars"),
         [](QPainterPath& p) {
             crescent(p);
             p.moveTo(25, 5);
             p.lineTo(25, 11);
             p.moveTo(22, 8);
             p.lineTo(28, 8);
         }},
        {QStringLiteral("moon.zzz"),
         [](QPainterPath& p) {
             crescent(p);
             p.moveTo(20, 7);
             p.lineTo(27, 7);
             p.lineTo(20, 14);
             p.lineTo(27, 14);
         }},
        {QStringLiteral("slider.horizontal.3"),
         [](QPainterPath& p) {
             // Each pair is the height of a track and then the x of its knob: (9, 11) puts a knob
             // at (11, 9). Only the first pair names its type, which the compiler needs to work
             // out what the list holds; the others follow it.
             for (const auto& [y, x] : {std::pair{9.0, 11.0}, {16.0, 21.0}, {23.0, 14.0}}) {
                 p.moveTo(4, y);
                 p.lineTo(28, y);
                 p.addEllipse(QPointF(x, y), 2.5, 2.5);
             }
         }},
        {QStringLiteral("clock.arrow.circlepath"),
         [](QPainterPath& p) {
             p.arcMoveTo(QRectF(5, 5, 22, 22), 150);
             // Clockwise from 150° to -150°, leaving 60° open on the left between about y = 10.5
             // and 21.5. The arrow head has its tip in that gap at (6.5, 15.5).
             p.arcTo(QRectF(5, 5, 22, 22), 150, -300);
             p.moveTo(3, 11);
             p.lineTo(6.5, 15.5);
             p.lineTo(11, 12);
             p.moveTo(16, 10);
             p.lineTo(16, 16);
             p.lineTo(20, 19);
         }},
        {QStringLiteral("star.fill"),
         [](QPainterPath& p) {
             // Five points, outer radius 12 and inner 5, the top point up.
             for (int i = 0; i < 10; ++i) {
                 // Even steps are the points and odd ones the inner corners, 36° apart. Step 0
                 // lies at -90°, which is (16, 5).
                 const double r = i % 2 ? 5.2 : 12;
                 const double a = (-90 + 36 * i) * 3.14159265358979 / 180;
                 // The centre is at y = 17, not 16, because a five-pointed star reaches 12 up but
                 // only about 9.7 down. This way it spans about 5 to 26.7 and looks centred on the
                 // grid.
                 const QPointF at(16 + r * std::cos(a), 17 + r * std::sin(a));
                 if (i == 0)
                     p.moveTo(at);
                 else
                     p.lineTo(at);
             }
             p.closeSubpath();
         }},
        {QStringLiteral("repeat"),
         [](QPainterPath& p) {
             // The lower arrow is the upper one turned half round about (16, 16): (6, 15) becomes
             // (26, 17). Keep the two in step when moving a point.
             p.moveTo(6, 15);
             p.lineTo(6, 11);
             p.lineTo(25, 11);
             p.moveTo(21, 7);
             p.lineTo(25, 11);
             p.lineTo(21, 15);
             p.moveTo(26, 17);
             p.lineTo(26, 21);
             p.lineTo(7, 21);
             p.moveTo(11, 17);
             p.lineTo(7, 21);
             p.lineTo(11, 25);
         }},
        {QStringLiteral("bubble.left.and.text.bubble.right"),
         [](QPainterPath& p) {
             p.addRoundedRect(QRectF(3, 5, 17, 12), 4, 4);
             // A tail starts and ends on the lower edge of its bubble, y = 17 here and y = 24 for
             // the second one.
             p.moveTo(7, 17);
             p.lineTo(6, 21);
             p.lineTo(10.5, 17);
             p.addRoundedRect(QRectF(13, 13, 16, 11), 4, 4);
             p.moveTo(24, 24);
             p.lineTo(26, 28);
             p.lineTo(21, 24);
             p.moveTo(17, 17.5);
             p.lineTo(25, 17.5);
             p.moveTo(17, 20.5);
             p.lineTo(23, 20.5);
         }},
        {QStringLiteral("heart"), heartOutline},
        {QStringLiteral("figure.walk"),
         [](QPainterPath& p) {
             p.addEllipse(QPointF(17, 5.5), 2.5, 2.5);
             p.moveTo(17, 10);
             p.lineTo(15, 19);
             p.lineTo(11, 28);
             p.moveTo(15, 19);
             p.lineTo(20, 28);
             p.moveTo(10, 15);
             p.lineTo(16.5, 11);
             p.lineTo(22, 15);
         }},
        {QStringLiteral("dumbbell"),
         [](QPainterPath& p) {
             p.moveTo(10, 16);
             p.lineTo(22, 16);
             p.addRoundedRect(QRectF(5, 9, 5, 14), 1.5, 1.5);
             p.addRoundedRect(QRectF(22, 9, 5, 14), 1.5, 1.5);
         }},
        {QStringLiteral("figure.outdoor.cycle"),
         [](QPainterPath& p) {
             p.addEllipse(QPointF(8, 22), 5, 5);
             p.addEllipse(QPointF(24, 22), 5, 5);
             p.moveTo(8, 22);
             p.lineTo(14, 13);
             p.lineTo(21, 13);
             p.lineTo(24, 22);
             p.moveTo(14, 13);
             p.lineTo(16, 22);
             p.lineTo(21, 13);
             p.addEllipse(QPointF(19, 6), 2.5, 2.5);
         }},
        {QStringLiteral("figure.pool.swim"),
         [](QPainterPath& p) {
             p.addEllipse(QPointF(23, 9), 2.5, 2.5);
             p.moveTo(7, 16);
             p.lineTo(13, 11);
             p.lineTo(19, 15);
             // Two equal waves. The controls lie 3 units above, below and above the line, and a
             // curve of this kind goes half as far, so a wave swings 1.5 units each way. The
             // slopes match where the pieces meet, at x = 12 and x = 20, so no corner shows.
             for (double y : {21.0, 27.0}) {
                 p.moveTo(4, y);
                 p.quadTo(8, y - 3, 12, y);
                 p.quadTo(16, y + 3, 20, y);
                 p.quadTo(24, y - 3, 28, y);
             }
         }},
        {QStringLiteral("bolt.heart"),
         [](QPainterPath& p) {
             // The bolt runs from y = 11 to y = 23, between the heart's notch at 10 and its point
             // at 26, so a change to the shared heart must leave it room.
             heartOutline(p);
             p.moveTo(17, 11);
             p.lineTo(13, 17);
             p.lineTo(18, 17);
             p.lineTo(15, 23);
         }},
        // The general workout symbol: a figure mid-jump, arms and legs apart.
        {QStringLiteral("figure.mixed.cardio"),
         [](QPainterPath& p) {
             // This entry also stands in for workout figures without a drawing; without it their
             // names would get no outline at all.
             p.addEllipse(QPointF(16, 6), 2.5, 2.5);
             p.moveTo(16, 10);
             p.lineTo(16, 19);
             p.lineTo(10, 28);
             p.moveTo(16, 19);
             p.lineTo(22, 28);
             p.moveTo(8, 9);
             p.lineTo(16, 13);
             p.lineTo(24, 9);
         }},
        {QStringLiteral("face.smiling"),
         [](QPainterPath& p) {
             ring(p);
             dot(p, {12, 13});
             dot(p, {20, 13});
             p.moveTo(11, 19);
             // The control point at y = 24 pulls the mouth down to 21.5 at its lowest.
             p.quadTo(16, 24, 21, 19);
         }},
    };
    return table;
}

} // namespace

// Tries the exact name before the workout fallback, so "figure.walk" keeps its own drawing while
// "figure.yoga" gets the general one. Every "figure." name is therefore answered here, and
// `symbolShape` never goes on to the Home page's table for one.
bool pageSymbolShape(const QString& name, QPainterPath& path) {
    auto it = pageShapes().constFind(name);
    // A workout figure without a drawing of its own (yoga, rowing, boxing…)
    // is the general workout symbol, never the plain circle of an unknown name.
    if (it == pageShapes().constEnd() && name.startsWith(QLatin1String("figure.")))
        it = pageShapes().constFind(QStringLiteral("figure.mixed.cardio"));
    // Tested after the fallback, so it covers both lookups before the iterator is used; the path
    // is still untouched here.
    if (it == pageShapes().constEnd()) return false;
    (*it)(path);
    return true;
}

} // namespace vitrel::kit
