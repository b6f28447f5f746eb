/*
 * Turns one Lab test, the merged health rows and the log into a finished LabResult. The main
 * evaluate first works out the days of the change and the left out days, then a planner gives each
 * day a part and a state. Counted days go into the without and with lists, which feed both the
 * metric comparisons and the search for rivals. The wording comes after these because it quotes
 * them.
 */
#include "lab/LabEngine.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "health/HealthBoard.h"
#include "health/HealthRows.h"
#include "lab/LabTiming.h"

namespace vitrel::LabEngine {

namespace {

// A metric's value on a day key, from the row and the log's extra values of that key.
class Reader {
public:
    Reader(const LabDayRows& rows, const LabLog& log) : m_rows(rows), m_log(log) {}

    std::optional<double> on(LabMetric metric, const QString& key) const {
        const auto row = m_rows.find(key);
        const auto extras = m_log.daily.find(key);
        return value(metric, row == m_rows.end() ? nullptr : row->second,
                     extras == m_log.daily.end() ? nullptr : &extras->second);
    }
    // Read on the day the metric belongs to: the next morning for sleep and heart.
    std::optional<double> forDay(LabMetric metric, const QString& day) const {
        // With a lag of 1, the value for 2024-03-05 is read from the key 2024-03-06.
        const qint64 lag = lagDays(metric);
        return on(metric, lag == 0 ? day : Days::shift(day, lag, m_zone));
    }

private:
    const LabDayRows& m_rows;
    const LabLog& m_log;
    LocalZone m_zone;
};

LabMetricResult comparison(LabMetric metric, const Reader& reader, const std::vector<QString>& without,
                           const std::vector<QString>& with) {
    auto pairs = [&](const std::vector<QString>& keys) {
        std::vector<DayValue> out;
        // Days without a value drop out here, so a side can hold fewer values than it has counted
        // days.
        for (const QString& k : keys)
            if (const auto v = reader.forDay(metric, k)) out.emplace_back(k, *v);
        return out;
    };
    return compare(metric, pairs(without), pairs(with));
}

} // namespace

LabResult evaluate(const LabExperiment& test, const std::vector<AdvisorDay>& days, const LabLog& log,
                   const QString& today) {
    // The map points into days, so that vector must stay unchanged while rows is in use. If a date
    // occurs twice, the later entry wins.
    LabDayRows rows;
    // Rows come oldest first, so the end is the place to insert.
    for (const AdvisorDay& d : days)
        rows.insert_or_assign(rows.end(), d.date, &d);
    const LabLog::Evidence evidence = log.evidence(test.change, rows);
    const Exclusions excluded = exclusions(test, log, evidence, rows);

    LabResult r;
    if (test.mode == LabExperiment::Mode::fresh) {
        r.days = freshPlan(test, evidence.with, excluded, today);
    } else {
        std::optional<QString> oldest;
        // With a lag of 1 the first row, say 2024-03-10, holds the value for 2024-03-09, so the
        // look back may start one day before the rows do. Without rows this limit is absent.
        if (!days.empty()) oldest = shift(days.front().date, -lagDays(test.metric));
        r.days = lookBackPlan(test, evidence.with, excluded, today, oldest);
    }

    const Reader reader(rows, log);
    std::vector<QString> without, with;
    for (LabDay& d : r.days) {
        // Gap, future and left out days keep an empty value and enter neither list.
        if (d.state.state != LabDayState::Case::counted) continue;
        d.value = reader.forDay(test.metric, d.date);
        if (d.part == LabPart::without)
            without.push_back(d.date);
        else if (d.part == LabPart::with)
            with.push_back(d.date);
    }

    r.primary = comparison(test.metric, reader, without, with);
    for (LabMetric m : test.alsoWatch)
        if (m != test.metric) r.also.push_back(comparison(m, reader, without, with));
    r.rivals = rivals(test, log, without, with);
    for (const LabRival& rival : r.rivals)
        r.other.push_back({rival.change.label, rival.without, rival.with});

    r.countedWithout = qint64(without.size());
    r.countedWith = qint64(with.size());
    const Words w = words(test, r.primary, r.rivals);
    r.headline = w.headline;
    r.detail = w.detail;
    r.dataUsed = dataUsed(test, r.primary, r.countedWithout + r.countedWith);
    r.timing = LabTiming::windows(
        test.metric, r.days, [&](const QString& key) { return reader.on(test.metric, key); },
        [&](const QString& key) { return log.others(key, test.change); });

    r.plannedWithout = test.withoutDays;
    r.plannedWith = test.withDays;
    r.firstDay = r.days.empty() ? test.start : r.days.front().date;
    r.lastDay = r.days.empty() ? test.start : r.days.back().date;
    r.isComplete = r.countedWithout >= r.plannedWithout && r.countedWith >= r.plannedWith;
    // The first with day is the switch whatever its state. It stays unset when the plan has no
    // with day.
    for (const LabDay& d : r.days) {
        if (d.part == LabPart::with) {
            r.switchDay = d.date;
            break;
        }
    }
    return r;
}

LabResult evaluate(const LabExperiment& test, const std::vector<AdvisorDay>& days,
                   const PhoneLibrary& library, const QString& today) {
    return evaluate(test, days, LabLog::make(library), today);
}

std::vector<AdvisorDay> days(const AdvisorCorpus& corpus, const PhoneLibrary& library) {
    DayRowsByDate byDate;
    for (DayRow& row : HealthRows::daily(library))
        byDate.try_emplace(row.date, std::move(row));
    return HealthBoard::mergedDays(corpus, byDate);
}

QString dayKey(const QDateTime& date) {
    return Days::dayKey(date);
}

QString shift(const QString& key, qint64 by) {
    return Days::shift(key, by);
}

// Counts calendar dates, not hours, so a clock change does not alter it: 2024-03-01 to 2024-03-04
// gives 3, the reverse -3.
std::optional<qint64> daysBetween(const QString& from, const QString& to) {
    const auto a = Days::date(from);
    const auto b = Days::date(to);
    if (!a || !b) return std::nullopt;
    return a->date().daysTo(b->date());
}

} // namespace vitrel::LabEngine

namespace vitrel {

// Relies on days being oldest first. Once today is past the last day, n stays at the full length.
// If today sorts before day i, the i earlier days are the count, raised to at least 1, so a 14 day
// plan that starts tomorrow reads "Day 1 of 14".
QString LabResult::dayLine(const QString& today) const {
    const qint64 m = qint64(days.size());
    qint64 n = m;
    for (qint64 i = 0; i < m; ++i) {
        const QString& date = days[size_t(i)].date;
        if (date == today) {
            n = i + 1;
            break;
        }
        if (textLess(today, date)) {
            n = std::max<qint64>(i, 1);
            break;
        }
    }
    return QStringLiteral("Day ") + QString::number(n) + QStringLiteral(" of ") + QString::number(m);
}

// Gap and left out days are part of the total, future days are not: 5 counted, 1 gap, 2 not
// counted and 6 to come gives "5 of 8".
QString LabResult::countedLine() const {
    qint64 c = 0, t = 0;
    for (const LabDay& d : days) {
        if (d.state.state == LabDayState::Case::counted) ++c;
        if (d.state.state != LabDayState::Case::toCome) ++t;
    }
    return QString::number(c) + QStringLiteral(" of ") + QString::number(t) +
           QStringLiteral(" days counted so far");
}

} // namespace vitrel
