/*
 * Builds one column per day side by side: the value and its bar, the weekday, then the day's
 * events. The constructor first finds the tallest bar of the week and hands it to column(), which
 * reserves that height in each day's bar area, so bars of different heights end on a common base.
 * Both sides take their heights from barHeight() with the same scale top, which is why no bar
 * outgrows the reserved room. Without a format there are no bars at all, just a line of text in
 * their place. The widgets are built once, with colours taken from the mood and the palette at
 * that moment.
 */
#include "app/pages/reports/TimelinePart.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/FitLabel.h"
#include "app/pages/reports/ReportChart.h"
#include "app/pages/reports/ReportControls.h"
#include "report/checks/ReportLinter.h"
#include "report/records/ReportFormat.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vitrel {

namespace {

// Created on the first call and shared from then on; the caller resolves it against its own
// palette.
const kit::DynamicColor& platformBlue() {
    static const kit::DynamicColor blue = kit::Theme::dynamic({0, 122, 255}, {10, 132, 255});
    return blue;
}

// A day's bar: a rounded rectangle as wide as its column.
class DayBar : public QWidget {
public:
    DayBar(double height, QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color)) {
        // Rounds to the nearest pixel, while the area around the bar rounds the tallest height up,
        // so the bar still fits: 70.4 gives a bar of 70 in room for 71.
        setFixedHeight(int(std::lround(height)));
        setMinimumWidth(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The radius never exceeds half a side. A bar of the lowest height, 4, gets at most 2 and
        // looks like a pill, while a tall and wide one gets the full 8.
        const double r = std::min({8.0, width() / 2.0, height() / 2.0});
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), r, r);
        p.fillPath(path, m_color);
    }

private:
    QColor m_color;
};

// One event: its text on a tinted rounded rectangle, two lines at most.
class EventChip : public kit::ClampedLabel {
public:
    EventChip(const QString& text, QColor tint, QWidget* parent)
        : kit::ClampedLabel(2, parent), m_tint(std::move(tint)), m_ink(kit::Design::primary(palette())) {
        setObjectName(QStringLiteral("eventChip"));
        QFont font = kit::textFont(kit::TextStyle::Body, QFont::DemiBold);
        font.setPixelSize(10);
        setFont(font);
        setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        setContentsMargins(4, 3, 4, 3);
        // As wide as the column, as tall as its (at most two) lines there.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The chip's height depends on how its text wraps at the column's width, so the layout has
        // to ask for it by width. The ignored horizontal hint keeps a long text from widening the
        // column.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFullText(text);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The painter has a block of its own so that it ends before the base class paints: Qt
            // allows one active painter on a widget at a time.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(path, kit::Design::withOpacity(m_tint, 0.18));
        }
        // This call is given the tint the text stands on, so its 0.18 must stay equal to the
        // opacity of the fill above.
        kit::InkOnFill::markLabel(this, m_ink, kit::Design::withOpacity(m_tint, 0.18),
                                  kit::Design::card(palette()));
        kit::ClampedLabel::paintEvent(event);
    }

private:
    QColor m_tint;
    QColor m_ink;
};

} // namespace

TimelinePart::TimelinePart(const HydratedBlock::Timeline& part, const ReportMood& mood, QWidget* parent)
    : PartCard(parent) {
    setObjectName(QStringLiteral("weekTimeline"));
    setAccessibleName(ReportLinter::accessibleText(HydratedBlock(part)));
    content()->addWidget(makePartTitle(part.label, this));
    // Every bar stands on one line, whatever the events below it.
    double tallest = 0;
    if (part.format)
        for (const HydratedBlock::Day& day : part.days)
            tallest = std::max(tallest, barHeight(day, part.high));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Equal stretch, together with the columns' ignored width hints, makes the days equally wide
    // whatever their texts.
    for (const HydratedBlock::Day& day : part.days)
        row->addWidget(column(part, day, mood, tallest), 1);
    content()->addLayout(row);
    content()->addStretch(1);
}

