/*
 * Draws eight areas as wedges of an octagon round a central disc and reports which one the user
 * picks. Geometry and painting use a fixed square of design units; scale(), toDesign() and
 * fromDesign() link it to the widget's real size, and mouse points pass through toDesign() before
 * hit() looks at them. The static geometry serves both drawing and hit testing, so what is clicked
 * matches what is seen. Picks by mouse or arrow key are emitted as a signal and leave the
 * selection alone; it changes through setBoard(), which also repaints.
 */
#include "app/pages/home/BaguaMap.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/ReadableShade.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/pages/home/HomeText.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace vitrel {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
const QString kDiscTip = QStringLiteral("Average of the areas with a score, except Light (a watch estimate)");

// Sizes here are in design units, since the painter is scaled before it draws the text.
QFont trigramFont() {
    QFont f = kit::textFont(kit::TextStyle::Body);
    f.setPixelSize(16);
    return f;
}

QFont balanceFont() {
    QFont f = kit::textFont(kit::TextStyle::Body, QFont::Bold);
    f.setPixelSize(44);
    return f;
}

QFont captionTwoTracked() {
    QFont f = kit::textFont(kit::TextStyle::Caption2, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}

QPointF designCentre() {
    return {BaguaMap::kSide / 2, BaguaMap::kSide / 2};
}

// `ink` for a text in `font` drawn at `scale` that reads on each of `grounds`.
QColor baguaInk(const QColor& ink, const QFont& font, double scale, const std::vector<QColor>& grounds) {
    // pixelSize() is -1 for a font set in points, so QFontInfo supplies the real size then. The
    // scale gives the size on screen, on which the needed contrast depends: 44 units at scale 0.5
    // are judged as 22 px.
    const double px = (font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize()) * scale;
    return kit::readableShade(ink, grounds, kit::TextInk::need(px, font.weight() >= QFont::Bold));
}

} // namespace

// ---- Pure geometry ----

QPointF BaguaMap::polar(const QPointF& c, double d, double degrees) {
    // Angles run clockwise from straight up, and y grows downwards: 0° lies above the centre, 90°
    // to its right. Wedges, dots, labels and marks share this convention.
    const double a = degrees * kDegree;
    return {c.x() + d * std::sin(a), c.y() - d * std::cos(a)};
}

