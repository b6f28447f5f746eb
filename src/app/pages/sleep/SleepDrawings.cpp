/*
 * Turns a night's sleep figures into plain geometry and short texts, then paints them as a score
 * ring, stage bars, a hypnogram and a strip of stage shares. The free functions do the arithmetic
 * without a widget; the widgets keep their input from construction and call them while painting,
 * so positions follow the current size. Hour marks are the exception: they are built once as
 * minute offsets and become x positions at paint time. Segments, marks and hour labels share one
 * scale, hypnogramTotal, and one left margin, so a change to either must reach all of them.
 */
#include "app/pages/sleep/SleepDrawings.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "common/Numbers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace vitrel::SleepDrawings {

// A missing score gives an empty ring, the same as 0. Scores outside 0 to 100 are held to the
// ends, so 73 gives 0.73 and 104 a full ring.
double ringFraction(std::optional<qint64> score) {
    if (!score) return 0;
    return std::clamp(double(*score) / 100, 0.0, 1.0);
}

QString ringText(std::optional<qint64> score) {
    return score ? QString::number(*score) : QStringLiteral("\u2014");
}

// Works in the track's own coordinates, starting at 0; the caller moves the parts into place. With
// width 200 and maximum 120, a usual of 60 to 90 minutes gives a band from 100 to 150.
BarGeometry stageBarGeometry(double width, double minutes,
                             const std::optional<SleepInsights::StageRange>& usual, double maximum) {
    const double w = std::max(0.0, width);
    auto x = [&](double v) {
        // Written as a negated test so that a NaN maximum is caught along with zero and negative
        // ones; the division below then never sees them.
        if (!(maximum > 0) || !std::isfinite(v)) return 0.0;
        return w * std::max(0.0, std::min(v, maximum)) / maximum;
    };
    BarGeometry g;
    g.track = QRectF(0, 0, w, kStageBarHeight);
    // Every part stays on the track: a band whose usual lies at or beyond the
    // scale's end (its 4-point least width would stick out past it) ends at
    // the track's end, which marks that the usual runs off the scale.
    if (usual) {
        const double low = x(usual->low);
        // At width 200 and maximum 120, a usual of 130 to 150 maps both ends to 200; the least
        // width makes the band 4 wide and the next line pulls its left edge back to 196.
        const double bandWidth = std::min(std::max(x(usual->high) - low, 4.0), w);
        g.band = QRectF(std::min(low, w - bandWidth), 0, bandWidth, kStageBarHeight);
    }
    // Half the track's height and starting a quarter down, so the value runs along the middle with
    // the band visible around it. Zero minutes still show 4 points, or the whole track if that is
    // narrower.
    g.value = QRectF(0, kStageBarHeight / 4, std::min(std::max(x(minutes), 4.0), w), kStageBarHeight / 2);
    return g;
}

QString minutesText(double minutes) {
    const auto whole = roundedInt(minutes);
    return whole ? kit::HealthFormat::duration(*whole) : kit::HealthFormat::missing();
}

// No share gives an empty text, while a share that cannot be rounded to a whole percent gives the
// missing-value text. 0.234 becomes 23%.
QString shareText(std::optional<double> share) {
    if (!share) return QString();
    const auto percent = roundedInt(*share * 100);
    return percent ? QString::number(*percent) + u'%' : kit::HealthFormat::missing();
}