QWidget* TimelinePart::column(const HydratedBlock::Timeline& part, const HydratedBlock::Day& day,
                              const ReportMood& mood, double tallest) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("timelineDay"));
    // Without this a day with a long value or event would claim more width than its neighbours.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    box->setToolTip(dayTip(day));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QPalette& pal = palette();

    QFont valueFont = kit::textFont(kit::TextStyle::Body, QFont::Black);
    valueFont.setPixelSize(12);
    auto* value =
        new kit::FitLabel(valueText(day, part.format), valueFont,
                          day.display ? kit::Design::primary(pal) : kit::Design::secondary(pal), 0.7, box);
    value->setObjectName(QStringLiteral("dayValue"));
    if (part.format) {
        // The value sits on its bar; both stand on the row's common base.
        auto* area = new QWidget(box);
        // The same for each day: text, gap and the tallest bar. With a text 15 high and a tallest
        // bar of 110 this is 131; a day with a bar of 55 leaves 55 spare, which the stretch takes
        // up above its value. The 6 must match the spacing of the stack below.
        area->setFixedHeight(value->sizeHint().height() + 6 + int(std::ceil(tallest)));
        auto* stack = new QVBoxLayout(area);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        stack->addStretch(1);
        value->setParent(area);
        stack->addWidget(value, 0, Qt::AlignHCenter);
        // A day without a value still gets a bar, faint and of the lowest height, so its place in
        // the row stays visible.
        const QColor fill =
            day.value ? mood.art : kit::Design::withOpacity(kit::Design::secondary(pal), 0.15);
        auto* bar = new DayBar(barHeight(day, part.high), fill, area);
        bar->setObjectName(QStringLiteral("dayBar"));
        stack->addWidget(bar);
        layout->addWidget(area);
    } else {
        layout->addWidget(value, 0, Qt::AlignHCenter);
    }

    QLabel* name = textLabel(weekday(day.date), kit::textFont(kit::TextStyle::Caption, QFont::Bold), box,
                             kit::Tone::Primary, false);
    name->setObjectName(QStringLiteral("weekday"));
    name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(name);

    auto* events = new QWidget(box);
    events->setObjectName(QStringLiteral("dayEvents"));
    // Keeps some room under the weekday even when the day holds nothing but the dash.
    events->setMinimumHeight(36);
    auto* list = new QVBoxLayout(events);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    if (day.events.empty()) {
        QLabel* none = textLabel(QString(QChar(0x2013)), kit::textFont(kit::TextStyle::Caption2), events,
                                 kit::Tone::Secondary, false);
        none->setAlignment(Qt::AlignHCenter);
        list->addWidget(none);
    }
    for (const ReportEvent& event : day.events)
        list->addWidget(new EventChip(event.text(), chipColor(event.kind, mood, pal), events));
    list->addStretch(1);
    layout->addWidget(events);
    // Columns with fewer events leave their spare height at the bottom, so bars and weekdays stay
    // level across the row.
    layout->addStretch(1);
    return box;
}

QString TimelinePart::valueText(const HydratedBlock::Day& day, const std::optional<QString>& format) {
    if (day.display) return *day.display;
    return format ? QStringLiteral("no data") : QStringLiteral(" ");
}

// Scales the value so that `high` gives kTallest: with a top of 100, a value of 50 is 55 high.
// Values above the top may grow to twice kTallest, so 250 would be 275 and stops at 220. Small and
// negative values stop at kLowest.
double TimelinePart::barHeight(const HydratedBlock::Day& day, double high) {
    if (!day.value) return kLowest;
    const double h = *day.value * kTallest / high;
    // A top of zero divides to infinity or to no number; clamping cannot be relied on for the
    // latter, so both become the lowest bar.
    return std::isfinite(h) ? std::clamp(h, kLowest, kTallest * 2) : kLowest;
}

// Kinds are compared as exact strings. One that is not listed falls through to the mood's art
// colour, the same as a bar with a value.
QColor TimelinePart::chipColor(const QString& kind, const ReportMood& mood, const QPalette& palette) {
    if (kind == u"caffeine" || kind == u"late_meal" || kind == u"alcohol") return kit::HomeColor::lowStrong();
    if (kind == u"session" || kind == u"note") return platformBlue().resolve(palette);
    return mood.art;
}

QString TimelinePart::weekday(const QString& key) {
    // The locale is fixed so that the name is English whatever the system's language.
    const auto d = ReportChart::date(key);
    return d ? QLocale(QLocale::English, QLocale::UnitedKingdom).toString(*d, QStringLiteral("ddd")) : QString();
}

// The first line holds weekday, day and value, and each event adds a line. Events appear here in
// full even where their chip cuts them after two lines. A missing value reads "no data" here even
// without a format, where the column itself shows a blank.
QString TimelinePart::dayTip(const HydratedBlock::Day& day) {
    QStringList lines{weekday(day.date) + QLatin1Char(' ') + ReportFormat::day(day.date) + QStringLiteral(": ") +
                      day.display.value_or(QStringLiteral("no data"))};
    for (const ReportEvent& e : day.events)
        lines << e.text();
    return lines.join(QLatin1Char('\n'));
}

} // namespace vitrel
