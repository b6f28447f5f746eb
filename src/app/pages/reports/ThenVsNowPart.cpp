/*
 * Builds a card that sets the same measure side by side for several periods, one plot per panel,
 * with notes on scale and coverage below. The constructor lays out the card and column() makes one
 * panel from spec(), which places the marks, and tips(), which places the hover texts. Both ask
 * spacing() whether the series is weekly and must reach the same answer, or tips would miss their
 * marks. The spoken text is collected while the labels are made, so the order of building is also
 * the order of reading.
 */
#include "app/pages/reports/ThenVsNowPart.h"

#include "app/kit/chart/ChartView.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/pages/reports/ReportChart.h"
#include "app/pages/reports/ReportChartView.h"
#include "app/pages/reports/ReportControls.h"
#include "common/Days.h"
#include "report/records/ReportFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace vitrel {

namespace {

// Points without a value stay in the panel and count towards its total, so this can be less than
// the number of points.
qint64 valued(const HydratedBlock::Panel& panel) {
    return std::count_if(panel.points.begin(), panel.points.end(), [](const ReportPoint& p) { return p.value.has_value(); });
}

// Includes the dates without a value, as their crosses need a place on the axis too.
QStringList keys(const HydratedBlock::Panel& panel) {
    QStringList out;
    for (const ReportPoint& p : panel.points)
        out << p.date;
    return out;
}

// The most points any panel of the part has: the band count of every panel
// of a weekly series, so that a band is as wide in each.
qint64 mostPoints(const HydratedBlock::ThenVsNow& part) {
    // Starts at 1 so that a part without points still gets a scale with one band.
    qint64 most = 1;
    for (const HydratedBlock::Panel& panel : part.panels)
        most = std::max(most, qint64(panel.points.size()));
    return most;
}

// Up to `most` day labels under a banded panel: the first point, the last,
// and one between when there is room.
std::vector<kit::Tick> bandTicks(const HydratedBlock::Panel& panel, int most) {
    // The conditions on n keep an index from being added twice. With room for three, 7 points give
    // 0, 3 and 6, 4 points give 0, 2 and 3, 2 points give 0 and 1, and an empty panel gives none.
    const qsizetype n = qsizetype(panel.points.size());
    std::vector<qsizetype> at;
    if (n > 0) at.push_back(0);
    if (n > 2 && most > 2) at.push_back(n / 2);
    if (n > 1 && most > 1) at.push_back(n - 1);
    std::vector<kit::Tick> out;
    for (const qsizetype i : at)
        out.push_back(kit::Tick{double(i), ReportFormat::day(panel.points[size_t(i)].date)});
    return out;
}

} // namespace

