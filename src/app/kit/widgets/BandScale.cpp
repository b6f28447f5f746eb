/*
 * Lays out and paints a scale of coloured bands with its markers, names and caption. The
 * constructor cuts the bands to the range once, and painting maps those segments to pixels through
 * the static helpers, which hold the arithmetic and need no widget. Heights are fixed by the bar's
 * height and the text rows shown, while horizontal places are worked out from the current width at
 * each paint. The offsets in totalHeight(), barRect() and paintEvent() describe one layout and
 * must change together.
 */
#include "app/kit/widgets/BandScale.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "common/Numbers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vitrel::kit {

namespace {

// Comparisons with NaN are false but infinities would pass, hence the finite checks. A range that
// gets through has a span above zero, which the divisions below rely on.
bool drawable(const BandScale::Range& scale) {
    return std::isfinite(scale.lower) && std::isfinite(scale.upper) && scale.lower < scale.upper;
}

QString oneDecimal(double x) {
    return std::isfinite(x) ? fixed(x, 1) : HealthFormat::missing();
}

int captionHeight() {
    return QFontMetrics(textFont(TextStyle::Caption2)).height();
}

} // namespace

std::vector<BandScale::Segment> BandScale::segments(const std::vector<Band>& bands, const Range& scale) {
    std::vector<Segment> out;
    if (!drawable(scale)) return out;
    double r = scale.lower;
    // For a range of 15 to 40 and upper bounds 12, 18.5, 25 and 50, the first band is skipped and
    // the rest become 15 to 18.5, 18.5 to 25 and 25 to 40. The order of the arguments to std::min
    // matters: with band.to first a NaN comes through, with the range's bound first it would turn
    // into that bound.
    for (const Band& band : bands) {
        // A NaN bound compares false both ways and is skipped with the band.
        const double hi = std::min(band.to, scale.upper);
        if (r < hi) {
            out.push_back({band, r, hi});
            r = hi;
        }
    }
    return out;
}

std::optional<double> BandScale::position(double value, const Range& scale, double width) {
    if (!drawable(scale) || !std::isfinite(value)) return std::nullopt;
    const double pinned = std::clamp(value, scale.lower, scale.upper);
    // On a range of 15 to 40 and a width of 200, the value 27.5 gives 12.5 / 25 * 200 = 100, and
    // 45 is pinned to 200.
    return (pinned - scale.lower) / (scale.upper - scale.lower) * width;
}

double BandScale::segmentWidth(const Segment& segment, const Range& scale, double width) {
    if (!drawable(scale)) return 0;
    // The gap comes off the far end, as the segment's start stays where position() puts it. A band
    // of 3.5 on a span of 25 and a width of 200 gets 28 - 2 = 26, and one whose share is under the
    // gap gets 0.
    return std::max(0.0, (segment.to - segment.from) / (scale.upper - scale.lower) * width - kGap);
}

QRectF BandScale::labelFrame(const Segment& segment, const Range& scale, double width) {
    if (!drawable(scale)) return {};
    const double span = scale.upper - scale.lower;
    const double x = (segment.from - scale.lower) / span * width;
    // The whole band's share: only the bar segments leave the gap, so a name
    // centred in its frame sits under the middle of its band's value range.
    return {x, 0, std::max(0.0, (segment.to - segment.from) / span * width), double(kLabelRowHeight)};
}

QString BandScale::caption(double start, double value) {
    return QStringLiteral("\u25CB Start ") + oneDecimal(start) + QStringLiteral("   \u25CF Now ") +
           oneDecimal(value);
}

QColor BandScale::toneColor(BodyReport::Tone tone, const QPalette& palette) {
    switch (tone) {
    case BodyReport::Tone::Under:
        return QColor::fromRgbF(0.36f, 0.55f, 0.86f);
    case BodyReport::Tone::Good:
        return Design::accent(palette);
    case BodyReport::Tone::Ok:
        return QColor::fromRgbF(0.89f, 0.62f, 0.20f);
    case BodyReport::Tone::Low:
        return QColor::fromRgbF(0.86f, 0.33f, 0.30f);
    }
    // Reached only by a value that is none of the enumerators.
    return Design::accent(palette);
}

