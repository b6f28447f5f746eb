#include "report/rules/ReportAxis.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Numbers.h"
#include "report/records/ReportFormat.h"

namespace vitrel::ReportAxis {

namespace {

struct Day {
    QString key;
    QDate date;
};

// Calls `visit` for every day from `from` to `to`, the first under its own key,
// the rest under the keys the calendar gives them; stops as soon as a key
// passes `to`. Days are not collected: a span of centuries stays cheap.
template <typename Visit>
void forEachDay(const QString& from, const QDate& first, qint64 span, const QString& to, Visit visit) {
    for (qint64 i = 0; i < span; ++i) {
        const QDate d = first.addDays(i);
        Day day{i == 0 ? from : dayKey(d), d};
        if (day.key > to) break;
        visit(day);
    }
}

template <typename T> std::vector<T> everyStep(const std::vector<T>& items, qint64 step) {
    std::vector<T> kept;
    for (size_t i = 0; i < items.size(); i += static_cast<size_t>(step))
        kept.push_back(items[i]);
    return kept;
}

// a / b rounded up, for a >= 1 and b >= 1, without overflow for a huge b.
qint64 ceilDiv(qint64 a, qint64 b) {
    return (a - 1) / b + 1;
}

bool candidate(const Day& day, qint64 span) {
    if (span <= 45) return calendarWeekday(day.date) == 2;
    const auto dom = parseInt64(QStringView(day.key).right(2));
    if (!dom) return false;
    return span <= 100 ? (*dom == 1 || *dom == 15) : *dom == 1;
}

} // namespace

std::vector<Tick> ticks(const QString& from, const QString& to, qint64 maxLabels) {
    if (to < from) return {};
    const auto a = Days::date(from);
    const auto b = Days::date(to);
    if (!a || !b) return {};
    const qint64 span = a->date().daysTo(b->date()) + 1;
    if (span < 1) return {};
    const qint64 cap = maxLabels <= 2 ? 2 : maxLabels;

    std::vector<Tick> out;
    if (span <= 14) {
        std::vector<Day> days;
        forEachDay(from, a->date(), span, to, [&](const Day& d) { days.push_back(d); });
        for (const auto& d : everyStep(days, std::max<qint64>(1, ceilDiv(span, cap))))
            out.push_back({d.key, ReportFormat::dayOfMonth(d.date)});
        return out;
    }
    std::vector<Day> candidates;
    forEachDay(from, a->date(), span, to, [&](const Day& d) {
        if (candidate(d, span)) candidates.push_back(d);
    });
    if (candidates.empty()) candidates.push_back({from, a->date()});
    const qint64 count = static_cast<qint64>(candidates.size());
    if (count > cap) candidates = everyStep(candidates, ceilDiv(count, cap));
    for (const auto& d : candidates)
        out.push_back({d.key, ReportFormat::dayMonth(d.date)});
    return out;
}

QString key(const QDateTime& date) {
    return Days::dayKey(date);
}

} // namespace vitrel::ReportAxis
