/*
 * Paints a value's place on a scale of coloured bands. segments() cuts the bands to the range and
 * position() turns a value into an x coordinate; both are static and work from their arguments
 * alone, and paintEvent() joins them with the colours of toneColor(). sizeHint() and paintEvent()
 * share one vertical plan, a bar area of m_height + 8, then a label row, then the caption, so a
 * change to one must be made in the other.
 */
#include "app/kit/BandScale.h"

#include "app/kit/Theme.h"
#include "app/kit/Typography.h"
#include "common/Numbers.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vitrel {

namespace {

constexpr double kSpacing = 5;
constexpr double kLabelRow = 14;

// A number that is not finite shows as a dash instead of "nan" or "inf".
QString oneDecimal(double x) {
    return std::isfinite(x) ? fixed(x, 1) : QStringLiteral("\u2013");
}

} // namespace

BandScale::BandScale(double value, std::optional<double> start, std::vector<BodyReport::Band> bands, double lower,
                     double upper, double height, bool showLabels, QWidget* parent)
    : QWidget(parent), m_value(value), m_start(start), m_bands(std::move(bands)), m_lower(lower), m_upper(upper),
      m_height(height), m_showLabels(showLabels) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The caption is painted, not held by a label, so it is also given as the accessible
    // description.
    if (showLabels && start) setAccessibleDescription(caption(*start, value));
}

QColor BandScale::toneColor(BodyReport::Tone tone) {
    switch (tone) {
    case BodyReport::Tone::Under: return QColor::fromRgbF(0.36f, 0.55f, 0.86f);
    case BodyReport::Tone::Good: return Design::accent();
    case BodyReport::Tone::Ok: return QColor::fromRgbF(0.89f, 0.62f, 0.20f);
    case BodyReport::Tone::Low: return QColor::fromRgbF(0.86f, 0.33f, 0.30f);
    }
    return Design::accent();
}

std::vector<BandScale::Segment> BandScale::segments(const std::vector<BodyReport::Band>& bands, double lower,
                                                    double upper) {
    // `r` is where the last kept band ended and moves only forward, so the bands must come in
    // ascending order of `to`. With a range of 15 to 40 and bounds 10, 25 and 60, the first band
    // is skipped and the others become 15–25 and 25–40.
    std::vector<Segment> out;
    double r = lower;
    for (const BodyReport::Band& band : bands) {
        const double hi = std::min(band.to, upper);
        if (r < hi) {
            out.push_back({band, r, hi});
            r = hi;
        }
    }
    return out;
}

double BandScale::position(double v, double lower, double upper, double width) {
    const double span = upper - lower;
    // Written as a negation so that a NaN span is caught too, along with an empty or reversed
    // range. In a range of 15 to 40 on a bar 200 wide, 20 gives 5 / 25 * 200 = 40, and 50 is
    // pinned to 200.
    if (!(span > 0) || !std::isfinite(v)) return 0;
    return (std::min(upper, std::max(lower, v)) - lower) / span * width;
}

QString BandScale::caption(double start, double value) {
    return QStringLiteral("\u25CB Start ") + oneDecimal(start) + QStringLiteral("   \u25CF Now ") + oneDecimal(value);
}

QSize BandScale::sizeHint() const {
    double h = m_height + 8;
    if (m_showLabels) {
        h += kSpacing + kLabelRow;
        if (m_start) h += kSpacing + QFontMetricsF(textFont(TextStyle::Caption2)).height();
    }
    // Rounded up so that a fractional font height does not cut the caption. A bar 10 high with
    // labels and no start needs 18 + 5 + 14 = 37.
    return {200, int(std::ceil(h))};
}

QSize BandScale::minimumSizeHint() const {
    return {60, sizeHint().height()};
}

void BandScale::changeEvent(QEvent* event) {
    // Colours are looked up at each painting, so a repaint is enough to follow a new palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) update();
    QWidget::changeEvent(event);
}

void BandScale::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double w = width();
    const double span = m_upper - m_lower;
    // The widths below are divided by `span`, so a range without length paints nothing.
    if (!(span > 0)) return;
    const std::vector<Segment> parts = segments(m_bands, m_lower, m_upper);
    const double midY = (m_height + 8) / 2;

    // The bar: bands 2 points apart, the whole run clipped to a capsule.
    if (!parts.empty()) {
        p.save();
        double runWidth = 0;
        // Each band gives up 2 points of its width for the gap after it, and the last gap is not
        // counted. Two equal bands on a width of 200 make 98 + 2 + 98 = 198, so the capsule's
        // round end falls on the last band's edge.
        for (size_t i = 0; i < parts.size(); ++i)
            runWidth += std::max(0.0, (parts[i].to - parts[i].from) / span * w - 2) + (i ? 2 : 0);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(0, midY - m_height / 2, runWidth, m_height), m_height / 2, m_height / 2);
        p.setClipPath(capsule);
        double x = 0;
        for (const Segment& s : parts) {
            const double segWidth = std::max(0.0, (s.to - s.from) / span * w - 2);
            p.fillRect(QRectF(x, midY - m_height / 2, segWidth, m_height),
                       Design::withOpacity(toneColor(s.band.tone), 0.55));
            x += segWidth + 2;
        }
        // Drops the capsule clip before the markers, which are taller than the bar and would lose
        // their tops and bottoms.
        p.restore();
    }
    const QColor card = Design::card(pal);
    const QColor primary = Design::primary(pal);
    // A full disc in the border colour with a smaller one on top leaves a rim `borderWidth` wide.
    const auto marker = [&](double v, double diameter, QColor fill, QColor border, double borderWidth) {
        const double cx = position(v, m_lower, m_upper, w);
        const QRectF box(cx - diameter / 2, midY - diameter / 2, diameter, diameter);
        p.setPen(Qt::NoPen);
        p.setBrush(border);
        p.drawEllipse(box);
        p.setBrush(fill);
        p.drawEllipse(box.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth));
    };
    // The start goes first, so the current value stays on top where the two meet.
    if (m_start) marker(*m_start, m_height + 4, card, Design::withOpacity(primary, 0.6), 1.5);
    marker(m_value, m_height + 6, primary, card, 2);

    if (!m_showLabels) return;
    p.setFont(textFont(TextStyle::Caption2));
    p.setPen(Design::secondary(pal));
    const double labelTop = m_height + 8 + kSpacing;
    for (const Segment& s : parts) {
        const QRectF frame((s.from - m_lower) / span * w, labelTop, std::max(0.0, (s.to - s.from) / span * w),
                           kLabelRow);
        // Names keep their natural size, centred under their band.
        const double textWidth = QFontMetricsF(p.font()).horizontalAdvance(s.band.label);
        const QRectF text(frame.center().x() - textWidth / 2, frame.top(), textWidth, kLabelRow);
        p.drawText(text, Qt::AlignCenter, s.band.label);
    }
    if (m_start)
        p.drawText(QRectF(0, labelTop + kLabelRow + kSpacing, w, height() - labelTop - kLabelRow - kSpacing),
                   Qt::AlignLeft | Qt::AlignTop, caption(*m_start, m_value));
}

} // namespace vitrel