QString differenceText(double minutes, double average) {
    const double d = minutes - average;
    if (!std::isfinite(d)) return kit::HealthFormat::missing();
    // The sign is written by hand with the typographic minus, so the number itself is formatted
    // from its absolute value: 52 against an average of 60 reads as minus 8m.
    return (d >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + fixed(std::fabs(d), 0) + u'm';
}

// Adds up segment lengths, not the time from first start to last end. The result is finite and at
// least 1, so callers can divide by it even for an empty list.
double hypnogramTotal(const std::vector<SleepSegment>& segments) {
    double total = 0;
    for (const auto& s : segments)
        total += s.minutes;
    return total <= 1 || !std::isfinite(total) ? 1 : total;
}

// Rows count from the top, ignoring letter case. A stage that is not recognised shares row 2 with
// core sleep. Hypnogram::paintEvent lists its row names in this same order.
int stageRow(const QString& stage) {
    const QString upper = stage.toUpper();
    if (upper == QLatin1String("AWAKE")) return 0;
    if (upper == QLatin1String("REM")) return 1;
    if (upper == QLatin1String("DEEP")) return 3;
    return 2;
}

std::vector<SegmentRect> segmentRects(const std::vector<SleepSegment>& segments, double width,
                                      double height) {
    const double total = hypnogramTotal(segments);
    const double r = height / 4;
    std::vector<SegmentRect> out;
    out.reserve(segments.size());
    double cursor = 0;
    for (const auto& s : segments) {
        // A segment without a start follows the end of the one before it: after a segment starting
        // at 60 and lasting 30 minutes, it begins at 90. This makes the order of the list matter.
        const double at = s.start.value_or(cursor);
        const double x = width * at / total;
        // Half a point is taken off to leave a hairline between neighbours, and the floor of 1
        // keeps very short segments visible.
        const double w = std::max(width * s.minutes / total - 0.5, 1.0);
        // The block is inset 4 points from the top and bottom of its quarter of the height.
        out.push_back({QRectF(x, r * stageRow(s.stage) + 4, w, r - 8), s.stage});
        cursor = at + s.minutes;
    }
    return out;
}

// Offsets are minutes from the start, labels are local hours. A start at 23:20 with a total of 480
// gives 00:00 at 40, 02:00 at 160, 04:00 at 280 and 06:00 at 400.
std::vector<HourMark> hourMarks(const QDateTime& start, double total) {
    std::vector<HourMark> marks;
    if (!start.isValid() || !std::isfinite(total)) return marks;
    const QDateTime local = start.toLocalTime();
    QDateTime next(local.date(), QTime(local.time().hour(), 0));
    // Moves on to the first full hour strictly after the start, so a start exactly on the hour
    // gets no mark at offset 0. If the rounded-down local time is not valid, counting goes on from
    // the start itself.
    if (!next.isValid() || next <= local) next = next.isValid() ? next.addSecs(3600) : local.addSecs(3600);
    if (!next.isValid()) return marks;
    // Totals above ten hours are marked every third hour instead of every second, to keep the
    // labels apart.
    const int step = total > 600 ? 3 : 2;
    // A night is at most a day or so long; the bound keeps a wild total cheap.
    for (int guard = 0; guard < 48; ++guard) {
        const double offset = double(local.msecsTo(next)) / 60000.0;
        // Hours falling in the last 15 minutes, or past the end, get no mark.
        if (offset > total - 15) break;
        // The hour is read back from the local time at each step rather than counted up, so labels
        // follow a clock change during the night.
        const int h = next.toLocalTime().time().hour();
        if (h % step == 0) marks.push_back({offset, QString::asprintf("%02d:00", h)});
        next = next.addSecs(3600);
    }
    return marks;
}

// Scales the offset over the width right of the stage names, as Hypnogram::canvas does for the
// segments, then shifts 12 points left because the result is a label's left edge.
double hourMarkX(double fullWidth, double offset, double total) {
    const double lead = kHypnogramLabels + kHypnogramGap;
    return (fullWidth - lead) * offset / total + lead - 12;
}

double hourLabelX(double fullWidth, double offset, double total, double labelWidth) {
    // Keeps the whole label inside the widget. The inner max keeps the upper bound from falling
    // below 0 when the label is wider than the widget, which std::clamp does not allow.
    return std::clamp(hourMarkX(fullWidth, offset, total), 0.0, std::max(0.0, fullWidth - labelWidth));
}

// Splits the width by minutes, leaving out stages that are missing or not positive. Minutes of 50,
// 100 and 50 in a width of 102 leave 100 after two gaps, giving parts of 25, 50 and 25.
std::vector<MiniPart> miniParts(const SleepNight& night, double width) {
    const std::array<std::pair<std::optional<qint64>, QColor>, 4> all = {{
        {night.deep, kit::HealthFormat::deep()},
        {night.core, kit::HealthFormat::core()},
        {night.rem, kit::HealthFormat::rem()},
        {night.awake, kit::HealthFormat::awake()},
    }};
    std::vector<std::pair<double, QColor>> kept;
    double total = 0;
    for (const auto& [minutes, color] : all) {
        const double m = double(minutes.value_or(0));
        if (m > 0) {
            kept.emplace_back(m, color);
            total += m;
        }
    }
    std::vector<MiniPart> parts;
    // One point is reserved between neighbours. The size test matters because the size is unsigned
    // and would wrap around when 1 is taken from 0.
    const double room = width - double(kept.size() > 0 ? kept.size() - 1 : 0);
    for (const auto& [m, color] : kept)
        parts.push_back({std::max(0.0, room * m / total), color});
    return parts;
}

void paintMiniStages(QPainter& painter, const QRectF& box, const SleepNight& night, const QColor& track) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // The parts are plain rectangles; the clip gives the strip its round ends. The save and
    // restore around it keep the clip from reaching the caller's later drawing.
    painter.setClipPath(capsule);
    const auto parts = miniParts(night, box.width());
    if (parts.empty()) {
        painter.fillRect(box, track);
    } else {
        double x = box.left();
        for (const auto& part : parts) {
            painter.fillRect(QRectF(x, box.top(), part.width, box.height()), part.color);
            // The extra point is the gap miniParts set aside, so the last part ends at the box's
            // right edge.
            x += part.width + 1;
        }
    }
    painter.restore();
}

} // namespace vitrel::SleepDrawings

