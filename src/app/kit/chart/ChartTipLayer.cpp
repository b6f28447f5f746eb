/*
 * Turns pointer events over a chart into a hovered or pinned tip and paints that tip above the
 * chart. The mouse handlers ask ChartTips for an index into m_tips but keep only the tip's id in
 * m_state. Drawing goes the other way, from the ids back to a tip, its point and its bubble. The
 * point and the bubble are worked out again on each call, so after new tips or a resize a repaint
 * is enough.
 */
#include "app/kit/chart/ChartTipLayer.h"

#include "app/kit/chart/ChartView.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vitrel::kit {

namespace {

constexpr double kPadX = 8;
constexpr double kPadY = 6;
constexpr double kSpacing = 2;
constexpr double kRadius = 7;
constexpr double kDot = 10;
constexpr double kDotRing = 2;

QFont titleFont() {
    return textFont(TextStyle::Caption, QFont::DemiBold);
}

QFont lineFont() {
    return textFont(TextStyle::Caption);
}

} // namespace

// The chart becomes the Qt parent and so deletes the layer, while `geometry` is only borrowed. The
// event filter is how the layer learns of the chart's resizes, and show() is needed because a
// child added to a visible parent starts hidden.
ChartTipLayer::ChartTipLayer(QWidget* chart, const ChartGeometry* geometry)
    : QWidget(chart), m_geometry(geometry) {
    setObjectName(QStringLiteral("chartTips"));
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // do nothing.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(chart->rect());
    chart->installEventFilter(this);
    raise();
    show();
}

QRectF ChartTipLayer::plot() const {
    return ChartTips::plot(*m_geometry, QSizeF(size()));
}

std::optional<ChartTip> ChartTipLayer::shownTip() const {
    const auto i = ChartTips::shown(m_tips, m_state);
    if (!i) return std::nullopt;
    return m_tips[size_t(*i)];
}

// Can be empty although a tip is shown, when an axis cannot place its values, so callers test
// both.
std::optional<QPointF> ChartTipLayer::shownPoint() const {
    const auto tip = shownTip();
    if (!tip) return std::nullopt;
    return ChartTips::position(*tip, *m_geometry, plot());
}

std::optional<QRectF> ChartTipLayer::bubbleRect() const {
    const auto tip = shownTip();
    const auto p = shownPoint();
    if (!tip || !p) return std::nullopt;
    const QSizeF s = bubbleSize(*tip);
    return QRectF(ChartTips::place(*p, s, QSizeF(size())), s);
}

// Adds up the same rows paintBubble draws, so a change to one needs the other. A title 14 high
// with two lines of 13 gives 14 + 2 * (2 + 13) = 44, and 56 with the padding.
QSizeF ChartTipLayer::bubbleSize(const ChartTip& tip) {
    const QFontMetricsF head(titleFont());
    const QFontMetricsF body(lineFont());
    double w = head.horizontalAdvance(tip.title);
    double h = head.height();
    for (const QString& line : tip.lines) {
        w = std::max(w, body.horizontalAdvance(line));
        h += kSpacing + body.height();
    }
    return QSizeF(std::ceil(w + 2 * kPadX), std::ceil(h + 2 * kPadY));
}

void ChartTipLayer::setHovered(std::optional<QString> id) {
    // Moving within reach of the same tip neither repaints nor emits the signal.
    if (id == m_state.hovered) return;
    m_state.hovered = std::move(id);
    update();
    Q_EMIT stateChanged();
}

void ChartTipLayer::mouseMoveEvent(QMouseEvent* event) {
    const auto i = ChartTips::nearest(m_tips, *m_geometry, plot(), event->position(), m_match);
    setHovered(i ? std::optional<QString>(m_tips[size_t(*i)].id) : std::nullopt);
}

