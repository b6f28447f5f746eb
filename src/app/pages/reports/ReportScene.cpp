/*
 * Draws one of eleven fixed vector pictures and scatters small stars around it. paintReportScene()
 * maps the design space onto the target, bundles painter, mood and variant into a Scene and picks
 * a drawing function by key; that function and then sparkles() paint through the Scene's helpers.
 * A drawing function paints back to front, so the order of its calls decides what covers what.
 * Those that set a clip or a transform put the painter back before they return, because sparkles()
 * runs next on the same painter. ReportSceneView keeps the inputs and repaints from them.
 */
#include "app/pages/reports/ReportScene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace vitrel {

namespace {

// The coordinates in the drawing functions are written for this size, so changing it moves the
// centring and the gradient but not the shapes.
constexpr double kWidth = 200;
constexpr double kHeight = 140;
constexpr double kPi = 3.14159265358979323846;

using Points = std::initializer_list<std::pair<double, double>>;

// One drawing: the painter in design space, the palette and the variant.
struct Scene {
    // The painter and the mood are borrowed, so a Scene must not outlive the paint call that made
    // it.
    QPainter& p;
    const ReportMood& mood;
    int variant; // as given: the sparkles and the plate use it whole
    int v;       // variant modulo 3, never negative: every other table

    // Indexes without a check, which is why `v` has to be 0, 1 or 2.
    template <typename T> T pick(const std::array<T, 3>& table) const { return table[size_t(v)]; }

    QColor art(double opacity = 1) const { return faded(mood.art, opacity); }
    QColor deep(double opacity = 1) const { return faded(mood.deep, opacity); }
    // Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 faded
    // by 0.65 ends at 0.325.
    static QColor faded(QColor c, double opacity) {
        c.setAlphaF(float(c.alphaF() * opacity));
        return c;
    }
    static QColor ink(double factor = 1) { return faded(QColor(255, 255, 255), 0.92 * factor); }

    // `art` fading to 0.65, its direction turning with the variant; in the
    // coordinates of the layer it is used in.
    QBrush g() const {
        // Start and end points as fractions of the design space: variant 0 runs from (0, 0) to
        // (200, 140), variant 1 straight down the middle, variant 2 from (200, 0) to (0, 140).
        static constexpr std::array<std::array<double, 4>, 3> ends{
            {{0, 0, 1, 1}, {0.5, 0, 0.5, 1}, {1, 0, 0, 1}}};
        const auto& e = ends[size_t(v)];
        QLinearGradient gradient(e[0] * kWidth, e[1] * kHeight, e[2] * kWidth, e[3] * kHeight);
        gradient.setColorAt(0, mood.art);
        gradient.setColorAt(1, art(0.65));
        return QBrush(gradient);
    }

    // Takes the path by value because it changes the fill rule. With winding fill the overlapping
    // pieces of one path, such as the cloud's circles, join; Qt's default odd-even rule would
    // leave holes where two of them overlap.
    void fill(QPainterPath path, const QBrush& brush) const {
        path.setFillRule(Qt::WindingFill);
        p.fillPath(path, brush);
    }
    void stroke(const QPainterPath& path, const QBrush& brush, double width, Qt::PenCapStyle cap = Qt::RoundCap,
                Qt::PenJoinStyle join = Qt::MiterJoin) const {
        QPen pen(brush, width, Qt::SolidLine, cap, join);
        // A miter may reach ten line widths past the path; Qt counts from the join.
        pen.setMiterLimit(5);
        p.strokePath(path, pen);
    }
    // Takes the box of the ellipse, not its centre. The black is the same in every mood.
    void shadow(double x, double y, double w, double h) const { fill(ellipse(x, y, w, h), QColor(0, 0, 0, 36)); }
    // A star with four tips at distance r. The control points at 0.28 r pull its sides inward: for
    // r = 10 the middle of a side lies 3.9 from the centre on each axis, where a straight side
    // would be at 5.
    void sparkle(double x, double y, double r, const QBrush& brush) const {
        QPainterPath s;
        s.moveTo(x, y - r);
        s.quadTo(x + 0.28 * r, y - 0.28 * r, x + r, y);
        s.quadTo(x + 0.28 * r, y + 0.28 * r, x, y + r);
        s.quadTo(x - 0.28 * r, y + 0.28 * r, x - r, y);
        s.quadTo(x - 0.28 * r, y - 0.28 * r, x, y - r);
        fill(s, brush);
    }

