/*
 * Builds and paints the small parts of a training session's cards: styled labels, an empty-state
 * view, a badge, a headline, effort bars, and the zone and cost rows. Each painted widget takes
 * its data once in its constructor, sets an accessible name from it and repaints from that copy.
 * Colours that depend on the theme are looked up from the palette at paint time, and most text ink
 * is first matched to what lies behind it. The rows' size hints and paint code add up the same
 * column widths, so the two must change together.
 */
#include "app/pages/training/TrainingWidgets.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/symbols/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel::TrainingWidgets {

namespace {

// The radius is half the shorter side, so the ends stay round at whatever size: a 120 by 8 bar
// gets radius 4, while a sliver 2 wide gets radius 1 and stays inside its own rectangle.
void fillCapsule(QPainter& p, const QRectF& r, const QColor& color) {
    QPainterPath path;
    const double radius = std::min(r.width(), r.height()) / 2;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

// Widths of the zone row's fixed columns.
constexpr int kDot = 8;
// Shared by the zone row and the cost row, so a change here moves the columns of both.
constexpr int kGap = 10;
// These widths appear in ZoneRowView's two size hints and in its paintEvent. The bar has no width
// of its own and takes what the fixed columns leave.
constexpr int kZoneLabel = 150;
constexpr int kZoneMinutes = 56;
constexpr int kZoneShare = 34;
// Widths of the cost row's fixed columns.
constexpr int kCostLabel = 96;
constexpr int kCostValue = 70;
// Used in both CostRowView hints, in barRect() and in paintEvent, which places this column from
// the right edge.
constexpr int kCostDiff = 44;

} // namespace

QColor violet() {
    return QColor::fromRgbF(0.49f, 0.3f, 0.94f);
}

QColor heroTop() {
    return QColor::fromRgbF(0.1f, 0.07f, 0.19f);
}

QColor heroBottom() {
    return QColor::fromRgbF(0.29f, 0.17f, 0.66f);
}

// Returns a function rather than a colour, so Badge can ask for the ink with its current palette
// on each paint instead of keeping a colour from an earlier theme.
Ink orangeInk() {
    return [](const QPalette& palette) { return kit::warningOrange(palette); };
}

Ink accentInk() {
    return [](const QPalette& palette) { return kit::Design::accent(palette); };
}

QLabel* label(const QString& text, kit::TextStyle style, QFont::Weight weight, kit::Tone tone,
              QWidget* parent) {
    // Plain text is forced because QLabel would otherwise guess the format and could render text
    // that looks like HTML as markup.
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(kit::textFont(style, weight));
    kit::setTone(l, tone);
    return l;
}

QLabel* label(const QString& text, kit::TextStyle style, kit::Tone tone, QWidget* parent) {
    // Only a style that is bold by itself stays bold. One with a weight in between, such as
    // DemiBold, falls back to Normal here; callers who want it must use the overload that takes a
    // weight.
    return label(text, style, kit::textFont(style).weight() == QFont::Bold ? QFont::Bold : QFont::Normal,
                 tone, parent);
}

// Takes a finished font and an opacity of white instead of a style and a tone, so its colour is
// not tied to a tone as label()'s is.
QLabel* whiteLabel(const QString& text, const QFont& font, double opacity, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    kit::setTextColor(l, kit::Design::white(opacity));
    return l;
}

// The view belongs to the parent, and its labels and layout belong to the view. The equal
// stretches at the top and the bottom keep the group centred vertically.
QWidget* emptyView(const QString& symbol, const QString& title, const QString& description, QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(8);
    column->addStretch(1);
    auto* icon = new QLabel(view);
    icon->setObjectName(QStringLiteral("emptySymbol"));
    icon->setProperty("symbol", symbol);
    icon->setPixmap(kit::symbolIcon(symbol).pixmap(44, 44));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* head = label(title, kit::TextStyle::Title2, QFont::Bold, kit::Tone::Primary, view);
    head->setObjectName(QStringLiteral("emptyTitle"));
    head->setAlignment(Qt::AlignCenter);
    column->addWidget(head);
    // Without a description no label is added, so the column has no blank line or extra spacing
    // below the title.
    if (!description.isEmpty()) {
        auto* text = label(description, kit::TextStyle::Body, kit::Tone::Secondary, view);
        text->setObjectName(QStringLiteral("emptyDescription"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    column->addStretch(1);
    return view;
}

// ---- Badge ----

Badge::Badge(QString text, const QFont& font, Ink ink, double fillOpacity, QMargins padding, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_font(font), m_ink(std::move(ink)),
      m_fillOpacity(fillOpacity), m_padding(padding) {
    // Reads m_text, since the parameter was moved from in the initialiser list and no longer holds
    // the text.
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The text plus its padding. paintEvent removes the same margins from the rectangle, which leaves
// exactly this text's space at the hinted size.
QSize Badge::sizeHint() const {
    const QFontMetrics fm(m_font);
    return {fm.horizontalAdvance(m_text) + m_padding.left() + m_padding.right(),
            fm.height() + m_padding.top() + m_padding.bottom()};
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_ink(palette());
    const QColor fill = kit::Design::withOpacity(ink, m_fillOpacity);
    // The capsule is a translucent tint of the ink itself, so text and fill share a hue; the
    // text's pen is then worked out from the ink, that fill and the card beneath.
    fillCapsule(p, QRectF(rect()), fill);
    p.setFont(m_font);
    p.setPen(kit::InkOnFill::mark(this, ink, fill, kit::Design::card(palette())));
    p.drawText(rect().marginsRemoved(m_padding), Qt::AlignCenter, m_text);
}

// ---- Headline ----

Headline::Headline(TrainingText::Primary primary, std::optional<QString> badge, QWidget* parent)
    : QWidget(parent), m_primary(std::move(primary)), m_badge(std::move(badge)),
      m_valueFont(kit::textFont(kit::TextStyle::Body, QFont::DemiBold)),
      m_unitFont(kit::textFont(kit::TextStyle::Title3)),
      m_badgeFont(kit::textFont(kit::TextStyle::Caption, QFont::Bold)) {
    // Replaces the Body style's size and keeps its DemiBold weight. It must come before sizeHint()
    // measures the font.
    m_valueFont.setPixelSize(50);
    setAccessibleName(m_primary.value + u' ' + m_primary.unit + (m_badge ? u' ' + *m_badge : QString()));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize Headline::sizeHint() const {
    const QFontMetrics value(m_valueFont);
    const QFontMetrics unit(m_unitFont);
    const QFontMetrics badge(m_badgeFont);
    // Mirrors paintEvent: 10 between the parts, and 18 for the badge's capsule, 9 on each side of
    // its text.
    int width = value.horizontalAdvance(m_primary.value) + 10 + unit.horizontalAdvance(m_primary.unit);
    if (m_badge) width += 10 + badge.horizontalAdvance(*m_badge) + 18;
    return {width, value.ascent() + value.descent()};
}

// The texts are drawn at fixed offsets and never shortened, so a narrower widget would cut off the
// end of the line.
QSize Headline::minimumSizeHint() const {
    return sizeHint();
}

void Headline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics value(m_valueFont);
    const QFontMetrics unit(m_unitFont);
    const QFontMetrics badge(m_badgeFont);
    // One baseline for all three fonts, taken from the largest, so the small unit and badge line
    // up with the foot of the big value.
    const int baseline = value.ascent();
    // Each text in the shade of white that reads on the hero where it lies.
    const auto ink = [&](const QFontMetrics& fm, const QFont& font, double x, const QString& text,
                         const QColor& white, const QColor& fill = Qt::transparent) {
        const QRectF at(x, baseline - fm.ascent(), fm.horizontalAdvance(text), fm.height());
        return kit::TextInk::at(this, at, white, font, fill);
    };
    double x = 0;
    p.setFont(m_valueFont);
    p.setPen(ink(value, m_valueFont, x, m_primary.value, Qt::white));
    p.drawText(QPointF(x, baseline), m_primary.value);
    x += value.horizontalAdvance(m_primary.value) + 10;
    p.setFont(m_unitFont);
    p.setPen(ink(unit, m_unitFont, x, m_primary.unit, kit::Design::white(0.7)));
    p.drawText(QPointF(x, baseline), m_primary.unit);
    x += unit.horizontalAdvance(m_primary.unit) + 10;
    if (!m_badge) return;
    // The badge's text sits on the same baseline; its capsule around it.
    const QRectF box(x, baseline - badge.ascent() - 4, badge.horizontalAdvance(*m_badge) + 18,
                     badge.height() + 8);
    const QColor capsule = kit::Design::white(0.16);
    fillCapsule(p, box, capsule);
    p.setFont(m_badgeFont);
    // The capsule's colour is passed as the fill because this text lies on it and not directly on
    // the hero.
    p.setPen(ink(badge, m_badgeFont, x + 9, *m_badge, Qt::white, capsule));
    p.drawText(QPointF(x + 9, baseline), *m_badge);
}

// ---- Effort bars ----

EffortBars::EffortBars(qint64 rpe, QWidget* parent) : QWidget(parent), m_rpe(rpe) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(8);
    setAccessibleName(TrainingText::effortText(rpe));
}

void EffortBars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double gap = 4;
    // Ten bars with nine gaps of 4: a width of 236 leaves 200, so each bar is 20 wide and one
    // starts every 24. Below 36 the result turns negative, hence the clamp to 0 when the bar is
    // built.
    const double w = (width() - 9 * gap) / 10;
    for (int i = 1; i <= 10; ++i) {
        const QRectF bar((i - 1) * (w + gap), 0, std::max(w, 0.0), 8);
        // An effort of 7 fills bars 1 to 7. Zero or less fills none, and more than 10 fills all
        // ten.
        fillRounded(p, bar, 2, i <= m_rpe ? violet() : kit::Design::fill(palette()));
    }
}

// ---- Zone row ----

ZoneRowView::ZoneRowView(TrainingText::ZoneRow row, QWidget* parent)
    : QWidget(parent), m_row(std::move(row)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_row.label + QStringLiteral(", ") + m_row.minutesText + QStringLiteral(", ") +
                      m_row.percentText);
    // The height is fixed once from m_row, which must already be set: a row with a range needs a
    // second line of text.
    setFixedHeight(sizeHint().height());
}

QSize ZoneRowView::sizeHint() const {
    const QFontMetrics label(kit::textFont(kit::TextStyle::Callout));
    const QFontMetrics range(kit::textFont(kit::TextStyle::Caption2));
    return {kDot + kGap + kZoneLabel + kGap + 120 + kGap + kZoneMinutes + kGap + kZoneShare,
            label.height() + (m_row.range ? range.height() : 0)};
}

QSize ZoneRowView::minimumSizeHint() const {
    return {kDot + kGap + kZoneLabel + kGap + 40 + kGap + kZoneMinutes + kGap + kZoneShare,
            sizeHint().height()};
}

void ZoneRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A faded zone draws its dot and bar faint, and its words in their ink
    // faded as far as still reads: dimmer than the other rows', yet read.
    const double fade = m_row.faded ? 0.45 : 1;
    const auto word = [&](const QRect& at, const QFont& font, const QColor& ink) {
        p.setFont(font);
        p.setPen(kit::TextInk::at(this, at, kit::Design::withOpacity(ink, fade), font));
    };
    // A zone past the fifth reuses the fifth's colour, so index 6 is drawn as index 4.
    const QColor colour = kit::HealthFormat::zone(int(std::min<qsizetype>(m_row.index, 4)));
    const double mid = height() / 2.0;
    p.setOpacity(fade);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, mid - kDot / 2.0, kDot, kDot));

