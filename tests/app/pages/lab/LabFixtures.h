/*
 * Builds Lab values by hand, so that a test can work on a catalogue without history or an app
 * model. The small builders turn keys, counts and typical values into choices, and sampleCatalog()
 * puts those together into one whole catalogue. Nothing here reads a clock or keeps state, so
 * repeated calls give equal values.
 */
#pragma once

#include "app/model/LabDraft.h"
#include "lab/LabCatalog.h"

#include <QDateTime>
#include <QTimeZone>

namespace vitrel::test {

inline LabChange change(LabChange::Kind kind, const char* key, const char* label) {
    return LabChange{kind, QString::fromUtf8(key), QString::fromUtf8(label)};
}

inline LabChange magnesium() {
    return change(LabChange::Kind::stack, "mg", "Magnesium");
}

// An entry logged on the first `recent` days of the window.
inline LabChoice choice(const LabChange& c, qint64 recent, std::optional<QString> first) {
    // With recent 12 the total is 22 days, and the true entries of the mask are indices 59 down to
    // 48. A count above 60 fills the mask and stops there, while recentDays keeps the larger
    // number.
    LabChoice out;
    out.change = c;
    out.recentDays = recent;
    out.totalDays = recent + 10;
    out.firstDay = std::move(first);
    out.recentMask.assign(60, false);
    for (qint64 i = 0; i < recent && i < 60; ++i)
        out.recentMask[size_t(59 - i)] = true;
    return out;
}

inline LabMetricChoice metricChoice(LabMetric m, qint64 recent, std::optional<double> typical) {
    LabMetricChoice out;
    out.metric = m;
    out.recentDays = recent;
    out.typical = typical;
    // Every third entry is empty, from index 0 on; the others stay between 51 and 79, for instance
    // 57 at index 1 and 55 at index 5. The series does not depend on recent or typical.
    for (int i = 0; i < 60; ++i)
        out.recent.push_back(i % 3 == 0 ? std::nullopt : std::optional<double>(50 + (i * 7) % 30));
    return out;
}

// Three stack items, no tags, one session and two workouts; numbers of four
// groups; two measures and a look back over magnesium.
inline LabCatalog sampleCatalog() {
    LabCatalog c;
    c.stack = {choice(magnesium(), 12, QStringLiteral("2026-01-12")),
               choice(change(LabChange::Kind::stack, "d3", "Vitamin D3"), 56, QStringLiteral("2025-06-01")),
               choice(change(LabChange::Kind::stack, "omega", "Omega-3"), 4, std::nullopt)};
    c.sessions = {choice(change(LabChange::Kind::session, "meditation", "Meditation"), 25,
                         QStringLiteral("2025-02-01"))};
    c.workouts = {
        choice(change(LabChange::Kind::workout, "any", "Any workout"), 40, QStringLiteral("2024-01-01")),
        choice(change(LabChange::Kind::workout, "late", "Workout after 20:00"), 5,
               QStringLiteral("2025-09-09"))};
    c.measures = {LabMeasure{LabMetric::steps, 8000, 60}, LabMeasure{LabMetric::activeEnergy, 450, 58}};
    c.metrics = {metricChoice(LabMetric::deep, 55, 62), metricChoice(LabMetric::rem, 55, 95),
                 metricChoice(LabMetric::hrv, 29, 48), metricChoice(LabMetric::steps, 60, 8200),
                 metricChoice(LabMetric::mood, 30, std::nullopt)};
    // Same change and same date as the first stack item, so the two agree.
    c.lookBack = LabLookBack{magnesium(), QStringLiteral("2026-01-12"), 30, 30};
    return c;
}

// 5 March 2026, 10:00 UTC.
inline QDateTime march5() {
    return QDateTime(QDate(2026, 3, 5), QTime(10, 0), QTimeZone::utc());
}

} // namespace vitrel::test
