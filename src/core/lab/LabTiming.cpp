/*
 * Compares one metric between the with and without days at three sets of day offsets. plan picks
 * the offsets, windows reads the metric at those offsets from each counted day and passes the two
 * sides to LabEngine::compare, and summary and choice put a window into words. Window 1 has to
 * come first, because the later windows are measured against its reading days.
 */
#include "lab/LabTiming.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "common/Text.h"
#include "lab/LabEngine.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace vitrel::LabTiming {

const std::vector<Entry>& plan(LabMetric metric) {
    static const std::vector<Entry> lagged{{QStringLiteral("next morning"), {1}},
                                           {QStringLiteral("a day later"), {2}},
                                           {QStringLiteral("middle of the next two mornings"), {1, 2}}};
    static const std::vector<Entry> sameDay{{QStringLiteral("same day"), {0}},
                                            {QStringLiteral("next day"), {1}},
                                            {QStringLiteral("middle of the same day and the next"), {0, 1}}};
    // The choice goes by position in LabMetric, so moving a metric across the seventh place in
    // that enum changes the days it is read on.
    return size_t(metric) < 7 ? lagged : sameDay;
}

std::vector<LabWindow> windows(LabMetric metric, const std::vector<LabDay>& rows,
                               const std::function<std::optional<double>(const QString&)>& read,
                               const std::function<qint64(const QString&)>& between) {
    std::vector<const LabDay*> counted;
    for (const LabDay& d : rows)
        if (d.state.state == LabDayState::Case::counted) counted.push_back(&d);
    const LocalZone zone;
    const qint64 lag = lagDays(metric);
    std::set<QString, TextLess> firstReadings;
    std::vector<LabWindow> out;
    qint64 index = 0;
    for (const Entry& entry : plan(metric)) {
        ++index;
        std::vector<LabEngine::DayValue> without, with;
        qint64 missing = 0, others = 0;
        std::set<QString, TextLess> readings;
        // How many days the last reading lies beyond the metric's usual lag. With a lag of 1,
        // offsets {1, 2} give a reach of 1, and {1} gives 0, so nothing in between is looked up.
        const qint64 reach =
            (entry.offsets.empty() ? 0 : *std::max_element(entry.offsets.begin(), entry.offsets.end())) - lag;
        for (const LabDay* day : counted) {
            QStringList keys;
            double sum = 0;
            qsizetype present = 0;
            for (qint64 offset : entry.offsets) {
                keys.append(Days::shift(day->date, offset, zone));
                if (const auto v = read(keys.back())) {
                    sum += *v;
                    ++present;
                }
            }
            // A day needs a reading at every offset. With offsets {1, 2} and only the first one
            // found, the day counts as missing instead of standing on half its data. The zero
            // check also keeps an empty offset list from dividing by zero below.
            if (present == 0 || present < qsizetype(entry.offsets.size())) {
                ++missing;
                continue;
            }
            (day->part == LabPart::with ? with : without).emplace_back(day->date, sum / double(present));
            // Only days that were kept add their keys, and the set holds a date once even when two
            // counted days share it. Counted days 1 and 2 with offsets {1, 2} give the dates 2, 3
            // and 4.
            for (const QString& k : keys)
                readings.insert(k);
            for (qint64 k = 1; k <= reach; ++k)
                others += between(Days::shift(day->date, k, zone));
        }
        qint64 shared = 0;
        if (index == 1) {
            shared = qint64(readings.size());
            firstReadings = readings;
        } else {
            // Overlap is by date: a reading day counts as shared even when window 1 reached it
            // from a different counted day.
            for (const QString& k : readings)
                if (firstReadings.contains(k)) ++shared;
        }
        out.push_back({index, entry.title, entry.offsets,
                       LabEngine::compare(metric, std::move(without), std::move(with)), missing, shared,
                       others});
    }
    return out;
}

QString summary(const LabWindow& window, LabMetric metric) {
    const LabMetricResult& r = window.result;
    QStringList parts;
    if (r.medianWithout && r.medianWith)
        parts.append(format(metric, *r.medianWithout) + QStringLiteral(" without, ") +
                     format(metric, *r.medianWith) + QStringLiteral(" with, ") + r.strength());
    else
        parts.append(r.strength());
    parts.append(QString::number(r.nWithout + r.nWith) + QStringLiteral(" days with a reading, ") +
                 QString::number(window.missing) + QStringLiteral(" without"));
    // Window 1 skips this part, since its shared number is just the count of its own reading days.
    if (window.index >= 2)
        parts.append(QString::number(window.sharedWithFirst) +
                     QStringLiteral(" readings shared with window 1"));
    parts.append(QString::number(window.between) + QStringLiteral(" other logged things in between"));
    return parts.join(QStringLiteral("; "));
}

QString choice(qint64 number, LabMetric metric) {
    // The range check also guards the index below, as plan holds three entries and windows are
    // numbered from 1.
    if (number < 1 || number > 3) return QStringLiteral("Not set");
    return QStringLiteral("Window ") + QString::number(number) + QStringLiteral(" \u00B7 ") +
           plan(metric)[size_t(number - 1)].title;
}

} // namespace vitrel::LabTiming