    const QFont labelFont = kit::textFont(kit::TextStyle::Callout);
    const QFont rangeFont = kit::textFont(kit::TextStyle::Caption2);
    const QFontMetrics lm(labelFont);
    const int left = kDot + kGap;
    const int shareLeft = width() - kZoneShare;
    const int minutesLeft = shareLeft - kGap - kZoneMinutes;
    const int barLeft = left + kZoneLabel + kGap;
    // At the hinted width of 408 the minutes start at 308 and the bar at 178, leaving 308 − 10 −
    // 178 = 120. A row too narrow for the columns gets an empty bar, not a negative one.
    const double barWidth = std::max(0, minutesLeft - kGap - barLeft);
    fillCapsule(p, QRectF(barLeft, mid - 4, barWidth, 8), kit::Design::fill(palette()));
    if (m_row.fraction > 0) fillCapsule(p, QRectF(barLeft, mid - 4, barWidth * m_row.fraction, 8), colour);
    // Full opacity returns before the words, because word() already fades their ink; leaving it at
    // 0.45 would fade them twice.
    p.setOpacity(1);

    const QRect labelAt(left, 0, kZoneLabel, lm.height());
    word(labelAt, labelFont, kit::Design::primary(palette()));
    p.drawText(labelAt, Qt::AlignLeft | Qt::AlignVCenter, m_row.label);
    if (m_row.range) {
        const QRect rangeAt(left, lm.height(), kZoneLabel, height() - lm.height());
        word(rangeAt, rangeFont, kit::Design::secondary(palette()));
        p.drawText(rangeAt, Qt::AlignLeft | Qt::AlignVCenter, *m_row.range);
    }
    const QRect minutesAt(minutesLeft, 0, kZoneMinutes, height());
    word(minutesAt, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), kit::Design::primary(palette()));
    p.drawText(minutesAt, Qt::AlignRight | Qt::AlignVCenter, m_row.minutesText);
    const QRect shareAt(shareLeft, 0, kZoneShare, height());
    word(shareAt, kit::textFont(kit::TextStyle::Caption), kit::Design::secondary(palette()));
    p.drawText(shareAt, Qt::AlignRight | Qt::AlignVCenter, m_row.percentText);
}

