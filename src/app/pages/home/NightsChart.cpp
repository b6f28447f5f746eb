/*
 * Draws a card with a title, a legend and one row per night, on a scale where 0 is noon and 24 the
 * next noon. The constructor copies the board and builds its widgets from that copy; nothing is
 * rebuilt afterwards. Times travel as hours from noon: the bars turn them into pixels through
 * NightsChart::x, while the texts add 12 to get a clock hour. Each row holds a label, a bar that
 * paints itself and a total, and one summary text serves as its tooltip and accessible name.
 */
#include "app/pages/home/NightsChart.h"

#include "app/kit/format/ClockText.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/FlowLayout.h"
#include "app/pages/home/HomeParts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

using namespace HomeParts;

namespace {

using NightRow = RhythmBoard::NightRow;

// One night drawn across the row: track, usual midpoint, sleep bar (outlined
// for last night), workouts and the last caffeine.
class NightBar : public QWidget {
public:
    NightBar(NightRow night, std::optional<double> midpoint, bool last, QWidget* parent)
        : QWidget(parent), m_night(std::move(night)), m_midpoint(midpoint), m_last(last) {
        setFixedHeight(NightsChart::kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Pointer events pass through to the row widget, which carries the tooltip.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Later marks cover earlier ones, so the order runs from the faint track up to the caffeine
    // dot. Hours map straight to x: in a bar 480 wide an hour takes 20 pixels, so sleep from 11 to
    // 19 (23:00 to 07:00) is drawn from 220 to 380.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double w = width();
        const double h = height();
        p.setBrush(kit::Design::withOpacity(kit::Design::primary(palette()), 0.04));
        p.drawRoundedRect(QRectF(0, 0, w, h), 4, 4);
        if (m_midpoint) {
            p.setBrush(kit::Design::withOpacity(kit::HealthFormat::core(), 0.8));
            // Shifted left by half its 1.5 width so that the line is centred on the midpoint.
            p.drawRect(QRectF(NightsChart::x(*m_midpoint, w) - 0.75, 0, 1.5, h));
        }
        const double x0 = NightsChart::x(m_night.sleep.start, w);
        const double x1 = NightsChart::x(m_night.sleep.end, w);
        // Very short sleep still shows as 2 pixels, and an end before the start gives the same
        // width rather than a negative one.
        const double barWidth = std::max(x1 - x0, 2.0);
        p.setBrush(kit::HealthFormat::deep());
        p.drawRoundedRect(QRectF(x0, 3, barWidth, h - 6), 3, 3);
        if (m_last) {
            p.setPen(QPen(kit::Theme::lime(palette()), 2));
            p.setBrush(Qt::NoBrush);
            // In a row 18 high the bar covers y 3 to 15 and this outline runs at 1.5 and 16.5.
            // Half of its 2 pixel pen falls outside, reaching 0.5 and 17.5, so the row does not
            // cut it off.
            p.drawRoundedRect(QRectF(x0 - 1.5, 1.5, barWidth + 3, h - 3), 4, 4);
            // Without this reset the workouts and the caffeine dot would get the outline's pen
            // too.
            p.setPen(Qt::NoPen);
        }
        p.setBrush(kit::HomeColor::workout());
        for (const auto& span : m_night.workouts) {
            const double a = NightsChart::x(span.start, w);
            const double b = NightsChart::x(span.end, w);
            // A workout is a 4 pixel strip at mid-height, thinner than the sleep bar, so both stay
            // visible where they overlap. It is at least 3 wide.
            p.drawRoundedRect(QRectF(a, h / 2 - 2, std::max(b - a, 3.0), 4), 2, 2);
        }
        if (m_night.lastCaffeine) {
            p.setBrush(kit::HomeColor::caffeine());
            p.drawEllipse(QRectF(NightsChart::x(*m_night.lastCaffeine, w) - 4, h / 2 - 4, 8, 8));
        }
    }

private:
    NightRow m_night;
    std::optional<double> m_midpoint;
    bool m_last;
};

// The five hour labels over the drawing column, kept inside its edges.
class NightAxis : public QWidget {
public:
    explicit NightAxis(QWidget* parent) : QWidget(parent) {
        setFixedHeight(14);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(kit::textFont(kit::TextStyle::Caption2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetricsF fm(font());
        const std::array<QString, 5> labels = {QStringLiteral("12"), QStringLiteral("18"),
                                               QStringLiteral("00"), QStringLiteral("06"),
                                               QStringLiteral("12")};
        for (size_t i = 0; i < labels.size(); ++i) {
            const double tw = fm.horizontalAdvance(labels[i]);
            // Labels sit at quarters of the width, six hours apart, centred on their hour.
            // Clamping moves the first one right and the last one left to stay inside; the inner
            // max keeps the upper bound from dropping below 0, which std::clamp does not allow,
            // when the widget is narrower than the text.
            const double left =
                std::clamp(width() * double(i) * 0.25 - tw / 2, 0.0, std::max(0.0, width() - tw));
            const QRectF box(left, 0, tw + 1, height());
            p.setPen(kit::TextInk::at(this, box, kit::Design::secondary(palette()), font()));
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
        }
    }
};

// A legend swatch of a fixed size and shape.
class LegendMark : public QWidget {
public:
    enum class Shape { bar, capsule, dot, rule };
    LegendMark(Shape shape, QColor color, QWidget* parent) : QWidget(parent), m_shape(shape), m_color(color) {
        setFixedSize(14, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // All shapes are centred on the widget: the dot spans x 3 to 11 and the rule 6.25 to 7.75,
        // both around 7.
        const double cy = height() / 2.0;
        switch (m_shape) {
        case Shape::bar:
            p.drawRoundedRect(QRectF(0, cy - 4, 14, 8), 2, 2);
            break;
        case Shape::capsule:
            p.drawRoundedRect(QRectF(0, cy - 2, 14, 4), 2, 2);
            break;
        case Shape::dot:
            p.drawEllipse(QRectF(3, cy - 4, 8, 8));
            break;
        case Shape::rule:
            p.drawRect(QRectF(6.25, 0, 1.5, 12));
            break;
        }
    }

private:
    Shape m_shape;
    QColor m_color;
};

} // namespace

QString NightsChart::title(const RhythmBoard& rhythm) {
    return QStringLiteral("Last ") + QString::number(rhythm.nights.size()) +
           QStringLiteral(" nights, noon to noon");
}

// Adding 12 turns hours from noon into hours from midnight, so 11 becomes 23 and 19 becomes 31,
// the next morning's 7 o'clock. Parts without a value are left out, so the text may be only the
// label and the sleep times.
QString NightsChart::summary(const NightRow& night) {
    QStringList pieces{night.label + QStringLiteral(": asleep ") +
                       kit::ClockText::clock(night.sleep.start + 12) + QStringLiteral(" to ") +
                       kit::ClockText::clock(night.sleep.end + 12)};
    if (night.asleepHours) pieces.append(kit::ClockText::hm(*night.asleepHours));
    for (const auto& span : night.workouts)
        pieces.append(QStringLiteral("workout ") + kit::ClockText::clock(span.start + 12) + u'\u2013' +
                      kit::ClockText::clock(span.end + 12));
    if (night.lastCaffeine)
        pieces.append(QStringLiteral("last caffeine ") + kit::ClockText::clock(*night.lastCaffeine + 12));
    return pieces.join(QStringLiteral(" \u00B7 "));
}

NightsChart::NightsChart(const RhythmBoard& rhythm, QWidget* parent) : QWidget(parent), m_board(rhythm) {
    setObjectName(QStringLiteral("nightsChart"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new kit::Card(20, this);
    outer->addWidget(card);
    auto* column = card->content();
    column->setSpacing(10);
    column->addWidget(makeHeader(card));
    if (m_board.nights.empty()) {
        auto* empty = new kit::InkLabel(QStringLiteral("Nights with a start and end time appear here."),
                                        kit::textFont(kit::TextStyle::Callout), secondaryInk(), card);
        empty->setObjectName(QStringLiteral("nightsEmpty"));
        column->addWidget(empty);
        // Stopping here keeps the code below from calling back() on an empty list. The header is
        // already in place.
        return;
    }
    column->addWidget(makeAxis(card));
    // The last entry counts as last night. Rows are matched by id, so a repeated id would mark
    // more than one row.
    const QString lastId = m_board.nights.back().id;
    for (const auto& night : m_board.nights)
        column->addWidget(makeRow(night, night.id == lastId, card));
}

QWidget* NightsChart::makeHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new kit::InkLabel(NightsChart::title(m_board), kit::textFont(kit::TextStyle::Headline),
                                    primaryInk(), header);
    title->setObjectName(QStringLiteral("nightsTitle"));
    titles->addWidget(title);
    auto* note =
        new kit::InkLabel(m_board.nightsNote, kit::textFont(kit::TextStyle::Callout), secondaryInk(), header);
    note->setObjectName(QStringLiteral("nightsNote"));
    note->setWordWrap(true);
    titles->addWidget(note);
    row->addLayout(titles, 1);

    auto* legend = new QWidget(header);
    legend->setObjectName(QStringLiteral("nightsLegend"));
    // One line where there is room; in a narrow column the entries wrap.
    auto* entries = new kit::FlowLayout(14, 4, legend);
    // Swatch and text share one box, so the flow layout wraps them as a unit.
    const auto entry = [&](LegendMark::Shape shape, QColor color, const QString& label) {
        auto* box = new QWidget(legend);
        auto* item = new QHBoxLayout(box);
        item->setContentsMargins(0, 0, 0, 0);
        item->setSpacing(6);
        item->addWidget(new LegendMark(shape, color, box), 0, Qt::AlignVCenter);
        item->addWidget(new kit::InkLabel(label, kit::textFont(kit::TextStyle::Caption), secondaryInk(), box),
                        0, Qt::AlignVCenter);
        entries->addWidget(box);
    };
    entry(LegendMark::Shape::bar, kit::HealthFormat::deep(), QStringLiteral("Asleep"));
    entry(LegendMark::Shape::capsule, kit::HomeColor::workout(), QStringLiteral("Workout"));
    entry(LegendMark::Shape::dot, kit::HomeColor::caffeine(), QStringLiteral("Last caffeine"));
    // The bars draw this line only when there is a midpoint, and the legend entry follows the same
    // condition.
    if (m_board.usualMidpoint)
        entry(LegendMark::Shape::rule, kit::HealthFormat::core(),
              QStringLiteral("Usual midpoint ") + kit::ClockText::clock(*m_board.usualMidpoint + 12));
    row->addWidget(legend, 0, Qt::AlignTop);
    return header;
}

QWidget* NightsChart::makeAxis(QWidget* parent) {
    auto* axis = new QWidget(parent);
    auto* row = new QHBoxLayout(axis);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addSpacing(kLabelWidth);
    row->addWidget(new NightAxis(axis), 1);
    row->addSpacing(kTotalWidth);
    return axis;
}

QWidget* NightsChart::makeRow(const NightRow& night, bool last, QWidget* parent) {
    auto* rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QStringLiteral("night-") + night.id);
    const QString text = summary(night);
    rowWidget->setToolTip(text);
    rowWidget->setAccessibleName(text);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = new kit::InkLabel(
        night.label, kit::textFont(kit::TextStyle::Caption, last ? QFont::Bold : QFont::Normal), primaryInk(),
        rowWidget);
    // Fixed widths here and for the total make the bars of all rows equally wide and start at the
    // same x, so the nights can be compared vertically.
    label->setFixedWidth(kLabelWidth);
    row->addWidget(label);
    row->addWidget(new NightBar(night, m_board.usualMidpoint, last, rowWidget), 1);
    // Strictly under 7 hours takes the low ink: 6.9 does, 7.0 does not. A night with no total is
    // not short and shows the missing text in the normal ink.
    const bool shortNight = night.asleepHours && *night.asleepHours < 7.0;
    auto* total = new kit::InkLabel(
        night.asleepHours ? kit::ClockText::hm(*night.asleepHours) : kit::HealthFormat::missing(),
        kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
        shortNight ? kit::Ink([](const QPalette& p) { return lowInk(p); }) : primaryInk(), rowWidget);
    total->setObjectName(QStringLiteral("nightTotal"));
    total->setFixedWidth(kTotalWidth);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(total);
    return rowWidget;
}

} // namespace vitrel
