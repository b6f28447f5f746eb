/*
 * Paints the Lab's small graphics and makes its styled labels. The painted widgets take their data
 * once, in the constructor, and work out positions from their current size at each paint, so
 * resizing needs no extra code. Colors that depend on the theme are read from the palette while
 * painting, so a new palette shows at the next paint. The label helpers turn pieces of text, some
 * of them strong, into escaped rich text with a plain version for screen readers.
 */
#include "app/pages/lab/LabWidgets.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/model/LabDetailText.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vitrel::lab {

// ---- Dot ----

Dot::Dot(int diameter, QColor fill, QColor ink, QString text, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_fill(std::move(fill)), m_ink(std::move(ink)),
      m_text(std::move(text)) {
    setFixedSize(diameter, diameter);
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(QRectF(rect()));
    // The ink asked for is passed through a helper together with the fill and the card color, so
    // the color drawn can differ from m_ink.
    p.setPen(kit::InkOnFill::mark(this, m_ink, m_fill, kit::Design::card(palette())));
    p.setFont(styled(kit::TextStyle::Caption, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---- Sparkline ----

Sparkline::Sparkline(std::vector<std::optional<double>> values, QColor color, int height, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_color(std::move(color)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Sparkline::paintEvent(QPaintEvent*) {
    // Gaps in the days are gaps in the line; a dot marks the last value.
    const LabDetailText::SparkPath spark = LabDetailText::sparkPath(m_values, width(), height());
    // With no dot there is no last value to mark, and the widget stays blank.
    if (!spark.dot) return;
    QPainterPath path;
    for (const std::vector<QPointF>& run : spark.runs) {
        // Each run starts a new subpath, which is what leaves the gap before it open. front()
        // needs a run of at least one point, and a run of just one adds no line.
        path.moveTo(run.front());
        for (size_t k = 1; k < run.size(); ++k)
            path.lineTo(run[k]);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(path, QPen(m_color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(*spark.dot, 2.5, 2.5);
}

// ---- DayStrip ----

DayStrip::DayStrip(std::vector<bool> days, bool chosen, QWidget* parent)
    : QWidget(parent), m_days(std::move(days)), m_chosen(chosen) {
    setFixedHeight(14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bars are only painted, so a screen reader gets their sum as a name: 9 days set out of 14
    // read as "9 of the last 14 days".
    const qsizetype on = std::count(m_days.begin(), m_days.end(), true);
    setAccessibleName(QStringLiteral("%1 of the last %2 days").arg(on).arg(m_days.size()));
}

void DayStrip::paintEvent(QPaintEvent*) {
    // Besides having nothing to draw, an empty list would make the bar width below a division by
    // zero.
    if (m_days.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double gap = 1.5;
    const double n = double(m_days.size());
    // The bars share what the gaps leave. Seven days in 100 px have six gaps of 1.5, so each bar
    // is (100 - 9) / 7 = 13 px and the second starts at 14.5. In a very narrow strip the bars stay
    // at 0.5 px and the last ones are cut off.
    const double bar = std::max(0.5, (width() - gap * (n - 1)) / n);
    const QColor on = kit::Design::withOpacity(kit::Design::accent(palette()), m_chosen ? 1.0 : 0.75);
    const QColor off = kit::Design::withOpacity(kit::Design::secondary(palette()), 0.14);
    for (size_t i = 0; i < m_days.size(); ++i) {
        QPainterPath path;
        path.addRoundedRect(QRectF(double(i) * (bar + gap), 0, bar, height()), 1, 1);
        p.fillPath(path, m_days[i] ? on : off);
    }
}

// ---- TimelineBar ----

TimelineBar::TimelineBar(LabWizardText::Timeline timeline, QWidget* parent)
    : QWidget(parent), m_timeline(std::move(timeline)) {
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("timelineBar"));
}

void TimelineBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    // The segments are plain rectangles; this clip alone rounds the outer corners of the bar.
    p.setClipPath(clip);
    const double gap = 2;
    const double total = double(m_timeline.total);
    const bool hasBreak = m_timeline.breakDays > 0;
    // The gaps come off before the width is shared by days. At 314 px with 14 days without, a
    // break and a total of 31, 310 px are shared: 140 for "Without", 30 for the break, and 140
    // left for "With".
    const double w = width() - gap * (hasBreak ? 2 : 1);
    const double withoutWidth = w * double(m_timeline.without) / total;
    // Any break gets the width of 3 days, whatever its own length.
    const double breakWidth = hasBreak ? w * 3.0 / total : 0;
    const QColor secondary = kit::Design::secondary(palette());
    const auto segment = [&](double x, double width, const QColor& fill, const QString& text, const QFont& f,
                             const QColor& ink, bool centred) {
        if (width <= 0) return;
        const QRectF r(x, 0, width, height());
        p.fillRect(r, fill);
        p.setFont(f);
        // Text at the left is set in by 8 px and kept 4 px from the right end. It is then
        // shortened to that inner width, so it does not run into the next segment.
        const QRectF inner = centred ? r : r.adjusted(8, 0, -4, 0);
        // In the shade of its ink that reads on its segment.
        p.setPen(kit::TextInk::at(this, inner, ink, f, fill));
        const QString shown = QFontMetrics(f).elidedText(text, Qt::ElideRight, int(inner.width()));
        p.drawText(inner, (centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter), shown);
    };
    const QFont semibold = styled(kit::TextStyle::Caption, QFont::DemiBold);
    segment(0, withoutWidth, kit::Design::withOpacity(secondary, 0.28),
            QStringLiteral("Without \u00B7 %1 days").arg(m_timeline.without), semibold,
            kit::Design::primary(palette()), false);
    double x = withoutWidth + gap;
    if (hasBreak) {
        segment(x, breakWidth, kit::Design::withOpacity(secondary, 0.10), QStringLiteral("Break"),
                styled(kit::TextStyle::Caption), kit::Design::primary(palette()), true);
        x += breakWidth + gap;
    }
    // Takes all that is left up to the right edge instead of a share of its own, so rounding
    // leaves no sliver uncovered.
    segment(x, width() - x, kit::Design::accent(palette()),
            QStringLiteral("With \u00B7 %1 days").arg(m_timeline.with), semibold, Qt::white, false);
}

// ---- Helpers ----

QFont titleFont() {
    QFont f = kit::textFont(kit::TextStyle::Title2, QFont::Bold);
    f.setPixelSize(26);
    return f;
}

QString html(const LabWizardText::Pieces& pieces, const std::optional<QColor>& strongColor) {
    QString out;
    for (const LabWizardText::Piece& piece : pieces) {
        // Escaped before any tag is put round it, so a piece holding angle brackets or an
        // ampersand shows them as typed. The color is written as plain RGB, which drops any
        // transparency.
        const QString text = piece.text.toHtmlEscaped();
        if (!piece.strong)
            out += text;
        else if (strongColor)
            out += QStringLiteral("<span style=\"font-weight:600; color:%1\">%2</span>")
                       .arg(strongColor->name(QColor::HexRgb), text);
        else
            out += QStringLiteral("<b>") + text + QStringLiteral("</b>");
    }
    return out;
}

QLabel* richLabel(const LabWizardText::Pieces& pieces, const QFont& f, const QColor& color,
                  const std::optional<QColor>& strongColor, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setOpenExternalLinks(false);
    l->setText(html(pieces, strongColor));
    // The name is built from the pieces themselves, so a screen reader gets the words without the
    // tags.
    l->setAccessibleName(LabWizardText::plain(pieces));
    l->setFont(f);
    l->setWordWrap(true);
    setInk(l, color);
    return l;
}

QColor orange() {
    return QColor(255, 149, 0);
}

// Hands the same label back, so that it can be named inside the call that adds it to a layout.
QLabel* named(QLabel* l, const QString& name) {
    l->setObjectName(name);
    return l;
}

} // namespace vitrel::lab
