#include "app/pages/reports/ThenVsNowPart.h"

#include "app/kit/Theme.h"
#include "app/kit/Tone.h"
#include "app/kit/Typography.h"
#include "app/kit/chart/ChartView.h"
#include "app/pages/reports/ReportChart.h"
#include "app/pages/reports/ReportChartView.h"
#include "app/pages/reports/ReportControls.h"
#include "report/records/ReportFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vitrel {

namespace {

qint64 valued(const HydratedBlock::Panel& panel) {
    return std::count_if(panel.points.begin(), panel.points.end(), [](const ReportPoint& p) { return p.value.has_value(); });
}

QStringList keys(const HydratedBlock::Panel& panel) {
    QStringList out;
    for (const ReportPoint& p : panel.points)
        out << p.date;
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
    for (qsizetype i = 0; i < part.panels.size(); ++i)
        row->addWidget(column(part, part.panels[i], i == part.panels.size() - 1, mood, spokenParts), 1,
                       Qt::AlignTop);
    content()->addLayout(row);
    const QFont small = textFont(TextStyle::Caption2);
    QLabel* note = textLabel(scaleNote(part), small, this, Tone::Secondary);
    note->setObjectName(QStringLiteral("scaleNote"));
    content()->addWidget(note);
    spokenParts << note->text();
    for (const HydratedBlock::Panel& panel : part.panels) {
        QLabel* line = textLabel(coverageLine(panel), small, this, Tone::Secondary);
        line->setObjectName(QStringLiteral("coverageLine"));
        content()->addWidget(line);
        spokenParts << line->text();
    }
    content()->addStretch(1);
    setAccessibleName(spokenParts.join(QStringLiteral(". ")));
}

QWidget* ThenVsNowPart::column(const HydratedBlock::ThenVsNow& part, const HydratedBlock::Panel& panel, bool current,
                               const ReportMood& mood, QStringList& spokenParts) {
    auto* box = new QWidget(this);
    box->setObjectName(current ? QStringLiteral("currentPanel") : QStringLiteral("earlierPanel"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* title = textLabel(panel.title, textFont(TextStyle::Caption, QFont::DemiBold), box);
    title->setObjectName(QStringLiteral("panelTitle"));
    if (current)
        setTextColor(title, mood.accent);
    else
        setTone(title, Tone::Secondary);
    layout->addWidget(title);
    const QPalette& pal = palette();
    const QString said = spoken(panel, part.format);
    layout->addWidget(makeReportPlot(spec(part, panel, current, mood, pal), 130, said,
                                     tips(part, panel, markColor(current, mood, pal)), chart::ChartTipMatch::Column,
                                     box));
    spokenParts << said;
    if (const auto line = smallSample(panel)) {
        QLabel* label = textLabel(*line, textFont(TextStyle::Caption2), box, Tone::Secondary);
        label->setObjectName(QStringLiteral("smallSample"));
        layout->addWidget(label);
    }
    return box;
}

QString ThenVsNowPart::scaleNote(const HydratedBlock::ThenVsNow& part) {
    const QString start = part.format == u"clock" ? ReportFormat::clock(part.low) : QStringLiteral("zero");
    return QStringLiteral("Both sides share one scale, from ") + start + QLatin1Char('.');
}

std::optional<QString> ThenVsNowPart::smallSample(const HydratedBlock::Panel& panel) {
    if (!panel.small()) return std::nullopt;
    return QStringLiteral("Small sample: ") + QString::number(valued(panel)) + QStringLiteral(" days");
}

QString ThenVsNowPart::coverageLine(const HydratedBlock::Panel& panel) {
    return panel.title + QStringLiteral(": ") + QString::number(valued(panel)) + QStringLiteral(" of ") +
           QString::number(panel.points.size()) + QStringLiteral(" days with data");
}

QString ThenVsNowPart::spoken(const HydratedBlock::Panel& panel, const QString& format) {
    QStringList items;
    for (const ReportPoint& p : panel.points)
        items << ReportFormat::day(p.date) + QLatin1Char(' ') +
                     (p.value ? ReportFormat::compact(*p.value, format) : QStringLiteral("no data"));
    return panel.title + QStringLiteral(": ") + items.join(QStringLiteral(", "));
}

QColor ThenVsNowPart::markColor(bool current, const ReportMood& mood, const QPalette& palette) {
    return current ? mood.art : Design::withOpacity(Design::secondary(palette), 0.45);
}

chart::ChartSpec ThenVsNowPart::spec(const HydratedBlock::ThenVsNow& part, const HydratedBlock::Panel& panel,
                                     bool current, const ReportMood& mood, const QPalette& palette) {
    chart::ChartSpec s;
    const QStringList days = keys(panel);
    s.x = ReportChart::dayScale(days);
    s.y = chart::LinearScale{part.low, part.high};
    s.xAxis = chart::Axis{true, ReportChart::dayTicks(days, 3), false, true};
    s.yAxis = chart::Axis{true, ReportChart::valueTicks({part.low, part.high}, 3,
                                                        [&](double v) { return ReportFormat::compact(v, part.format); }),
                          true, true};
    const QColor color = markColor(current, mood, palette);
    for (const ReportPoint& p : panel.points) {
        if (p.value) continue;
        chart::PointMark cross;
        cross.x = ReportChart::dayX(p.date);
        cross.y = part.low;
        cross.symbol = chart::PointMark::Symbol::Cross;
        cross.color = Design::secondary(palette);
        cross.opacity = 0.6;
        s.marks.emplace_back(cross);
    }
    for (const ReportPoint& p : panel.points) {
        if (!p.value) continue;
        if (part.format == u"clock") {
            chart::PointMark dot;
            dot.x = ReportChart::dayX(p.date);
            dot.y = *p.value;
            dot.color = color;
            s.marks.emplace_back(dot);
        } else {
            chart::BarMark bar;
            bar.x = ReportChart::dayX(p.date);
            bar.yEnd = *p.value;
            bar.color = color;
            bar.cornerRadius = 3;
            bar.widthRatio = 0.7;
            s.marks.emplace_back(bar);
        }
    }
    return s;
}

std::vector<chart::ChartTip> ThenVsNowPart::tips(const HydratedBlock::ThenVsNow& part,
                                                 const HydratedBlock::Panel& panel, const QColor& color) {
    return ReportChart::pointTips(
        panel.points, part.low, [&](double v) { return ReportFormat::compact(v, part.format); }, QString(), color);
}

} // namespace vitrel