namespace vitrel {

using namespace SleepDrawings;

namespace {} // namespace

// ---- ScoreRing ----

ScoreRing::ScoreRing(std::optional<qint64> score, QWidget* parent) : QWidget(parent), m_score(score) {
    setObjectName(QStringLiteral("sleepScoreRing"));
    setFixedSize(int(kRingSide), int(kRingSide));
    setAccessibleName(QStringLiteral("Score ") + ringText(score));
}

QSize ScoreRing::sizeHint() const {
    return {int(kRingSide), int(kRingSide)};
}

void ScoreRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen draws centred on its path, so the circle is drawn in by half the ring width to keep
    // the stroke inside the widget.
    const QRectF circle = QRectF(0, 0, kRingSide, kRingSide)
                              .adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2);
    QPen track(kit::Design::white(0.12), kRingWidth, Qt::SolidLine, Qt::FlatCap);
    p.setPen(track);
    p.drawEllipse(circle);
    if (const double f = ringFraction(m_score); f > 0) {
        QPen arc(QColor::fromRgbF(0.62f, 0.75f, 0.97f), kRingWidth, Qt::SolidLine, Qt::RoundCap);
        p.setPen(arc);
        // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock. The
        // start is therefore twelve o'clock and the negative span runs clockwise: a score of 75
        // spans -4320.
        p.drawArc(circle, 90 * 16, -int(std::lround(f * 360 * 16)));
    }
    QFont big = kit::textFont(kit::TextStyle::Body, QFont::DemiBold);
    big.setPixelSize(30);
    const QFont small = kit::textFont(kit::TextStyle::Caption2);
    const QFontMetricsF bm(big);
    const QFontMetricsF sm(small);
    // Centres the number and its caption as one block, the caption directly below the number.
    const double top = (kRingSide - bm.height() - sm.height()) / 2;
    // White, and faint white, in the shades that read on the hero.
    const QRectF scoreAt(0, top, kRingSide, bm.height());
    p.setFont(big);
    p.setPen(kit::TextInk::at(this, scoreAt, Qt::white, big));
    p.drawText(scoreAt, Qt::AlignCenter, ringText(m_score));
    const QRectF captionAt(0, top + bm.height(), kRingSide, sm.height());
    p.setFont(small);
    p.setPen(kit::TextInk::at(this, captionAt, kit::Design::white(0.6), small));
    p.drawText(captionAt, Qt::AlignCenter, QStringLiteral("score"));
}