// ---- Cost row ----

CostRowView::CostRowView(WorkoutInsights::CostRow row, QWidget* parent)
    : QWidget(parent), m_row(std::move(row)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setAccessibleName(m_row.label + QStringLiteral(", ") + TrainingText::costValue(m_row, m_row.value, true) +
                      QStringLiteral(", ") + TrainingText::costDifference(m_row));
}

QColor CostRowView::toneColor(const QString& tone, const QPalette& palette) {
    if (tone == QLatin1String("flat")) return kit::Design::secondary(palette);
    if (tone == QLatin1String("good")) return kit::Design::accent(palette);
    // Any tone other than "flat" or "good" ends up here, including an unknown one.
    return kit::warningOrange(palette);
}

// The space between the label and the two right-hand columns: for a width of 400 it runs from 106
// to 266, so 160 wide. It never goes below zero width.
QRectF CostRowView::barRect(int width, int height) {
    const int left = kCostLabel + kGap;
    const int right = width - (kGap + kCostValue + kGap + kCostDiff);
    return {double(left), (height - 16) / 2.0, double(std::max(0, right - left)), 16};
}

QSize CostRowView::sizeHint() const {
    return {kCostLabel + kGap + 160 + kGap + kCostValue + kGap + kCostDiff,
            std::max(16, QFontMetrics(kit::textFont(kit::TextStyle::Callout, QFont::DemiBold)).height())};
}