QPainterPath BaguaMap::octagon(const QPointF& c, double r) {
    QPainterPath path;
    for (int k = 0; k < 8; ++k) {
        // Starting at 22.5° turns the flat sides, not the corners, towards the eight area
        // directions. The corners fall where neighbouring wedges meet.
        const QPointF corner = polar(c, r, 22.5 + 45.0 * k);
        if (k == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    path.closeSubpath();
    return path;
}

QPainterPath BaguaMap::wedge(int index, double fraction, const QRectF& rect) {
    const QPointF c = rect.center();
    // The shorter side of the rectangle sets the radius, and the fraction then shrinks the wedge
    // towards the centre. At fraction 1 its outer edge is one side of the octagon.
    const double r = std::min(rect.width(), rect.height()) * 0.5 * fraction;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(c);
    // The wedge reaches 22.5° to either side of its direction: index 2 spans 67.5° to 112.5° and
    // points right.
    path.lineTo(polar(c, r, index * 45.0 - 22.5));
    path.lineTo(polar(c, r, index * 45.0 + 22.5));
    path.closeSubpath();
    return path;
}

// Keeps a fifth of the radius for a score of 0, so that even the lowest score shows a wedge: 0
// gives 0.2, 50 gives 0.6 and 100 gives 1. Nothing is clamped, so a score over 100 would reach
// past the edge.
double BaguaMap::fillFraction(qint64 score) {
    return double(score) * 0.8 / 100 + 0.2;
}

QColor BaguaMap::wedgeColor(const HomeBoard::Area& area, bool selected) {
    if (area.below()) return selected ? kit::HomeColor::lowStrong() : kit::HomeColor::low();
    return selected ? kit::HomeColor::okStrong() : kit::HomeColor::ok();
}

std::optional<QLineF> BaguaMap::usualMark(const HomeBoard::Area& area, const QPointF& c, double r) {
    if (!area.usual) return std::nullopt;
    const double theta = HomeBoard::index(area.kind) * 45.0;
    // A wedge's outer edge is flat, and its middle lies at cos 22.5° of the corner distance. With
    // that factor the mark falls on the edge that a score equal to the usual would have: for
    // radius 100 and a usual of 50, at about 55.4.
    const double d = r * std::cos(22.5 * kDegree) * fillFraction(*area.usual);
    const QPointF p = polar(c, d, theta);
    // This vector is at right angles to the wedge's direction, so the mark lies parallel to the
    // outer edge, 26 units long.
    const QPointF across(13 * std::cos(theta * kDegree), 13 * std::sin(theta * kDegree));
    return QLineF(p - across, p + across);
}

// Dots stand 5° apart on an arc 16 units outside the radius. Dot 0 is 15° before the area's
// direction, dot 3 is on it and dot 6 is 15° after.
QPointF BaguaMap::dotCentre(int index, int j, const QPointF& c, double r) {
    return polar(c, r + 16, index * 45.0 - 15 + j * 5.0);
}

QPointF BaguaMap::labelCentre(int index, const QPointF& c) {
    return polar(c, kLabelDistance, index * 45.0);
}

QRectF BaguaMap::labelRect(int index, const QPointF& c, const QSizeF& content) {
    // Leaves 8 units at the left and right and 3 above and below the texts, but the box does not
    // get smaller than the minimum.
    const QSizeF size(std::max(content.width() + 16, kLabelMinimum.width()),
                      std::max(content.height() + 6, kLabelMinimum.height()));
    QRectF box(QPointF(), size);
    box.moveCenter(labelCentre(index, c));
    // The texts stay inside the map's square, which is all the widget paints.
    QRectF texts(QPointF(), content);
    texts.moveCenter(box.center());
    // Shifts by as much as the texts stick out: 5 units past the left edge give +5, 4 past the
    // right edge give -4. The padding is not counted, so the box itself may still overhang the
    // square.
    const double dx = std::max(0.0, -texts.left()) - std::max(0.0, texts.right() - kSide);
    const double dy = std::max(0.0, -texts.top()) - std::max(0.0, texts.bottom() - kSide);
    return box.translated(dx, dy);
}

// Puts a missing score or usual into words, so the spoken text keeps the same shape for an area
// without data.
QString BaguaMap::accessibleLabel(const HomeBoard::Area& area) {
    QString text = HomeBoard::title(area.kind) + QStringLiteral(", ");
    text += area.score ? HomeText::score(area.score) + QStringLiteral(" of 100") : QStringLiteral("no data");
    text += QStringLiteral(", usual ");
    text += area.usual ? HomeText::score(area.usual) : QStringLiteral("unknown");
    return text;
}

// Tests in the reverse of the painting order, so the topmost shape wins: disc, then labels, then
// wedges. The point and the label boxes must be in design units. The disc and empty ground yield
// no kind, which is how the callers tell that there is nothing to pick.
BaguaMap::Hit BaguaMap::hit(const HomeBoard& home, const std::array<QRectF, 8>& labels,
                            const QPointF& point) {
    const QPointF c = designCentre();
    if (QLineF(c, point).length() <= kDiscRadius) return {Hit::Target::Disc, std::nullopt};
    // Later buttons lie above earlier ones.
    for (auto it = home.areas.rbegin(); it != home.areas.rend(); ++it)
        if (labels[size_t(HomeBoard::index(it->kind))].contains(point)) return {Hit::Target::Label, it->kind};
    const QRectF frame(c.x() - kRadius, c.y() - kRadius, 2 * kRadius, 2 * kRadius);
    // Uses the full wedge rather than the part filled by the score, so an area with a low score or
    // none is as easy to hit as the others.
    for (auto it = home.areas.rbegin(); it != home.areas.rend(); ++it)
        if (wedge(HomeBoard::index(it->kind), 1, frame).contains(point))
            return {Hit::Target::Wedge, it->kind};
    return {};
}

// ---- The widget ----

BaguaMap::BaguaMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("baguaMap"));
    setFocusPolicy(Qt::StrongFocus);
    // The focus edge is painted in paintMap() instead.
    kit::drawsOwnFocus(this);
    // Without tracking, move events would arrive only while a button is held, and the cursor would
    // not change on hovering.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Week map"));
}

void BaguaMap::setBoard(const HomeBoard& home, std::optional<HomeBoard::Kind> selected) {
    // An unchanged board returns early, which saves a repaint and a rebuilt description.
    if (m_home == home && m_selected == selected) return;
    m_home = home;
    m_selected = selected;
    QStringList lines;
    for (const auto& area : m_home.areas)
        lines.append(accessibleLabel(area));
    setAccessibleDescription(lines.join(QStringLiteral("; ")));
    update();
}

void BaguaMap::setEdge(int edge) {
    if (edge == m_edge) return;
    m_edge = edge;
    // The size policy is fixed, so the map gets its new size when the layout asks for sizeHint()
    // again.
    updateGeometry();
}