// ---- StageBar ----

StageBar::StageBar(Input input, QWidget* parent) : QWidget(parent), m_in(std::move(input)) {
    setObjectName(QStringLiteral("stageBar-") + m_in.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Built from m_in, since the parameter has already been moved from. It speaks the same texts
    // that paintEvent draws.
    QString name = m_in.name + u' ' + minutesText(m_in.minutes);
    if (m_in.share) name += u' ' + shareText(m_in.share);
    if (m_in.usual) name += u' ' + differenceText(m_in.minutes, m_in.usual->avg);
    setAccessibleName(name);
}

QSize StageBar::sizeHint() const {
    const int h = int(std::ceil(std::max(
        QFontMetricsF(kit::textFont(kit::TextStyle::Callout, QFont::DemiBold)).height(), kStageBarHeight)));
    return {420, h};
}

QSize StageBar::minimumSizeHint() const {
    const int fixedWidth = kStageLabelWidth + kStageMinutesWidth + kStageShareWidth +
                           (m_in.usual ? kStageDifferenceWidth + kStageSpacing : 0) + 3 * kStageSpacing;
    return {fixedWidth + 40, sizeHint().height()};
}

// The bar takes what the fixed columns leave, never less than 0. The difference column takes room
// only when there is a usual, matching the columns paintEvent draws.
QRectF StageBar::barRect() const {
    double right = width() - kStageMinutesWidth - kStageShareWidth - 2 * kStageSpacing;
    if (m_in.usual) right -= kStageDifferenceWidth + kStageSpacing;
    const double left = kStageLabelWidth + kStageSpacing;
    return QRectF(left, (height() - kStageBarHeight) / 2, std::max(0.0, right - kStageSpacing - left),
                  kStageBarHeight);
}

void StageBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double h = height();
    // The swatch and the name.
    QPainterPath swatch;
    swatch.addRoundedRect(QRectF(0, (h - 10) / 2, 10, 10), 2, 2);
    p.fillPath(swatch, m_in.color);
    // Each word in the shade of its ink that reads on the card.
    const auto word = [&](const QRectF& at, const QFont& font, const QColor& ink) {
        p.setFont(font);
        p.setPen(kit::TextInk::at(this, at, ink, font));
    };
    const QRectF nameAt(16, 0, kStageLabelWidth - 16, h);
    word(nameAt, kit::textFont(kit::TextStyle::Callout), kit::Design::primary(pal));
    p.drawText(nameAt, Qt::AlignLeft | Qt::AlignVCenter, m_in.name);
    // The bar.
    const QRectF bar = barRect();
    const BarGeometry g = stageBarGeometry(bar.width(), m_in.minutes, m_in.usual, m_in.maximum);
    auto capsule = [&](const QRectF& r, const QColor& c) {
        QPainterPath path;
        // The geometry starts at the track's corner, so each part is moved to the bar's place in
        // the widget.
        const QRectF at = r.translated(bar.topLeft());
        path.addRoundedRect(at, at.height() / 2, at.height() / 2);
        p.fillPath(path, c);
    };
    // Painted back to front: track, then the faint band of the usual, then the value on top.
    capsule(g.track, kit::Design::fill(pal));
    if (g.band) capsule(*g.band, kit::Design::withOpacity(m_in.color, 0.18));
    capsule(g.value, m_in.color);
    // The numbers.
    double x = bar.right() + kStageSpacing;
    const QRectF minutesAt(x, 0, kStageMinutesWidth, h);
    word(minutesAt, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), kit::Design::primary(pal));
    p.drawText(minutesAt, Qt::AlignRight | Qt::AlignVCenter, minutesText(m_in.minutes));
    x += kStageMinutesWidth + kStageSpacing;
    const QRectF shareAt(x, 0, kStageShareWidth, h);
    word(shareAt, kit::textFont(kit::TextStyle::Caption), kit::Design::secondary(pal));
    p.drawText(shareAt, Qt::AlignRight | Qt::AlignVCenter, shareText(m_in.share));
    x += kStageShareWidth + kStageSpacing;
    if (m_in.usual) {
        const QRectF differenceAt(x, 0, kStageDifferenceWidth, h);
        word(differenceAt, kit::textFont(kit::TextStyle::Caption), kit::Design::secondary(pal));
        p.drawText(differenceAt, Qt::AlignRight | Qt::AlignVCenter,
                   differenceText(m_in.minutes, m_in.usual->avg));
    }
}

