/*
 * Builds a repeatable data set for timing the Lab: every value follows from the day index by
 * remainders, with no random source, so equal arguments give equal data. One function turns the
 * days into JSON arrays and objects, then stores each as compact text under the storage key of its
 * kind. The other makes the tests to run over that data, and refers to its supplements, tags,
 * sessions and workouts by the same id strings. An id changed on one side only would leave a test
 * with nothing to match.
 */
#pragma once
// Generated phone logs for the Lab benchmarks: supplements, tags, sessions,
// workouts with summaries, check-ins, recovery scores and day rows.

#include "lab/LabEngine.h"
#include "lab/LabExperiment.h"
#include "phone/PhoneLibrary.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vitrel::bench {

inline QString text(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}
inline QString text(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Pads hour and minute to two digits, so (date, 7, 30) ends in "T07:30:00Z". Nothing checks the
// ranges or converts a time zone; callers pass UTC hours.
inline QString stamp(const QDate& date, int hour, int minute) {
    return date.toString(Qt::ISODate) + QStringLiteral("T%1:%2:00Z")
                                            .arg(hour, 2, 10, QLatin1Char('0'))
                                            .arg(minute, 2, 10, QLatin1Char('0'));
}

inline QJsonObject event(const char* kind, const char* subtype, const QString& at) {
    return {{QStringLiteral("kind"), QLatin1String(kind)},
            {QStringLiteral("subtype"), QLatin1String(subtype)},
            {QStringLiteral("timestamp"), at}};
}

// About ten events, three intakes, a workout summary and a recovery score a day.
inline PhoneLibrary labLibrary(int days) {
    // The order matters: an item's name comes from its index, and labTests pairs "mg" with
    // "Supplement 0" and "zinc" with "Supplement 3".
    static const char* const supplements[] = {"mg", "d3", "omega", "zinc", "creatine", "ashwa"};
    static const char* const tags[] = {"alcohol", "travel", "illness", "late_meal", "screen", "sauna"};
    static const char* const sessions[] = {"meditation", "box_breathing", "yoga"};
    static const char* const workouts[] = {"run", "strength", "ride", "walk"};
    QJsonArray items, intakes, events, rows;
    QJsonObject summaries, recovery;
    for (int i = 0; i < 6; ++i)
        items.append(QJsonObject{{QStringLiteral("id"), QLatin1String(supplements[i])},
                                 {QStringLiteral("name"), QStringLiteral("Supplement %1").arg(i)},
                                 {QStringLiteral("startedAt"), QStringLiteral("2023-01-01T08:00:00Z")}});
    // The last day is 2026-03-29 whatever `days` is; a larger count only reaches further back.
    // With zero days the loop is skipped and only the supplement items are filled.
    const QDate first = QDate(2026, 3, 29).addDays(-days + 1);
    for (int i = 0; i < days; ++i) {
        const QDate date = first.addDays(i);
        const QString key = date.toString(Qt::ISODate);
        // Three neighbouring supplements a day, so each has three days on and three off. The third
        // is skipped every fifth day: on day 10 that is index (10 + 2) % 6 = 0, "mg".
        for (int s = 0; s < 3; ++s)
            intakes.append(QJsonObject{{QStringLiteral("status"), s == 2 && i % 5 == 0 ? "skipped" : "taken"},
                                       {QStringLiteral("itemId"), QLatin1String(supplements[(i + s) % 6])},
                                       {QStringLiteral("date"), stamp(date, 7, 30)}});
        events.append(event("event", "caffeine", stamp(date, 7, 15)));
        // The hour runs from 11 to 15, so this cup falls after 14:00 on two days in five (14:40
        // and 15:40), which gives the late caffeine test days of both sorts.
        events.append(event("event", "caffeine", stamp(date, 11 + i % 5, 40)));
        events.append(event("event", tags[i % 6], stamp(date, 19, 5)));
        // Logged every day, with a label that alternates in case and outer spaces. Both spellings
        // equal the "cold shower" of labTests only once trimmed and lower-cased.
        QJsonObject custom = event("event", "custom", stamp(date, 20, 0));
        custom.insert(QStringLiteral("label"),
                      i % 2 ? QStringLiteral("Cold shower") : QStringLiteral(" cold shower "));
        events.append(custom);
        // Appended after the evening events though it is at 06:00: the log ascends by day, but not
        // by time within a day.
        events.append(event("session", sessions[i % 3], stamp(date, 6, 0)));
        // Starts between 16:10 and 20:10; only days with i % 5 == 4 come after 20:00, the limit
        // named by the late workout test.
        QJsonObject workout = event("workout", workouts[i % 4], stamp(date, 16 + i % 5, 10));
        // Joins the event to its summary, so both must use this same string; the day index keeps
        // it unique.
        const QString id = QStringLiteral("w%1").arg(i);
        workout.insert(QStringLiteral("id"), id);
        workout.insert(QStringLiteral("durationMinutes"), 30 + i % 40);
        events.append(workout);
        summaries.insert(id, QJsonObject{{QStringLiteral("zoneMinutes"), QJsonArray{5, 10, 8, 4, 3}},
                                         {QStringLiteral("distanceMetres"), 5000 + i % 900},
                                         {QStringLiteral("load"), 40 + i % 30}});
        for (int c = 0; c < 2; ++c)
            events.append(
                QJsonObject{{QStringLiteral("kind"), QStringLiteral("checkin")},
                            {QStringLiteral("timestamp"), stamp(date, 8 + 10 * c, 0)},
                            {QStringLiteral("ratings"), QJsonObject{{QStringLiteral("mood"), 3 + (i + c) % 3},
                                                                    {QStringLiteral("energy"), 2 + i % 4},
                                                                    {QStringLiteral("stress"), 1 + c}}}});
        recovery.insert(key, QJsonObject{{QStringLiteral("score"), 50 + i % 40}});
        // Steps climb by 37 a day from 5000 and wrap below 14000. They first pass the 10000 of the
        // steps test on day index 136 (10032), so a shorter library has no day above it.
        rows.append(
            QJsonObject{{QStringLiteral("date"), key},
                        {QStringLiteral("steps"), 5000 + (i * 37) % 9000},
                        {QStringLiteral("activeEnergy"), 300 + i % 400},
                        {QStringLiteral("restingHeartRate"), 50 + i % 9},
                        {QStringLiteral("hrv"), QJsonObject{{QStringLiteral("avg"), 38 + (i * 7) % 25}}},
                        {QStringLiteral("sleep"),
                         QJsonObject{{QStringLiteral("totalHours"), 6 + (i % 9) * 0.25},
                                     {QStringLiteral("phases"),
                                      QJsonObject{{QStringLiteral("deepMinutes"), 40 + i % 50},
                                                  {QStringLiteral("remMinutes"), 80 + i % 40},
                                                  {QStringLiteral("awakeMinutes"), 10 + i % 20}}}}}});
    }
    PhoneLibrary lib;
    lib[QStringLiteral("@supplements/items_v1")] = text(items);
    lib[QStringLiteral("@supplements/intakes_v1")] = text(intakes);
    lib[QStringLiteral("@events/log_v1")] = text(events);
    // The summaries sit one level down, under their own name, while the other stores have their
    // array or object at the root.
    lib[QStringLiteral("@workouts/derived_v1")] = text(QJsonObject{{QStringLiteral("summaries"), summaries}});
    lib[QStringLiteral("@recovery/scores_v1")] = text(recovery);
    lib[QStringLiteral("@health/summaries_v8")] = text(rows);
    return lib;
}

// Twenty tests of every kind of change, half fresh and half look-back.
inline std::vector<LabExperiment> labTests(const QString& lastDay) {
    // The loop below takes indexes modulo 10, so this array and `metrics` must both keep ten
    // entries.
    const LabChange changes[] = {
        {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Supplement 0")},
        {LabChange::Kind::stack, QStringLiteral("zinc"), QStringLiteral("Supplement 3")},
        {LabChange::Kind::tag, QStringLiteral("caffeine_late"), QStringLiteral("Caffeine after 14:00")},
        {LabChange::Kind::tag, QStringLiteral("custom:cold shower"), QStringLiteral("Cold shower")},
        {LabChange::Kind::session, QStringLiteral("yoga"), QStringLiteral("Yoga")},
        {LabChange::Kind::workout, QStringLiteral("run"), QStringLiteral("Run")},
        {LabChange::Kind::workout, QStringLiteral("late"), QStringLiteral("Workout after 20:00")},
        LabChange::measure(LabMetric::steps, true, 10000),
        LabChange::measure(LabMetric::workoutMinutes, false, 40),
        {LabChange::Kind::tag, QStringLiteral("screen"), QStringLiteral("Screen")},
    };
    const LabMetric metrics[] = {
        LabMetric::hrv,      LabMetric::deep, LabMetric::sleep, LabMetric::restingHeartRate,
        LabMetric::recovery, LabMetric::mood, LabMetric::steps, LabMetric::rem,
        LabMetric::hrv,      LabMetric::awake};
    std::vector<LabExperiment> out;
    for (int i = 0; i < 20; ++i) {
        LabExperiment t;
        t.id = QStringLiteral("T%1").arg(i);
        t.change = changes[i % 10];
        // Steps of three visit all ten metrics before repeating, as 3 and 10 share no factor: T1
        // takes index 3, T7 index 1. T0 and T10 share change, metric and mode, and differ in their
        // dates and lengths.
        t.metric = metrics[(i * 3) % 10];
        t.alsoWatch = {LabMetric::sleep, LabMetric::steps};
        t.exclude = {{LabChange::Kind::tag, QStringLiteral("sauna"), QStringLiteral("Sauna")}};
        // Even tests are fresh and odd ones look back. The oldest start is T18's, 570 days before
        // `lastDay`, so the library must reach back further than that to cover it.
        t.mode = i % 2 ? LabExperiment::Mode::lookBack : LabExperiment::Mode::fresh;
        // Look-back tests read the last few weeks; fresh ones ran at some point of the three years.
        t.start = LabEngine::shift(lastDay, i % 2 ? -21 : -30 * (i + 1));
        // Gives 14, 21 or 28 days; T5 has 14 + 2 * 7 = 28.
        t.withoutDays = 14 + i % 3 * 7;
        t.withDays = 14;
        // Multiples of four are even, so only fresh tests get a gap.
        t.gapDays = i % 4 == 0 ? 2 : 0;
        out.push_back(t);
    }
    return out;
}

} // namespace vitrel::bench