// Members are initialised in the order of their declaration, so m_segments has to stay declared
// after m_bands and m_scale, which it is computed from. A negative or NaN height becomes 0.
BandScale::BandScale(double value, std::optional<double> start, std::vector<Band> bands, Range scale,
                     double height, bool showLabels, QWidget* parent)
    : QWidget(parent), m_value(value), m_start(start), m_bands(std::move(bands)), m_scale(scale),
      m_height(std::max(0.0, height)), m_showLabels(showLabels), m_segments(segments(m_bands, m_scale)) {
    setObjectName(QStringLiteral("bandScale"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(totalHeight());
    if (showsCaption()) setAccessibleDescription(caption(*m_start, m_value));
}

int BandScale::totalHeight() const {
    // The value marker is 6 taller than the bar, and the other 2 leave a point free above and
    // below it. A bar of 10 takes 18, or 37 with the row of names.
    int h = int(std::ceil(m_height + 8));
    if (m_showLabels) h += kSpacing + kLabelRowHeight;
    if (showsCaption()) h += kSpacing + captionHeight();
    return h;
}

int BandScale::heightForWidth(int) const {
    return totalHeight();
}

QSize BandScale::sizeHint() const {
    return {240, totalHeight()};
}

QSize BandScale::minimumSizeHint() const {
    return {int(std::ceil(2 * inset())) + 40, totalHeight()};
}

QRectF BandScale::barRect() const {
    // A bar of 10 has an inset of 8, so a widget 240 wide leaves 224 for the bar. In a widget
    // narrower than both insets the width stops at 0.
    const double w = std::max(0.0, width() - 2 * inset());
    const double areaHeight = m_height + 8;
    return {inset(), (areaHeight - m_height) / 2, w, m_height};
}

std::optional<QPointF> BandScale::markerCentre(double value) const {
    const QRectF bar = barRect();
    const auto x = position(value, m_scale, bar.width());
    if (!x) return std::nullopt;
    return QPointF(bar.left() + *x, bar.center().y());
}

void BandScale::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF bar = barRect();
    const double w = bar.width();

    // The bands, clipped to one capsule.
    if (!m_segments.empty() && m_height > 0) {
        QPainterPath capsule;
        capsule.addRoundedRect(bar, m_height / 2, m_height / 2);
        p.save();
        p.setClipPath(capsule);
        for (const Segment& s : m_segments) {
            // The position has a value here: segments exist only for a drawable range, and each
            // starts at a finite point within it.
            const double x = bar.left() + *position(s.from, m_scale, w);
            p.fillRect(QRectF(x, bar.top(), segmentWidth(s, m_scale, w), m_height),
                       Design::withOpacity(toneColor(s.band.tone, pal), kBarOpacity));
        }
        p.restore();
    }

    // A circle of `diameter` with a border of `border` drawn inside its edge.
    const auto marker = [&](QPointF centre, double diameter, const QColor& fill, const QColor& edge,
                            double border) {
        const QRectF outer(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(outer);
        // A pen is centred on its path, so the ellipse shrinks by half the border to keep the
        // stroke inside the outer circle.
        const double half = border / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(edge, border));
        p.drawEllipse(outer.adjusted(half, half, -half, -half));
    };
    // The start marker goes first, so the value marker lies on top where the two overlap.
    if (m_start)
        if (const auto c = markerCentre(*m_start))
            marker(*c, m_height + 4, Design::card(pal), Design::withOpacity(Design::primary(pal), 0.6), 1.5);
    if (const auto c = markerCentre(m_value))
        marker(*c, m_height + 6, Design::primary(pal), Design::card(pal), 2);

    if (!m_showLabels) return;
    // Just below the bar's area, by the same sum as in totalHeight(): 10 + 8 + 5 = 23 for a bar of
    // 10.
    double y = m_height + 8 + kSpacing;
    const QFont font = textFont(TextStyle::Caption2);
    p.setFont(font);
    // The secondary tone in its shade that reads on what the scale lies on.
    const QColor ink = TextInk::at(this, QRectF(0, y, width(), height() - y), Design::secondary(pal), font);
    p.setPen(ink);
    for (const Segment& s : m_segments) {
        // Names keep their natural size even where the band is narrower.
        const QRectF frame = labelFrame(s, m_scale, w).translated(bar.left(), y);
        p.drawText(frame, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, s.band.label);
    }
    if (!showsCaption()) return;
    y += kLabelRowHeight + kSpacing;
    p.drawText(QRectF(bar.left(), y, std::max(0.0, width() - bar.left()), captionHeight()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption(*m_start, m_value));
}

void BandScale::changeEvent(QEvent* event) {
    // Colours are looked up while painting, so a repaint is enough to take on a new palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) update();
    QWidget::changeEvent(event);
}

} // namespace vitrel::kit
