/*
 * Turns heart-rate points and the day loads of a week into chart specs and hover tips, as plain
 * values with no widget involved. The words, the heart-rate domain and the zone bands come from
 * TrainingText; the marks, colours and axes are added here. Pass heartSpec and heartTips the same
 * points and zones, so that the tips lie on the drawn curve. weekSpec and weekTips place a day
 * through kit::dayValue, which lines a tip up with its bar. With too little to draw, a spec comes
 * back without marks.
 */
#include "app/pages/training/TrainingCharts.h"

#include "app/kit/chart/AxisMarks.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/pages/training/TrainingWidgets.h"
#include "common/Days.h"
#include "common/Numbers.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace vitrel::TrainingCharts {

std::optional<Zones> zonesFor(const PersonProfile& profile) {
    const auto maximum = WorkoutInsights::maxHr(profile);
    if (!maximum) return std::nullopt;
    return Zones{*maximum, WorkoutInsights::zoneFloors(*maximum)};
}

kit::ChartSpec heartSpec(const std::vector<QPointF>& points, const std::optional<Zones>& zones) {
    kit::ChartSpec spec;
    // With fewer than 2 points there is no line to draw, and the dereferences of `first` and
    // `last` below count on this exit.
    if (points.size() < 2) return spec;
    const TrainingText::Domain domain = TrainingText::heartDomain(points);
    // The x range is searched for rather than read from the ends of the list, so it holds whatever
    // order the points come in.
    const auto [first, last] = std::minmax_element(
        points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    spec.x = kit::LinearScale{first->x(), last->x()};
    spec.y = kit::LinearScale{domain.lower, domain.upper};
    spec.clip = true;

    // The bands go into the list ahead of the area and the line, since they belong behind the
    // curve.
    if (zones)
        for (const TrainingText::Band& band :
             TrainingText::zoneBands(zones->floors, zones->maximum, domain)) {
            kit::RectangleMark r;
            r.yStart = band.lower;
            r.yEnd = band.upper;
            // Zones count from 0 here, and the part below the first floor gets no band, so the
            // values that arrive are 1 to 4.
            r.color = kit::HealthFormat::zone(int(band.zone));
            r.opacity = 0.08;
            spec.marks.emplace_back(r);
        }

    kit::AreaMark area;
    kit::LineMark line;
    for (const QPointF& p : points) {
        // The area rests on the domain's lower edge, not on zero: with a lowest reading of 100 it
        // starts at 92.
        area.points.push_back({p.x(), domain.lower, p.y()});
        line.points.push_back(p);
    }
    area.color = kit::Design::heart();
    area.opacity = 0.1;
    area.curve = kit::kSharedCurve;
    line.color = kit::Design::heart();
    line.lineWidth = 1.8;
    line.curve = kit::kSharedCurve;
    spec.marks.emplace_back(area);
    spec.marks.emplace_back(line);

    kit::Axis x;
    x.grid = false;
    for (const kit::Tick& t : kit::linearTicks(first->x(), last->x(), 5))
        x.ticks.push_back({t.value, TrainingText::minuteText(t.value)});
    spec.xAxis = x;
    spec.yAxis = kit::valueAxis(domain.lower, domain.upper, 3);
    return spec;
}

std::vector<kit::ChartTip> heartTips(const std::vector<QPointF>& points, const std::optional<Zones>& zones) {
    std::vector<kit::ChartTip> tips;
    tips.reserve(points.size());
    const std::optional<TrainingText::Floors> floors =
        zones ? std::optional<TrainingText::Floors>(zones->floors) : std::nullopt;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& p = points[i];
        const auto bpm = roundedInt(p.y());
        QStringList lines{(bpm ? QString::number(*bpm) : TrainingText::dash()) + QStringLiteral(" bpm")};
        // The zone comes from the raw reading, not the rounded one; without floors nothing is
        // added and the tip keeps its bpm line alone.
        lines << TrainingText::zoneLine(p.y(), floors);
        tips.push_back(
            {QString::number(i), p.x(), p.y(), TrainingText::minuteText(p.x()), lines, kit::Design::heart()});
    }
    return tips;
}

kit::ChartSpec weekSpec(const std::vector<WorkoutInsights::DayLoad>& days, const QString& sessionDate,
                        const QLocale& locale) {
    kit::ChartSpec spec;
    // The pointers reach into `days`, which the caller keeps alive for the length of this call.
    std::vector<std::pair<const WorkoutInsights::DayLoad*, QDate>> read;
    double top = 0;
    for (const auto& d : days)
        if (const auto date = Days::day(d.date)) {
            // A day whose date can't be read is left out of the bars and of the scale's top alike.
            read.emplace_back(&d, *date);
            top = std::max(top, d.load);
        }
    if (read.empty()) return spec;
    const auto [first, last] = std::minmax_element(
        read.begin(), read.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    spec.x = kit::SlotScale::days(first->second, last->second);
    const kit::LinearScale y = kit::niceDomain(0, top, 3, true);
    spec.y = y;
    kit::Axis x;
    x.grid = false;
    for (const auto& [row, date] : read) {
        const WorkoutInsights::DayLoad& d = *row;
        kit::BarMark bar;
        bar.x = kit::dayValue(date);
        bar.yEnd = d.load;
        bar.widthRatio = 0.55;
        bar.cornerRadius = 3;
        bar.color = TrainingWidgets::violet();
        // This compares text, so `sessionDate` must be spelled exactly as the day's date for its
        // bar to stand out.
        bar.opacity = d.date == sessionDate ? 1 : 0.3;
        spec.marks.emplace_back(bar);
        x.ticks.push_back({kit::dayValue(date), locale.toString(date, QStringLiteral("ddd"))});
    }
    spec.xAxis = x;
    spec.yAxis = kit::valueAxis(y.lower, y.upper, 3);
    return spec;
}

std::vector<kit::ChartTip> weekTips(const std::vector<WorkoutInsights::DayLoad>& days) {
    std::vector<kit::ChartTip> tips;
    for (const TrainingText::WeekTip& t : TrainingText::weekTips(days)) {
        // TrainingText's tip has words but no load, so its id, the day's date text, leads back to
        // the row that holds the bar's height.
        const auto it = std::find_if(days.begin(), days.end(), [&](const auto& d) { return d.date == t.id; });
        const std::optional<QDate> date = Days::day(t.id);
        if (it == days.end() || !date) continue;
        tips.push_back({t.id, kit::dayValue(*date), it->load, t.title, t.lines, TrainingWidgets::violet()});
    }
    return tips;
}

} // namespace vitrel::TrainingCharts