void ChartTipLayer::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void ChartTipLayer::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so a
    // press dragged off the chart is dropped here.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const auto i = ChartTips::nearest(m_tips, *m_geometry, plot(), event->position(), m_match);
    const ChartTip* tip = i ? &m_tips[size_t(*i)] : nullptr;
    // click() edits m_state in place, so this copy is the only way to tell whether the pin
    // changed.
    const TipState before = m_state;
    const auto picked = ChartTips::click(m_state, tip, bool(m_onPick));
    if (m_state != before) {
        update();
        Q_EMIT stateChanged();
    }
    // Last, and through a copy: the page may replace this chart's tips and
    // pick action, or drop the chart, from inside the pick.
    if (picked) {
        const TipPick pick = m_onPick;
        pick(*picked);
    }
}

bool ChartTipLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ChartTipLayer::paintEvent(QPaintEvent*) {
    const auto tip = shownTip();
    const auto p = shownPoint();
    if (!tip || !p) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plot();
    const QPalette& pal = palette();
    // Half a unit to the left centres the one-wide rule on the point.
    painter.fillRect(QRectF(p->x() - 0.5, area.top(), 1, area.height()),
                     Design::withOpacity(Design::primary(pal), 0.18));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Design::card(pal));
    // A card-coloured disc of radius 5 under a coloured one of radius 3 leaves a ring 2 wide,
    // which sets the dot off from the marks.
    painter.drawEllipse(*p, kDot / 2, kDot / 2);
    painter.setBrush(tip->color.isValid() ? tip->color : Design::accent(pal));
    painter.drawEllipse(*p, kDot / 2 - kDotRing, kDot / 2 - kDotRing);
    if (const auto box = bubbleRect()) paintBubble(painter, *tip, *box);
}

void ChartTipLayer::paintBubble(QPainter& p, const ChartTip& tip, const QRectF& box) const {
    const QPalette& pal = palette();
    // A soft shadow: a few widening, fading outlines below the bubble.
    p.setPen(Qt::NoPen);
    // Goes from the widest outline to the narrowest. The opacity rises from 0.015 at i = 4 to 0.06
    // at i = 1, and the overlapping fills add up towards the bubble.
    for (int i = 4; i >= 1; --i) {
        QPainterPath shadow;
        const QRectF r = box.translated(0, 2).adjusted(-i, -i, i, i);
        shadow.addRoundedRect(r, kRadius + i, kRadius + i);
        p.fillPath(shadow, QColor::fromRgbF(0, 0, 0, 0.12f / 4 * float(5 - i) / 2));
    }
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, Design::withOpacity(Design::card(pal), 0.96));
    QPainterPath border;
    // Inset by half the pen's width, so the 0.5 stroke stays within the box.
    border.addRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), kRadius - 0.25, kRadius - 0.25);
    p.strokePath(border, QPen(Design::line(pal), 0.5));

    const QFont head = titleFont();
    const QFont body = lineFont();
    const QFontMetricsF headMetrics(head);
    const QFontMetricsF bodyMetrics(body);
    double y = box.top() + kPadY;
    p.setFont(head);
    p.setPen(Design::primary(pal));
    p.drawText(QPointF(box.left() + kPadX, y + headMetrics.ascent()), tip.title);
    y += headMetrics.height();
    p.setFont(body);
    p.setPen(Design::secondary(pal));
    for (const QString& line : tip.lines) {
        y += kSpacing;
        p.drawText(QPointF(box.left() + kPadX, y + bodyMetrics.ascent()), line);
        y += bodyMetrics.height();
    }
}

ChartTipLayer* attachChartTips(QWidget* chart, const ChartGeometry* geometry, std::vector<ChartTip> tips,
                               ChartTipMatch match, TipPick onPick) {
    // Looks at direct children only, so the layer of a chart nested deeper is not taken for this
    // one's.
    auto* layer = chart->findChild<ChartTipLayer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!layer) layer = new ChartTipLayer(chart, geometry);
    layer->m_geometry = geometry;
    layer->m_tips = std::move(tips);
    layer->m_match = match;
    layer->m_onPick = std::move(onPick);
    layer->update();
    return layer;
}

ChartTipLayer* attachChartTips(ChartView* chart, std::vector<ChartTip> tips, ChartTipMatch match,
                               TipPick onPick) {
    // The view is passed twice, as the widget to cover and as the geometry that places the tips.
    return attachChartTips(chart, chart, std::move(tips), match, std::move(onPick));
}

} // namespace vitrel::kit