    static QPainterPath circle(double x, double y, double r) { return ellipse(x - r, y - r, 2 * r, 2 * r); }
    static QPainterPath ellipse(double x, double y, double w, double h) {
        QPainterPath path;
        path.addEllipse(QRectF(x, y, w, h));
        return path;
    }
    static QPainterPath rounded(double x, double y, double w, double h, double r) {
        QPainterPath path;
        if (r <= 0)
            path.addRect(QRectF(x, y, w, h));
        else
            path.addRoundedRect(QRectF(x, y, w, h), r, r);
        return path;
    }
    // The path stays open. Filling still joins the last point to the first, as the mountains in
    // training() rely on; a stroke would leave that side out.
    static QPainterPath line(Points points) {
        QPainterPath path;
        bool first = true;
        for (const auto& [x, y] : points) {
            if (first)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
            first = false;
        }
        return path;
    }
    static QPainterPath closed(Points points) {
        QPainterPath path = line(points);
        path.closeSubpath();
        return path;
    }
};

// The backdrop, which is also the clip of some scenes: centre (100, 70), radius 58. It is built
// once and shared, so callers must not need it in another place or size.
const QPainterPath& disc() {
    static const QPainterPath d = Scene::ellipse(42, 12, 116, 116);
    return d;
}

void sleep(const Scene& s) {
    s.fill(disc(), s.deep());
    s.p.save();
    s.p.setClipPath(disc());
    // Sets how far the covering circle is shifted over the moon. A larger value moves it left and
    // thins the crescent: the cover's left edge is at 80, 84 or 76, the moon's at 58.
    const double b = s.pick<double>({24, 20, 28});
    const double c = s.pick<double>({0, -18, 10});
    s.fill(Scene::circle(90, 70, 32), s.g());
    // Repeats the backdrop's colour to cut the moon down to a crescent, so it has to come after
    // the moon and before the stars.
    s.fill(Scene::circle(134 - b, 66, 30), s.deep());
    s.sparkle(128, 44, 8, Scene::ink());
    s.sparkle(146, 74, 5, Scene::ink(0.85));
    s.fill(Scene::circle(70, 30, 2), Scene::ink(0.7));
    // The four pieces go into one path and are filled once; filled one by one, the slightly
    // transparent ink would show brighter where they overlap.
    QPainterPath cloud = Scene::circle(118 + c, 106, 11);
    cloud.addPath(Scene::circle(134 + c, 99, 14));
    cloud.addPath(Scene::circle(151 + c, 107, 10));
    cloud.addPath(Scene::rounded(108 + c, 106, 52, 12, 6));
    s.fill(cloud, Scene::ink());
    s.p.restore();
}

void walk(const Scene& s) {
    s.fill(disc(), s.art(0.22));
    s.p.save();
    s.p.setClipPath(disc());
    // The sun's place. At 150 its centre is about 60.5 from the disc's centre, beyond the radius
    // of 58, so the clip leaves less than half of it.
    const double x = s.pick<double>({140, 60, 150});
    s.fill(Scene::rounded(30, 62, 140, 80, 0), s.deep(0.5));
    // The road narrows from 80 wide at the bottom to 8 at the horizon, y = 62, where the ground
    // begins.
    s.fill(Scene::closed({{70, 140}, {96, 62}, {104, 62}, {150, 140}}), Scene::ink(0.85));
    s.fill(Scene::circle(x, 36, 9), Scene::ink());
    // The clip ends here because the shoe's shadow reaches past the disc's edge.
    s.p.restore();
    s.shadow(64, 115.5, 80, 9);
    QPainterPath shoe;
    shoe.moveTo(72, 112);
    shoe.lineTo(76, 90);
    shoe.quadTo(88, 98, 100, 98);
    shoe.quadTo(130, 98, 134, 108);
    shoe.lineTo(134, 114);
    shoe.lineTo(72, 114);
    shoe.closeSubpath();
    s.fill(shoe, s.g());
    s.fill(Scene::rounded(70, 112, 66, 6, 3), s.deep());
    s.stroke(Scene::line({{84, 98}, {90, 92}}), Scene::ink(), 3);
    s.stroke(Scene::line({{92, 100}, {98, 94}}), Scene::ink(), 3);
}

void training(const Scene& s) {
    s.fill(disc(), s.art(0.22));
    s.p.save();
    s.p.setClipPath(disc());
    // The x of the peak, not the painter `s.p`. The snow cap is built from it and moves along,
    // while the foot of the mountain and the front ridge stay put.
    const double p = s.pick<double>({104, 92, 116});
    s.fill(Scene::line({{30, 130}, {p, 40}, {178, 130}}), s.g());
    s.fill(Scene::line({{10, 130}, {58, 78}, {106, 130}}), s.deep());
    s.fill(Scene::line({{p - 14, 58}, {p, 40}, {p + 14, 58}, {p + 6, 54}, {p, 60}, {p - 6, 54}}), Scene::ink());
    s.p.restore();
    s.shadow(38, 117, 132, 10);
    // Ends outside the disc, so it is drawn after the clip is gone.
    s.stroke(Scene::line({{126, 30}, {142, 22}}), s.art(), 4);
}

void caffeine(const Scene& s) {
    s.fill(disc(), s.art(0.22));
    s.shadow(56, 115, 88, 10);
    s.fill(Scene::ellipse(54, 104, 92, 16), s.deep());
    QPainterPath cup;
    cup.moveTo(66, 62);
    cup.lineTo(134, 62);
    cup.quadTo(132, 110, 100, 110);
    cup.quadTo(68, 110, 66, 62);
    cup.closeSubpath();
    s.fill(cup, s.g());
    s.stroke(Scene::ellipse(129, 67, 22, 22), s.art(), 6, Qt::FlatCap);
    s.fill(Scene::ellipse(66, 56, 68, 12), s.deep());
    s.stroke(Scene::line({{76, 72}, {80, 92}}), Scene::ink(0.6), 4);
    // Bends the steam. A quadratic curve reaches half its control point's offset, so the 8 + w of
    // 8, 14 or 2 gives a bulge of 4, 7 or 1.
    const double w = s.pick<double>({0, 6, -6});
    for (double x : {88.0, 102.0, 116.0}) {
        QPainterPath steam;
        steam.moveTo(x, 52);
        steam.quadTo(x + 8 + w, 42, x, 32);
        steam.quadTo(x - 8 - w, 24, x, 16);
        s.stroke(steam, s.art(0.8), 3.5);
    }
}

void stack(const Scene& s) {
    s.fill(Scene::ellipse(44, 12, 112, 112), s.art(0.22));
    s.shadow(44, 113, 120, 10);
    s.fill(Scene::rounded(40, 70, 120, 40, 8), s.deep());
    for (int i = 0; i < 7; ++i) {
        const double x = 44 + 16.5 * i;
        // The added 3 keeps the remainder from going negative for a negative variant. Variant 0
        // marks slots 0, 3 and 6, variant 1 marks 2 and 5, variant 2 marks 1 and 4.
        const bool pill = ((i + s.variant) % 3 + 3) % 3 == 0;
        s.fill(Scene::rounded(x, 74, 14, 32, 3), pill ? QBrush(Scene::ink()) : s.g());
        if (pill) s.fill(Scene::circle(x + 7, 90, 3.5), s.art());
    }
    s.p.save();
    // Moving the origin to the capsule's middle first makes it turn about its own centre; the pale
    // half is then laid over the left of the full shape.
    s.p.translate(146, 50);
    s.p.rotate(-32);
    s.fill(Scene::rounded(-19, -7.5, 38, 15, 7.5), s.art());
    s.fill(Scene::rounded(-19, -7.5, 19, 15, 7.5), Scene::ink());
    s.p.restore();
}

void hrv(const Scene& s) {
    s.fill(disc(), s.art(0.22));
    QPainterPath heart;
    heart.moveTo(100, 112);
    heart.cubicTo(80, 96, 58, 80, 62, 56);
    heart.cubicTo(66, 32, 96, 34, 100, 50);
    heart.cubicTo(104, 34, 134, 32, 138, 56);
    heart.cubicTo(142, 80, 120, 96, 100, 112);
    s.fill(heart, s.g());
    s.stroke(Scene::line({{76, 52}, {82, 46}}), Scene::ink(0.6), 4);
    // Stretches the three middle peaks and leaves the flat ends at y = 78: with 6 they sit at 56,
    // 102 and 50, with -4 at 66, 92 and 60.
    const double w = s.pick<double>({0, 6, -4});
    s.stroke(Scene::line({{36, 78},
                          {70, 78},
                          {80, 62 - w},
                          {92, 96 + w},
                          {104, 56 - w},
                          {114, 84},
                          {124, 78},
                          {164, 78}}),
             Scene::ink(), 4, Qt::RoundCap, Qt::RoundJoin);
}

void month(const Scene& s) {
    s.fill(disc(), s.art(0.22));
    s.shadow(50, 115, 108, 10);
    s.fill(Scene::rounded(54, 36, 92, 80, 10), Scene::ink());
    s.fill(Scene::rounded(54, 36, 92, 22, 10), s.g());
    // Squares off the lower corners of the rounded header, so that it meets the page in a straight
    // edge at y = 58.
    s.fill(Scene::rounded(54, 48, 92, 10, 0), s.g());
    s.fill(Scene::rounded(69, 28, 6, 16, 3), s.deep());
    s.fill(Scene::rounded(125, 28, 6, 16, 3), s.deep());
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 5; ++k) {
            // Numbers the 15 cells row by row and marks every fourth. Twice the variant is 0 or 2
            // modulo 4, so there are two patterns: cells 0, 4, 8, 12 for an even variant and 2, 6,
            // 10, 14 for an odd one.
            const bool on = ((5 * r + k + 2 * s.variant) % 4 + 4) % 4 == 0;
            s.fill(Scene::rounded(62 + 16 * k, 66 + 15 * r, 11, 10, 2.5), on ? s.art() : s.deep(0.18));
        }
}