QSize CostRowView::minimumSizeHint() const {
    return {kCostLabel + kGap + 40 + kGap + kCostValue + kGap + kCostDiff, sizeHint().height()};
}

void CostRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tone = toneColor(m_row.tone, palette());
    // Each word in the shade of its ink that reads on the card.
    const auto word = [&](const QRect& at, const QFont& font, const QColor& ink) {
        p.setFont(font);
        p.setPen(kit::TextInk::at(this, at, ink, font));
    };
    const QRect labelAt(0, 0, kCostLabel, height());
    word(labelAt, kit::textFont(kit::TextStyle::Callout), kit::Design::secondary(palette()));
    p.drawText(labelAt, Qt::AlignLeft | Qt::AlignVCenter, m_row.label);

    const QRectF bar = barRect(width(), height());
    const TrainingText::CostScale scale = TrainingText::costScale(m_row);
    const double mid = bar.center().y();
    p.save();
    // The scale does not clamp, so the clip cuts off whatever runs past the bar. The extra 1 on
    // each side keeps the 2 wide baseline tick whole when it sits right at an end.
    p.setClipRect(bar.adjusted(-1, 0, 1, 0));
    fillCapsule(p, QRectF(bar.left(), mid - 3, bar.width(), 6), kit::Design::fill(palette()));
    const double valueX = scale.x(m_row.value, bar.width());
    // With a lower end of 50, a span of 20 and a bar 160 wide, a value of 60 fills 80. Values near
    // or below the lower end, and results that are not finite, still show a stub 6 wide.
    const double valueWidth = std::isfinite(valueX) ? std::max(valueX, 6.0) : 6.0;
    fillCapsule(p, QRectF(bar.left(), mid - 3, valueWidth, 6), kit::Design::withOpacity(tone, 0.8));
    const double tick = scale.x(m_row.baseline, bar.width());
    // A baseline whose position is not finite, as a zero span would give, gets no tick.
    if (std::isfinite(tick))
        p.fillRect(QRectF(bar.left() + tick - 1, mid - 7, 2, 14),
                   kit::Design::withOpacity(kit::Design::primary(palette()), 0.7));
    p.restore();

    // QRectF::right() is the true edge, left plus width, unlike QRect's, so no correction by 1 is
    // needed before the gap.
    const int valueLeft = int(bar.right()) + kGap;
    const QRect valueAt(valueLeft, 0, kCostValue, height());
    word(valueAt, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), kit::Design::primary(palette()));
    p.drawText(valueAt, Qt::AlignRight | Qt::AlignVCenter, TrainingText::costValue(m_row, m_row.value, true));
    const QRect differenceAt(width() - kCostDiff, 0, kCostDiff, height());
    word(differenceAt, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold), tone);
    p.drawText(differenceAt, Qt::AlignRight | Qt::AlignVCenter, TrainingText::costDifference(m_row));
}

} // namespace vitrel::TrainingWidgets
