#include "report/compute/ReportCompute.h"

#include "common/Dates.h"
#include "common/Days.h"
#include "common/Text.h"

#include <algorithm>
#include <cmath>

namespace vitrel::ReportCompute {

QStringList dates(const QString& first, const QString& last) {
    QStringList out;
    if (textLess(last, first)) return out;
    QString current = first;
    const auto noon = Days::date(first);
    QDate day = noon ? noon->date() : QDate();
    while (true) {
        out.append(current);
        // Stepping the date itself keeps the walk to one parse; the keys are
        // the same as reading each key back and adding a day.
        if (!day.isValid()) break;
        day = day.addDays(1);
        if (!day.isValid()) break;
        const QString next = dayKey(day);
        // A key that does not move forward (an unreadable first key, a year
        // past 9999) would repeat or run backwards: the walk ends there.
        if (!textLess(current, next)) break;
        if (textLess(last, next)) break;
        current = next;
    }
    return out;
}

std::optional<std::pair<double, double>> quartiles(const std::vector<double>& values) {
    if (values.size() < 4) return std::nullopt;
    std::vector<double> sorted = values;
    std::stable_sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return std::pair{sorted[n / 4], sorted[3 * n / 4]};
}

std::optional<double> median(const std::vector<double>& values) {
    if (values.empty()) return std::nullopt;
    std::vector<double> sorted = values;
    std::stable_sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    if (n % 2 == 1) return sorted[n / 2];
    return (sorted[n / 2 - 1] + sorted[n / 2]) * 0.5;
}

std::optional<double> sd(const std::vector<double>& values) {
    if (values.size() < 3) return std::nullopt;
    const double m = *mean(values);
    double squares = 0;
    for (double v : values)
        squares += (v - m) * (v - m);
    return std::sqrt(squares / double(values.size()));
}

std::map<QString, double> rollingSD(const std::map<QString, double>& values, const QString& ref) {
    // One dense array over the 66 days the windows touch, filled once, instead
    // of shifting keys for every day of every window.
    const QStringList span = dates(Days::shift(ref, -66), Days::shift(ref, -1));
    std::vector<std::optional<double>> dense(std::size_t(span.size()));
    for (qsizetype i = 0; i < span.size(); ++i)
        if (const auto it = values.find(span[i]); it != values.end()) dense[std::size_t(i)] = it->second;

    std::map<QString, double> out;
    const QString firstDay = Days::shift(ref, -60);
    std::vector<double> window;
    for (qsizetype i = 0; i < span.size(); ++i) {
        if (textLess(span[i], firstDay)) continue;
        window.clear();
        // The day first, then the six before it.
        for (qsizetype k = i; k >= std::max<qsizetype>(0, i - 6); --k)
            if (const auto& v = dense[std::size_t(k)]) window.push_back(*v);
        if (const auto s = sd(window)) out.emplace(span[i], *s);
    }
    return out;
}

} // namespace vitrel::ReportCompute
