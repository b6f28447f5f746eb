// Building the health records and their insights from years of phone data:
// day rows, training sessions, sleep nights, then the sleep and workout
// insights for the latest month of nights and sessions (what the pages show).
// The work should grow linearly with the number of days.

#include "BenchData.h"
#include "health/HealthRows.h"
#include "health/SleepInsights.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"
#include "health/WorkoutInsights.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

using namespace vitrel;

namespace {

// Holds the same days in two shapes: corpus as ready AdvisorDay values, library as JSON texts
// under the keys of the record makers. One pass of generate fills both, so a date in one has its
// match in the other, and the benchmark hands them on together.
struct Data {
    AdvisorCorpus corpus;
    PhoneLibrary library;
};

// A small deterministic generator, so every run sees the same data.
struct Lcg {
    // The generator counts on arithmetic modulo 2^64. Unsigned overflow wraps by definition; with
    // a signed type the multiplication would be undefined.
    quint64 state = 0x9E3779B97F4A7C15ull;
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low 11 bits, the least random ones in this kind of generator, are dropped. The 53
        // that remain fit a double exactly, so the result is at least 0 and below 1.
        return double(state >> 11) / double(1ull << 53);
    }
    // A draw of 0.5 turns between(5.5, 8.8) into 7.15. Each call uses up one number, so adding,
    // removing or moving a call in generate changes the values drawn after it.
    double between(double lo, double hi) { return lo + (hi - lo) * next(); }
};

QString text(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}
QString text(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Walks from the oldest day to the newest with one generator, gathers JSON trees beside the
// corpus, and turns the trees into texts once, after the loop.
Data generate(int days) {
    Lcg rng;
    Data d;
    QJsonArray history, events;
    QJsonObject summaries, nights, recovery;
    // The + 1 counts the last day in: 365 days start on 2025-03-30, and i = 364 lands on
    // 2026-03-29.
    const QDate first = QDate(2026, 3, 29).addDays(-days + 1);
    for (int i = 0; i < days; ++i) {
        const QDate date = first.addDays(i);
        const QString key = date.toString(Qt::ISODate);
        AdvisorDay day;
        day.date = key;
        // The history row below reads sleepHours and steps back with *, so both must be set before
        // it is built. Repeating them there keeps corpus and library in agreement about the day.
        day.sleepHours = rng.between(5.5, 8.8);
        day.hrv = rng.between(35, 60);
        day.restingHeartRate = rng.between(50, 60);
        day.deepMinutes = qint64(rng.between(40, 90));
        day.steps = qint64(rng.between(3000, 16000));
        d.corpus.days.push_back(day);

        // The hours are drawn apart from day.steps, so they do not add up to the day's total.
        QJsonArray hourly;
        for (int h = 0; h < 24; ++h)
            hourly.append(int(rng.between(0, 1500)));
        history.append(QJsonObject{
            {QStringLiteral("date"), key},
            {QStringLiteral("steps"), double(*day.steps)},
            {QStringLiteral("stepsHourly"), hourly},
            {QStringLiteral("sleep"), QJsonObject{{QStringLiteral("totalHours"), *day.sleepHours}}}});

        QJsonArray segments;
        // Running offset in minutes. Lengths of 20 and 30 give t0 values of 0, 20 and 50, so the
        // segments follow each other without gaps.
        double t = 0;
        for (int s = 0; s < 12; ++s) {
            static const char* stages[] = {"CORE", "DEEP", "CORE", "REM", "AWAKE"};
            const double minutes = rng.between(3, 45);
            segments.append(QJsonObject{{QStringLiteral("stage"), QLatin1String(stages[s % 5])},
                                        {QStringLiteral("minutes"), minutes},
                                        {QStringLiteral("t0"), t}});
            t += minutes;
        }
        // The totals are drawn on their own, not summed from the segments, so the two need not
        // agree. Nights and recovery are keyed by date; a second insert under the same date would
        // replace the first.
        nights.insert(key, QJsonObject{{QStringLiteral("totals"),
                                        QJsonObject{{QStringLiteral("REM"), rng.between(60, 120)},
                                                    {QStringLiteral("CORE"), rng.between(180, 300)},
                                                    {QStringLiteral("AWAKE"), rng.between(5, 40)}}},
                                       {QStringLiteral("segments"), segments},
                                       {QStringLiteral("score"), rng.between(55, 95)},
                                       {QStringLiteral("startIso"), key + QStringLiteral("T21:30:00Z")},
                                       {QStringLiteral("source"), QStringLiteral("Watch")}});
        recovery.insert(key, QJsonObject{{QStringLiteral("score"), rng.between(40, 95)},
                                         {QStringLiteral("label"), QStringLiteral("Good")},
                                         {QStringLiteral("components"),
                                          QJsonObject{{QStringLiteral("hrv"), rng.between(30, 60)}}}});

        // 0.6 of seven days is 4.2. A workout day draws 33 numbers more than a day without one, so
        // this outcome also shifts the data of later days.
        if (rng.next() < 0.6) { // about four workouts a week
            static const char* kinds[] = {"running", "strength", "cycling", "yoga"};
            // The event carries this id and the summary is stored under it, which is what links
            // the two. With at most one workout a day, the date keeps it unique.
            const QString id = QStringLiteral("w-") + key;
            events.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("workout")},
                                      {QStringLiteral("id"), id},
                                      {QStringLiteral("timestamp"), key + QStringLiteral("T17:15:00Z")},
                                      {QStringLiteral("subtype"), QLatin1String(kinds[i % 4])},
                                      {QStringLiteral("durationMinutes"), rng.between(20, 90)}});
            QJsonArray spark;
            for (int p = 0; p < 30; ++p)
                spark.append(
                    QJsonObject{{QStringLiteral("v"), rng.between(90, 180)}, {QStringLiteral("t"), p}});
            summaries.insert(
                id, QJsonObject{{QStringLiteral("avgHr"), rng.between(110, 160)},
                                {QStringLiteral("load"), rng.between(20, 120)},
                                {QStringLiteral("zoneMinutes"), QJsonArray{5, 10, 15, 5, 1}},
                                {QStringLiteral("spark"), spark},
                                {QStringLiteral("hrr"), QJsonObject{{QStringLiteral("value"), 25}}}});
        }
        // Added after the 17:15 workout, so the events stay in time order.
        events.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("checkin")},
                                  {QStringLiteral("id"), QStringLiteral("c-") + key},
                                  {QStringLiteral("timestamp"), key + QStringLiteral("T20:00:00Z")}});
    }
    // The wrapping differs by key: summaries and nights sit one level down under a member of that
    // name, while recovery has its dates at the top level.
    d.library[HealthRows::historyKey] = text(history);
    d.library[TrainingSessions::eventsKey] = text(events);
    d.library[TrainingSessions::workoutsKey] = text(QJsonObject{{QStringLiteral("summaries"), summaries}});
    d.library[SleepNights::nightsKey] = text(QJsonObject{{QStringLiteral("nights"), nights}});
    d.library[SleepNights::recoveryKey] = text(recovery);
    return d;
}