double BaguaMap::scale() const {
    // The shorter side decides, so the whole square fits; toDesign() and fromDesign() centre it
    // along the longer side.
    return std::min(width(), height()) / kSide;
}

QPointF BaguaMap::toDesign(const QPointF& point) const {
    const double s = scale();
    // A widget without any size has scale 0, and the division below would have no meaning.
    if (s <= 0) return {};
    const QPointF origin((width() - kSide * s) / 2, (height() - kSide * s) / 2);
    return (point - origin) / s;
}

// The inverse of toDesign(). Both must work out the same origin, or clicks would land beside what
// is painted.
QPointF BaguaMap::fromDesign(const QPointF& point) const {
    const double s = scale();
    const QPointF origin((width() - kSide * s) / 2, (height() - kSide * s) / 2);
    return origin + point * s;
}

// Measuring and drawing both take their fonts from here, so the label boxes fit the text as it is
// drawn.
QFont BaguaMap::legible(const QFont& font) const {
    return kit::legibleAt(font, scale());
}

// Measures the three lines of a label: the widest one and the sum of their heights. The fonts must
// match those in paintLabel(), or the texts would sit off centre in their box.
QSizeF BaguaMap::labelContent(const HomeBoard::Area& area) const {
    const QFontMetricsF trigram(legible(trigramFont()));
    const QFontMetricsF title(legible(kit::textFont(kit::TextStyle::Caption, QFont::DemiBold)));
    const QFontMetricsF score(legible(kit::textFont(kit::TextStyle::Title2, QFont::Bold)));
    const double w = std::max({trigram.horizontalAdvance(HomeBoard::trigram(area.kind)),
                               title.horizontalAdvance(HomeBoard::title(area.kind)),
                               score.horizontalAdvance(HomeText::score(area.score))});
    return {w, trigram.height() + title.height() + score.height()};
}

std::array<QRectF, 8> BaguaMap::labelRects() const {
    // Filled by area index, not by position in the board. An area that is not on the board leaves
    // an empty rectangle.
    std::array<QRectF, 8> rects{};
    for (const auto& area : m_home.areas) {
        const int i = HomeBoard::index(area.kind);
        rects[size_t(i)] = labelRect(i, designCentre(), labelContent(area));
    }
    return rects;
}

QSize BaguaMap::sizeHint() const {
    return {m_edge, m_edge};
}

void BaguaMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF origin = fromDesign(QPointF(0, 0));
    // The origin is in widget pixels, so the shift has to come before the scaling.
    p.translate(origin);
    p.scale(scale(), scale());
    paintMap(p);
}

void BaguaMap::paintMap(QPainter& p) const {
    // Paints from back to front: wedges, grid, focus edge, marks and dots, labels, disc. hit()
    // relies on this order, so a change here needs the same change there.
    const QPointF c = designCentre();
    const QRectF frame(c.x() - kRadius, c.y() - kRadius, 2 * kRadius, 2 * kRadius);
    const QColor primary = kit::Design::primary(palette());
    // Wedges, in board order.
    for (const auto& area : m_home.areas) {
        const int i = HomeBoard::index(area.kind);
        const bool selected = m_selected == area.kind;
        // The faint full wedge is drawn for an area without a score too, so its place on the map
        // stays visible.
        p.fillPath(wedge(i, 1, frame), kit::Design::withOpacity(primary, selected ? 0.1 : 0.055));
        if (area.score) p.fillPath(wedge(i, fillFraction(*area.score), frame), wedgeColor(area, selected));
    }
    paintGrid(p, c);
    // The keyboard's arrows pick areas here: an edge in the focus colour (as
    // the shared ring would draw it) shows it has the focus, 2.5 px wide and
    // 3 px clear of the map's own edge at any scale (the sides of an octagon
    // stand cos 22.5° of its radius out).
    if (kit::focusShows(this) && scale() > 0) {
        // One widget pixel in design units. At scale 0.5 it is 2, so the middle of the line lies
        // 4.25 × 2 = 8.5 units outside the sides, which takes a radius about 9.2 larger.
        const double px = 1 / scale();
        const double out = (3 + 2.5 / 2) * px / std::cos(std::numbers::pi / 8);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kit::focusColor(palette()), 2.5 * px, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(octagon(c, kRadius + out));
    }
    for (const auto& area : m_home.areas)
        paintArea(p, area, c);
    const auto rects = labelRects();
    for (const auto& area : m_home.areas)
        paintLabel(p, area, rects[size_t(HomeBoard::index(area.kind))]);
    paintDisc(p, c);
}