void fitness(const Scene& s) {
    s.fill(disc(), s.art(0.22));
    s.shadow(44, 117, 112, 10);
    const QRectF dial(100 - 46, 96 - 46, 92, 92);
    // Angles run clockwise from +x on screen; Qt's run counter-clockwise.
    QPainterPath track;
    // Without this move arcTo() would first draw a line from the path's origin to the start of the
    // arc.
    track.arcMoveTo(dial, 180);
    track.arcTo(dial, 180, -180);
    s.stroke(track, s.deep(), 14);
    // The needle's angle, from 180 (left) to 360 (right), with 270 straight up. The filled arc
    // spans a - 180, so 290 fills 110 of the 180 degrees and puts the needle's tip near (113,
    // 60.3).
    const double a = s.pick<double>({290, 310, 270});
    QPainterPath value;
    value.arcMoveTo(dial, 180);
    value.arcTo(dial, 180, -(a - 180));
    s.stroke(value, s.g(), 14);
    const double rad = a * kPi / 180;
    s.stroke(Scene::line({{100, 96}, {100 + 38 * std::cos(rad), 96 + 38 * std::sin(rad)}}), Scene::ink(), 5);
    s.fill(Scene::circle(100, 96, 8), s.art());
    s.sparkle(150, 40, 7, Scene::ink());
}