// ---- Hypnogram ----

Hypnogram::Hypnogram(std::vector<SleepSegment> segments, std::optional<QDateTime> start, QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)), m_start(std::move(start)) {
    setObjectName(QStringLiteral("sleepHypnogram"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Uses the members because the parameters are already moved from. Without a start there are no
    // clock times, so no marks are made.
    if (m_start) m_marks = hourMarks(*m_start, hypnogramTotal(m_segments));
    setAccessibleName(QStringLiteral("Hypnogram of %1 stage blocks").arg(m_segments.size()));
}

QSize Hypnogram::sizeHint() const {
    // The hour row and its 4-point gap are added only when there is a start; paintEvent uses the
    // same gap to place the labels.
    return {480, int(kHypnogramHeight + (m_start ? 4 + kHourRowHeight : 0))};
}

QSize Hypnogram::minimumSizeHint() const {
    return {200, sizeHint().height()};
}

QRectF Hypnogram::canvas() const {
    const double lead = kHypnogramLabels + kHypnogramGap;
    return QRectF(lead, 0, std::max(0.0, width() - lead), kHypnogramHeight);
}

void Hypnogram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF area = canvas();
    const double r = kHypnogramHeight / 4;
    // Stage names, each centred on its quarter.
    const QFont nameFont = kit::textFont(kit::TextStyle::Caption2);
    p.setFont(nameFont);
    // One shade is chosen over the whole column, so all four names look alike.
    p.setPen(kit::TextInk::at(this, QRectF(0, 0, kHypnogramLabels, kHypnogramHeight),
                              kit::Design::secondary(pal), nameFont));
    static const std::array<const char*, 4> names = {"Awake", "REM", "Core", "Deep"};
    for (int i = 0; i < 4; ++i)
        p.drawText(QRectF(0, r * i, kHypnogramLabels, r), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromLatin1(names[size_t(i)]));
    // Guides between the rows.
    p.setPen(QPen(kit::Design::withOpacity(kit::Design::primary(pal), 0.06), 1));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(area.left(), r * i), QPointF(area.right(), r * i));
    // The clip and the shift apply to the segments alone. They must be undone before the hour
    // labels, which lie below the canvas and are placed in widget coordinates.
    p.save();
    // Segments are placed where their starts say, unclamped; the canvas's
    // edges bound what shows of them.
    p.setClipRect(area);
    p.translate(area.topLeft());
    for (const SegmentRect& s : segmentRects(m_segments, area.width(), area.height())) {
        QPainterPath path;
        path.addRoundedRect(s.rect, 2, 2);
        p.fillPath(path, kit::HealthFormat::stage(s.stage));
    }
    p.restore();
    if (!m_start) return;
    // Must be the same total the constructor gave hourMarks, or the labels would drift from the
    // segments.
    const double total = hypnogramTotal(m_segments);
    const QFont font = kit::textFont(kit::TextStyle::Caption2);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double top = kHypnogramHeight + 4;
    p.setPen(kit::TextInk::at(this, QRectF(0, top, width(), fm.height()), kit::Design::secondary(pal), font));
    // drawText with a point places the baseline there, hence the added ascent.
    for (const HourMark& mark : m_marks)
        p.drawText(QPointF(hourLabelX(width(), mark.offset, total, fm.horizontalAdvance(mark.label)),
                           top + fm.ascent()),
                   mark.label);
}

} // namespace vitrel