void BaguaMap::paintGrid(QPainter& p, const QPointF& c) const {
    const QColor reading = kit::Design::reading(palette());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kit::Design::withOpacity(reading, 0.7), 1));
    // By fillFraction() these rings stand for scores of 25, 50 and 75; the outer edge stands for
    // 100.
    for (double f : {0.4, 0.6, 0.8})
        p.drawPath(octagon(c, kRadius * f));
    p.setPen(QPen(reading, 3));
    // The spokes run to the octagon's corners and cover the seams between neighbouring wedges.
    for (int k = 0; k < 8; ++k)
        p.drawLine(c, polar(c, kRadius, 22.5 + 45.0 * k));
    p.setPen(QPen(kit::Design::line(palette()), 1));
    p.drawPath(octagon(c, kRadius));
}

void BaguaMap::paintArea(QPainter& p, const HomeBoard::Area& area, const QPointF& c) const {
    const int i = HomeBoard::index(area.kind);
    if (const auto mark = usualMark(area, c, kRadius)) {
        p.setPen(QPen(kit::Design::primary(palette()), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(*mark);
    }
    // A day has three states: true is a filled dot, false a hollow ring and no value a small faint
    // dot.
    for (size_t j = 0; j < area.week.size(); ++j) {
        const QPointF q = dotCentre(i, int(j), c, kRadius);
        const auto& day = area.week[j];
        if (day && *day) {
            p.setPen(Qt::NoPen);
            p.setBrush(kit::HomeColor::dot());
            p.drawEllipse(q, 4, 4);
        } else if (day) {
            p.setPen(QPen(kit::HomeColor::lowStrong(), 1.5));
            p.setBrush(Qt::NoBrush);
            // Half of the 1.5 pen lies outside the radius, so the ring is 4 units out at its edge,
            // as large as the filled dot.
            p.drawEllipse(q, 3.25, 3.25);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(kit::Design::withOpacity(kit::Design::secondary(palette()), 0.5));
            p.drawEllipse(q, 2, 2);
        }
    }
    p.setBrush(Qt::NoBrush);
}

void BaguaMap::paintLabel(QPainter& p, const HomeBoard::Area& area, const QRectF& box) const {
    const bool selected = m_selected == area.kind;
    if (selected) {
        QPainterPath back;
        back.addRoundedRect(box, 10, 10);
        p.fillPath(back, kit::Design::withOpacity(kit::Design::accent(palette()), 0.12));
    }
    const QSizeF content = labelContent(area);
    // The stack of lines is centred on the box as labelRect() placed it, including any shift that
    // keeps the texts inside the square.
    double y = box.center().y() - content.height() / 2;
    // What lies under the label: its wedge's faint fill (and the selection's
    // tint) over the page, at its middle and two corners.
    std::vector<QColor> grounds;
    // The painter's transform takes the box from design units to widget coordinates, which the
    // lookup of the ground uses. The inset of 2 pixels keeps the sampled corners within the box.
    const QRectF shown = p.transform().mapRect(box).adjusted(2, 2, -2, -2);
    for (const QPointF& at : {shown.center(), shown.topLeft(), shown.bottomRight()}) {
        // The opacities repeat those of the wedge fill in paintMap() and of the selection's tint
        // above. If one changes, the other must follow, or the ink is matched to a ground that is
        // not there.
        QColor ground = kit::Design::blended(
            kit::Design::withOpacity(kit::Design::primary(palette()), selected ? 0.1 : 0.055),
            kit::TextInk::groundAt(this, at));
        if (selected)
            ground =
                kit::Design::blended(kit::Design::withOpacity(kit::Design::accent(palette()), 0.12), ground);
        grounds.push_back(ground);
    }
    // Draws one line of the label and moves y down by its height, so the calls below must come in
    // reading order.
    const auto line = [&](const QFont& designed, const QColor& color, const QString& text) {
        const QFont font = legible(designed);
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(baguaInk(color, font, scale(), grounds));
        p.drawText(QRectF(box.left(), y, box.width(), fm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                   text);
        y += fm.height();
    };
    line(trigramFont(), kit::Design::secondary(palette()), HomeBoard::trigram(area.kind));
    line(kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
         selected ? kit::Design::accent(palette()) : kit::Design::secondary(palette()),
         HomeBoard::title(area.kind));
    line(kit::textFont(kit::TextStyle::Title2, QFont::Bold), kit::Design::primary(palette()),
         HomeText::score(area.score));
}

void BaguaMap::paintDisc(QPainter& p, const QPointF& c) const {
    // A soft shadow below the disc, then the disc and its hairline.
    const QPointF shadowCentre = c + QPointF(0, 4);
    QRadialGradient shadow(shadowCentre, kDiscRadius + 12);
    // The share of the gradient's radius that the disc takes up. The shadow keeps its full
    // strength as far as this stop and fades out over the last 12 units.
    const double inner = kDiscRadius / (kDiscRadius + 12);
    shadow.setColorAt(0, QColor(0, 0, 0, 31));
    shadow.setColorAt(inner, QColor(0, 0, 0, 31));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(shadowCentre, kDiscRadius + 12, kDiscRadius + 12);
    p.setBrush(kit::Design::card(palette()));
    p.drawEllipse(c, kDiscRadius, kDiscRadius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kit::Design::withOpacity(kit::Design::line(palette()), 0.6), 0.5));
    // Half the pen's width is taken off the radius, so the hairline ends exactly at the disc's
    // edge.
    p.drawEllipse(c, kDiscRadius - 0.25, kDiscRadius - 0.25);

    struct Line {
        QFont font;
        QColor color;
        QString text;
    };
    std::vector<Line> lines{
        {legible(captionTwoTracked()), kit::Design::secondary(palette()), QStringLiteral("BALANCE")},
        {legible(balanceFont()), kit::Design::accent(palette()), HomeText::score(m_home.balance)},
    };
    // The third line appears only with a usual balance. The height is summed from the lines
    // present, so the stack is centred with two lines or three.
    if (m_home.usualBalance)
        lines.push_back({legible(kit::textFont(kit::TextStyle::Caption)), kit::Design::secondary(palette()),
                         QStringLiteral("usual ") + HomeText::score(m_home.usualBalance)});
    // Two units between neighbouring lines: 2 in total for two lines, 4 for three. The step after
    // each line below uses the same gap.
    double height = 2.0 * double(lines.size() - 1);
    for (const auto& l : lines)
        height += QFontMetricsF(l.font).height();
    double y = c.y() - height / 2;
    for (const auto& l : lines) {
        const double h = QFontMetricsF(l.font).height();
        p.setFont(l.font);
        // The texts lie wholly on the disc, so its card colour is the one ground to be read
        // against.
        p.setPen(baguaInk(l.color, l.font, scale(), {kit::Design::card(palette())}));
        p.drawText(QRectF(c.x() - kDiscRadius, y, 2 * kDiscRadius, h), Qt::AlignCenter, l.text);
        y += h + 2;
    }
}

void BaguaMap::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Remembers where the press began; nothing is picked until the release.
    m_pressed = hit(m_home, labelRects(), toDesign(event->position()));
    event->accept();
}

void BaguaMap::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const Hit released = hit(m_home, labelRects(), toDesign(event->position()));
    // Takes the press and clears it in one step, so a later release without a press of its own
    // finds nothing to match.
    const Hit pressed = std::exchange(m_pressed, Hit{});
    // A click is a press and a release on the same button.
    if (released.kind && released == pressed) Q_EMIT picked(*released.kind);
    event->accept();
}