void strength(const Scene& s) {
    s.fill(disc(), s.art(0.22));
    s.shadow(40, 115, 120, 10);
    s.p.save();
    // The barbell is laid out around (0, 0), so one rotation tilts it whole. The gradient of g()
    // starts from this moved origin too.
    s.p.translate(100, 82);
    s.p.rotate(s.pick<double>({-12, 0, 10}));
    s.fill(Scene::rounded(-44, -5, 88, 10, 5), s.deep());
    s.fill(Scene::rounded(-44, -24, 14, 48, 5), s.g());
    s.fill(Scene::rounded(30, -24, 14, 48, 5), s.g());
    s.fill(Scene::rounded(-56, -16, 12, 32, 4), Scene::ink());
    s.fill(Scene::rounded(44, -16, 12, 32, 4), Scene::ink());
    s.p.restore();
    s.sparkle(152, 36, 7, Scene::ink());
}

void plate(const Scene& s) {
    s.fill(disc(), s.art(0.22));
    s.shadow(46, 115, 108, 10);
    s.fill(Scene::circle(100, 76, 42), Scene::ink());
    s.fill(Scene::circle(100, 76, 32), s.deep(0.18));
    const std::array<QColor, 3> colours{s.art(), s.deep(), s.art()};
    for (int k = 0; k < 3; ++k) {
        // Three helpings 120 degrees apart, turned 40 more per variant. Since the middle one has
        // its own colour, the picture repeats after nine variants, not three, and so needs the
        // whole variant. A negative angle is fine here.
        const double t = (40.0 * s.variant + 120.0 * k) * kPi / 180;
        s.fill(Scene::circle(100 + 14 * std::cos(t), 76 + 14 * std::sin(t), 11), colours[size_t(k)]);
    }
    s.fill(Scene::rounded(40, 40, 6, 64, 3), s.deep());
    s.fill(Scene::rounded(154, 40, 6, 64, 3), s.deep());
}