ThenVsNowPart::ThenVsNowPart(const HydratedBlock::ThenVsNow& part, const ReportMood& mood, QWidget* parent)
    : PartCard(parent) {
    setObjectName(QStringLiteral("thenVsNow"));
    QStringList spokenParts{part.label};
    content()->addWidget(makePartTitle(part.label, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // Judged over the whole part, so that a panel with a single point still uses the same noun as
    // its neighbours.
    const Spacing apart = spacing(part);
    // The last panel counts as the current one. Equal stretch gives the columns the same width,
    // and top alignment keeps the titles level when one column has an extra line.
    for (qsizetype i = 0; i < part.panels.size(); ++i)
        row->addWidget(column(part, part.panels[i], i == part.panels.size() - 1, apart, mood, spokenParts), 1,
                       Qt::AlignTop);
    content()->addLayout(row);
    const QFont small = kit::textFont(kit::TextStyle::Caption2);
    QLabel* note = textLabel(scaleNote(part), small, this, kit::Tone::Secondary);
    note->setObjectName(QStringLiteral("scaleNote"));
    content()->addWidget(note);
    spokenParts << note->text();
    for (const HydratedBlock::Panel& panel : part.panels) {
        QLabel* line = textLabel(coverageLine(panel, apart), small, this, kit::Tone::Secondary);
        line->setObjectName(QStringLiteral("coverageLine"));
        content()->addWidget(line);
        spokenParts << line->text();
    }
    content()->addStretch(1);
    // Has to come after the columns and the loop above, which are still adding to the list.
    setAccessibleName(spokenParts.join(QStringLiteral(". ")));
}

// Appends the panel's spoken values to `spokenParts`. The small-sample line is not added, since
// its count is heard again in the coverage line.
QWidget* ThenVsNowPart::column(const HydratedBlock::ThenVsNow& part, const HydratedBlock::Panel& panel,
                               bool current, Spacing spacing, const ReportMood& mood,
                               QStringList& spokenParts) {
    auto* box = new QWidget(this);
    box->setObjectName(current ? QStringLiteral("currentPanel") : QStringLiteral("earlierPanel"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* title = textLabel(panel.title, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold), box);
    title->setObjectName(QStringLiteral("panelTitle"));
    if (current)
        kit::setTextColor(title, mood.accent);
    else
        kit::setTone(title, kit::Tone::Secondary);
    layout->addWidget(title);
    const QPalette& pal = palette();
    const QString said = spoken(panel, part.format);
    // The tips get the same markColor() as the marks in spec(), so the two must be changed
    // together.
    layout->addWidget(makeReportPlot(spec(part, panel, current, mood, pal), 130, said,
                                     tips(part, panel, markColor(current, mood, pal)),
                                     kit::ChartTipMatch::Column, box));
    spokenParts << said;
    if (const auto line = smallSample(panel, spacing)) {
        QLabel* label = textLabel(*line, kit::textFont(kit::TextStyle::Caption2), box, kit::Tone::Secondary);
        label->setObjectName(QStringLiteral("smallSample"));
        layout->addWidget(label);
    }
    return box;
}

// Just the clock format names its real start. For other formats the word "zero" holds only if
// `part.low` is 0, because spec() begins the axis at `part.low` in either case.
QString ThenVsNowPart::scaleNote(const HydratedBlock::ThenVsNow& part) {
    const QString start = part.format == u"clock" ? ReportFormat::clock(part.low) : QStringLiteral("zero");
    return QStringLiteral("Both sides share one scale, from ") + start + QLatin1Char('.');
}

// Weekly means that the distinct dates of all panels together, with or without values, lie exactly
// 7 days apart, the step from one panel to the next included. Days 1, 8, 15 are weeks; 1, 8, 22
// are days because of the gap of 14. Dates that do not parse are passed over.
ThenVsNowPart::Spacing ThenVsNowPart::spacing(const HydratedBlock::ThenVsNow& part) {
    std::vector<qint64> days;
    for (const HydratedBlock::Panel& panel : part.panels)
        for (const ReportPoint& p : panel.points)
            if (const std::optional<QDate> day = Days::day(p.date)) days.push_back(day->toJulianDay());
    std::sort(days.begin(), days.end());
    // A date found in two panels would otherwise leave a gap of 0 and turn a weekly series into
    // days.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // One date or none has no gap to measure.
    if (days.size() < 2) return Spacing::days;
    for (size_t i = 1; i < days.size(); ++i)
        if (days[i] - days[i - 1] != 7) return Spacing::days;
    return Spacing::weeks;
}

// Only exactly 1 takes the singular, so zero reads "0 days".
QString ThenVsNowPart::count(qint64 n, Spacing spacing) {
    const bool one = n == 1;
    const QString noun = spacing == Spacing::weeks ? (one ? QStringLiteral("week") : QStringLiteral("weeks"))
                                                   : (one ? QStringLiteral("day") : QStringLiteral("days"));
    return QString::number(n) + QLatin1Char(' ') + noun;
}

// The panel decides whether it is small; the number shown is of points with a value, not of all
// its points.
std::optional<QString> ThenVsNowPart::smallSample(const HydratedBlock::Panel& panel, Spacing spacing) {
    if (!panel.small()) return std::nullopt;
    return QStringLiteral("Small sample: ") + count(valued(panel), spacing);
}

// The total is the number of points listed, so a date absent from the panel is not counted as
// missing.
QString ThenVsNowPart::coverageLine(const HydratedBlock::Panel& panel, Spacing spacing) {
    // "6 of 7 days", "1 of 1 week": the noun agrees with the total.
    const qint64 total = qint64(panel.points.size());
    return panel.title + QStringLiteral(": ") + QString::number(valued(panel)) + QStringLiteral(" of ") +
           count(total, spacing) + QStringLiteral(" with data");
}

// Dates without a value are said as "no data", which tells a listener what the crosses show on the
// plot.
QString ThenVsNowPart::spoken(const HydratedBlock::Panel& panel, const QString& format) {
    QStringList items;
    for (const ReportPoint& p : panel.points)
        items << ReportFormat::day(p.date) + QLatin1Char(' ') +
                     (p.value ? ReportFormat::compact(*p.value, format) : QStringLiteral("no data"));
    return panel.title + QStringLiteral(": ") + items.join(QStringLiteral(", "));
}

QColor ThenVsNowPart::markColor(bool current, const ReportMood& mood, const QPalette& palette) {
    return current ? mood.art : kit::Design::withOpacity(kit::Design::secondary(palette), 0.45);
}

kit::ChartSpec ThenVsNowPart::spec(const HydratedBlock::ThenVsNow& part, const HydratedBlock::Panel& panel,
                                   bool current, const ReportMood& mood, const QPalette& palette) {
    kit::ChartSpec s;
    // A weekly series: one band per point, as many bands in every panel.
    const bool banded = spacing(part) == Spacing::weeks;
    const QStringList days = keys(panel);
    std::map<QString, double> slot; // a point's x on the band scale
    // For a repeated date emplace() keeps the first place, so both points share a band. Each
    // point's date is entered, so the lookup in `xOf` cannot fail.
    for (size_t i = 0; i < panel.points.size(); ++i)
        slot.emplace(panel.points[i].date, double(i));
    const auto xOf = [&](const ReportPoint& p) {
        return banded ? slot.at(p.date) : ReportChart::dayX(p.date);
    };
    // With panels of 4 and 6 weeks both get six bands, and the shorter one leaves its last two
    // empty.
    if (banded)
        s.x = kit::SlotScale{0, mostPoints(part)};
    else
        s.x = ReportChart::dayScale(days);
    // The limits come from the part, not the panel, which is what makes heights comparable across
    // the columns.
    s.y = kit::LinearScale{part.low, part.high};
    // Ticks must use the same x as `xOf`: the place in the panel when banded, the day otherwise.
    s.xAxis = kit::Axis{true, banded ? bandTicks(panel, 3) : ReportChart::dayTicks(days, 3), false, true};
    s.yAxis =
        kit::Axis{true,
                  ReportChart::valueTicks({part.low, part.high}, 3,
                                          [&](double v) { return ReportFormat::compact(v, part.format); }),
                  true, true};
    const QColor color = markColor(current, mood, palette);
    // Missing values first: a faint cross at the foot of the scale, so that a gap is not mistaken
    // for a low value.
    for (const ReportPoint& p : panel.points) {
        if (p.value) continue;
        kit::PointMark cross;
        cross.x = xOf(p);
        cross.y = part.low;
        cross.symbol = kit::PointMark::Symbol::Cross;
        cross.color = kit::Design::secondary(palette);
        cross.opacity = 0.6;
        s.marks.emplace_back(cross);
    }
    for (const ReportPoint& p : panel.points) {
        if (!p.value) continue;
        // A time of day has no meaningful zero for a bar to grow from, so it is drawn as a dot at
        // its height.
        if (part.format == u"clock") {
            kit::PointMark dot;
            dot.x = xOf(p);
            dot.y = *p.value;
            dot.color = color;
            s.marks.emplace_back(dot);
        } else {
            kit::BarMark bar;
            bar.x = xOf(p);
            bar.yEnd = *p.value;
            bar.color = color;
            bar.cornerRadius = 3;
            bar.widthRatio = 0.7;
            s.marks.emplace_back(bar);
        }
    }
    return s;
}

std::vector<kit::ChartTip> ThenVsNowPart::tips(const HydratedBlock::ThenVsNow& part,
                                               const HydratedBlock::Panel& panel, const QColor& color) {
    std::vector<kit::ChartTip> out = ReportChart::pointTips(
        panel.points, part.low, [&](double v) { return ReportFormat::compact(v, part.format); }, QString(),
        color);
    if (spacing(part) == Spacing::weeks) {
        // On a weekly panel's bands a point sits at its place in the panel.
        std::map<double, double> slot;
        // Maps each point's day position to its place in the panel: the third point's becomes 2.
        // As in spec(), the first of two equal dates wins.
        for (size_t i = 0; i < panel.points.size(); ++i)
            slot.emplace(ReportChart::dayX(panel.points[i].date), double(i));
        // Looks up a double by exact value, which works only while pointTips() sets x with the
        // same dayX(); a value not in the map would make at() throw.
        for (kit::ChartTip& tip : out)
            tip.x = slot.at(tip.x);
    }
    return out;
}

} // namespace vitrel