const Data& dataFor(int days) {
    return bench::generatedOnce<Data>(days, generate);
}

// The data is fetched before the loop and stays untimed. Inside it the order matters: the sessions
// need the rows, and the insights need the finished sessions and nights.
void BM_HealthRecordsAndInsights(benchmark::State& state) {
    const Data& data = dataFor(int(state.range(0)));
    const PersonProfile profile{40.0, QStringLiteral("male"), 181.0};
    for (auto _ : state) {
        const auto rows = HealthRows::daily(data.library);
        const auto sessions = TrainingSessions::make(data.corpus, data.library, rows);
        const auto nights = SleepNights::make(data.corpus.days, data.library);
        benchmark::DoNotOptimize(SleepInsights::needHours(nights));
        // Each call receives the whole list, so the fixed limit of 30 keeps the number of such
        // calls the same for one year and for three. The size check covers shorter lists.
        for (size_t i = 0; i < 30 && i < nights.size(); ++i) {
            benchmark::DoNotOptimize(SleepInsights::baseline(nights[i], nights));
            benchmark::DoNotOptimize(SleepInsights::week(nights[i], nights));
            benchmark::DoNotOptimize(SleepInsights::comparison(nights[i], nights));
        }
        // maxHr may give no value; 180 then stands in, so that zoneFloors still runs.
        benchmark::DoNotOptimize(WorkoutInsights::zoneFloors(WorkoutInsights::maxHr(profile).value_or(180)));
        for (size_t i = 0; i < 30 && i < sessions.size(); ++i) {
            benchmark::DoNotOptimize(WorkoutInsights::cost(sessions[i], nights));
            benchmark::DoNotOptimize(WorkoutInsights::comparison(sessions[i], sessions));
            benchmark::DoNotOptimize(WorkoutInsights::weekLoad(sessions[i], sessions));
        }
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

// The fit needs more than one size. If the work is linear, 1095 days take about three times as
// long as 365.
BENCHMARK(BM_HealthRecordsAndInsights)
    ->Arg(365)
    ->Arg(3 * 365)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