void BaguaMap::mouseMoveEvent(QMouseEvent* event) {
    const Hit over = hit(m_home, labelRects(), toDesign(event->position()));
    // The disc has no kind and keeps the arrow, as a click there picks nothing.
    setCursor(over.kind ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void BaguaMap::keyPressEvent(QKeyEvent* event) {
    // Passing the key on matters here: with no areas, the remainder by n below would divide by
    // zero.
    if (m_home.areas.empty()) return QWidget::keyPressEvent(event);
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    default:
        // Other keys go to the base class, so they are not swallowed by the map.
        return QWidget::keyPressEvent(event);
    }
    // Steps round the areas in board order from the one selected.
    const auto n = qsizetype(m_home.areas.size());
    qsizetype at = -1;
    for (qsizetype i = 0; i < n; ++i)
        if (m_selected == m_home.areas[size_t(i)].kind) at = i;
    // With nothing selected, any arrow picks the first area. Otherwise n is added before the
    // second remainder because C++ gives -1 % 8 as -1: from 0 a step back gives (-1 + 8) % 8 = 7,
    // the last of eight.
    const qsizetype next = at < 0 ? 0 : ((at + step) % n + n) % n;
    Q_EMIT picked(m_home.areas[size_t(next)].kind);
    event->accept();
}

bool BaguaMap::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tip belongs to the disc alone, so a tip still showing is hidden once the pointer
        // rests elsewhere.
        if (hit(m_home, labelRects(), toDesign(help->pos())).target == Hit::Target::Disc)
            QToolTip::showText(help->globalPos(), kDiscTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void BaguaMap::changeEvent(QEvent* event) {
    // Colours are read from the palette while painting, so a repaint is enough to take up the new
    // ones.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace vitrel