// Also the picture for a key the scene table does not know.
void trophy(const Scene& s) {
    s.fill(disc(), s.art(0.22));
    s.shadow(60, 117, 80, 10);
    s.fill(Scene::rounded(74, 106, 52, 12, 4), s.deep());
    s.fill(Scene::rounded(92, 88, 16, 20, 3), s.deep());
    QPainterPath cup;
    cup.moveTo(66, 34);
    cup.lineTo(134, 34);
    cup.quadTo(134, 90, 100, 92);
    cup.quadTo(66, 90, 66, 34);
    cup.closeSubpath();
    s.fill(cup, s.g());
    s.stroke(Scene::ellipse(50, 38, 24, 24), s.art(), 6, Qt::FlatCap);
    s.stroke(Scene::ellipse(126, 38, 24, 24), s.art(), 6, Qt::FlatCap);
    s.sparkle(100, 58, s.pick<double>({11, 9, 13}), Scene::ink());
}

void sparkles(const Scene& s) {
    static constexpr std::array<std::array<double, 3>, 6> spots{
        {{36, 34, 6}, {168, 30, 5}, {172, 104, 4}, {30, 96, 4}, {150, 16, 3.5}, {46, 124, 3}}};
    for (int i = 0; i < 6; ++i)
        if ((i + s.variant) % 2 == 0) {
            const auto& spot = spots[size_t(i)];
            s.sparkle(spot[0], spot[1], spot[2], s.art(0.75));
        }
}

} // namespace

void paintReportScene(QPainter& painter, const QSizeF& size, const QString& scene, int variant,
                      const ReportMood& mood) {
    // The tighter side decides: a 300 × 140 target gives scale 1 and a margin of 50 left and
    // right.
    const double scale = std::min(size.height() / kHeight, size.width() / kWidth);
    // Written as a negation so that a NaN scale returns too, along with an empty or negative size.
    if (!(scale > 0)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((size.width() - kWidth * scale) / 2, (size.height() - kHeight * scale) / 2);
    painter.scale(scale, scale);
    // C++ remainders keep the sign, hence the second step: variant -1 becomes 2.
    const Scene s{painter, mood, variant, (variant % 3 + 3) % 3};
    using Draw = void (*)(const Scene&);
    // Keys match exactly, case included. A new scene needs its entry here and a larger array size.
    static const std::array<std::pair<QLatin1String, Draw>, 10> scenes{{
        {QLatin1String("sleep"), sleep},
        {QLatin1String("walk"), walk},
        {QLatin1String("training"), training},
        {QLatin1String("caffeine"), caffeine},
        {QLatin1String("stack"), stack},
        {QLatin1String("hrv"), hrv},
        {QLatin1String("month"), month},
        {QLatin1String("fitness"), fitness},
        {QLatin1String("strength"), strength},
        {QLatin1String("plate"), plate},
    }};
    Draw draw = trophy;
    for (const auto& [key, fn] : scenes)
        if (scene == key) {
            draw = fn;
            break;
        }
    draw(s);
    sparkles(s);
    painter.restore();
}

ReportSceneView::ReportSceneView(QString scene, int variant, ReportMood mood, QWidget* parent)
    : QWidget(parent), m_scene(std::move(scene)), m_variant(variant), m_mood(std::move(mood)) {
    setObjectName(QStringLiteral("reportScene"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
}

// No method changes the inputs after construction, so the view never has to ask for a repaint
// itself.
void ReportSceneView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintReportScene(p, QSizeF(size()), m_scene, m_variant, m_mood);
}

} // namespace vitrel
