// The home board (eight areas scored over the week against the month before,
// with their notes and facts) and the 24-hour rhythm board, built from years
// of phone data. Both read every day row and logged event once, so the time
// should grow linearly with the number of days.

#include "BenchData.h"
#include "health/HealthRows.h"
#include "health/MetricPoint.h"
#include "health/PersonProfile.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"
#include "home/HomeBoard.h"
#include "home/RhythmBoard.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <map>

using namespace vitrel;

namespace {

// Input for all three benchmarks. Sessions, nights and vo2 are kept as finished records beside the
// library, so that the boards can be timed without the work of making those lists.
struct Data {
    AdvisorCorpus corpus;
    PhoneLibrary library;
    std::vector<TrainingSession> sessions;
    std::vector<SleepNight> nights;
    std::vector<MetricPoint> vo2;
    PersonProfile profile{41.0, QStringLiteral("female"), 168.0};
};

// A small deterministic generator, so every run sees the same data.
struct Lcg {
    // Unsigned, so that the multiplication in next() wraps modulo 2^64 as the generator requires.
    quint64 state = 0x2545F4914F6CDD1Dull;
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Shifting by 11 leaves 53 bits, as many as a double holds exactly; dividing by 2^53 gives
        // a value from 0 up to but not including 1.
        return double(state >> 11) / double(1ull << 53);
    }
    double between(double lo, double hi) { return lo + (hi - lo) * next(); }
};

// Arrays and objects both convert to QJsonValue, so one function serves both. A value that is
// neither would come out as an empty object, because toObject falls back to that.
QString text(const QJsonValue& v) {
    const QJsonDocument doc = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

// Counts whole seconds from midnight UTC, dropping fractions: an hour of 17.5 becomes 63000
// seconds, or 17:30:00Z. An hour of 24 or more would run into the next date.
QString stamp(const QDate& day, double hour) {
    const QDateTime t(day, QTime(0, 0), QTimeZone::utc());
    return t.addSecs(qint64(hour * 3600)).toString(Qt::ISODate);
}

// The generator comes by reference, so the caller's state moves on by 24 draws. With a copy, the
// three hourly series of a day row would be made from the same draws.
QJsonArray hourly(Lcg& rng, double lo, double hi) {
    QJsonArray a;
    for (int h = 0; h < 24; ++h)
        a.append(rng.between(lo, hi));
    return a;
}

// Builds one history entry. The braces are evaluated from left to right, so the order of the
// members is also the order of the draws; moving a member changes the numbers. Daily totals and
// hourly series are drawn separately and do not add up to each other.
QJsonObject dayRow(Lcg& rng, const QString& key) {
    return QJsonObject{
        {QStringLiteral("date"), key},
        {QStringLiteral("sleep"),
         QJsonObject{{QStringLiteral("totalHours"), rng.between(5.5, 8.5)},
                     {QStringLiteral("phases"),
                      QJsonObject{{QStringLiteral("deepMinutes"), rng.between(40, 90)},
                                  {QStringLiteral("remMinutes"), rng.between(60, 120)},
                                  {QStringLiteral("coreMinutes"), rng.between(180, 260)}}}}},
        {QStringLiteral("hrv"), QJsonObject{{QStringLiteral("avg"), rng.between(35, 60)}}},
        {QStringLiteral("restingHeartRate"), rng.between(50, 60)},
        {QStringLiteral("steps"), rng.between(3000, 14000)},
        {QStringLiteral("activeEnergy"), rng.between(250, 800)},
        {QStringLiteral("standHoursCount"), rng.between(6, 14)},
        {QStringLiteral("distanceWalkingRunning"), rng.between(2000, 11000)},
        {QStringLiteral("appleExerciseTime"), rng.between(0, 70)},
        {QStringLiteral("nutrition"), QJsonObject{{QStringLiteral("kcal"), rng.between(1600, 2600)},
                                                  {QStringLiteral("proteinG"), rng.between(60, 150)},
                                                  {QStringLiteral("caffeineMg"), rng.between(0, 300)}}},
        {QStringLiteral("weight"), rng.between(62, 64)},
        {QStringLiteral("bmi"), rng.between(22, 23)},
        {QStringLiteral("waistCircumference"), rng.between(72, 76)},
        {QStringLiteral("timeInDaylight"), rng.between(5, 120)},
        {QStringLiteral("mindfulMinutes"), rng.between(0, 20)},
        {QStringLiteral("heartRateHourly"), hourly(rng, 50, 110)},
        {QStringLiteral("stepsHourly"), hourly(rng, 0, 1500)},
        {QStringLiteral("activeEnergyHourly"), hourly(rng, 0, 80)},
    };
}

// One pass makes a day's corpus entry, history row, night, recovery score and events under the
// same date key, so the records can be matched by date.
Data generate(int days) {
    Lcg rng;
    Data d;
    QJsonArray history, events;
    QJsonObject recovery;
    const QDate last(2026, 3, 31);
    // i is the distance from the last day and counts down, so the days are added oldest first: 365
    // days run from 2025-04-01 (i = 364) to 2026-03-31 (i = 0).
    for (int i = days - 1; i >= 0; --i) {
        const QDate date = last.addDays(-i);
        const QString key = date.toString(Qt::ISODate);
        AdvisorDay day;
        day.date = key;
        day.vo2 = rng.between(38, 44);
        d.corpus.days.push_back(day);
        // The same reading goes into the corpus and the separate series, so both tell the same
        // story for the date.
        d.vo2.push_back(MetricPoint{key, *day.vo2});
        history.append(dayRow(rng, key));

        SleepNight night;
        night.date = key;
        // The night starts in the evening of its own date: a draw of 22.25 hours gives 22:15 UTC.
        night.start =
            QDateTime(date, QTime(0, 0), QTimeZone::utc()).addSecs(qint64(rng.between(21, 23.5) * 3600));
        for (int seg = 0; seg < 10; ++seg) {
            static const char* stages[] = {"CORE", "DEEP", "CORE", "REM", "AWAKE"};
            night.segments.push_back(
                SleepSegment{seg, QLatin1String(stages[seg % 5]), rng.between(20, 60), {}});
        }
        // Start is optional and is dereferenced here, so it must be set first. From 22:15, eight
        // hours lead to 06:15 on the next date. The hours below are a separate draw and need not
        // equal end minus start.
        night.end = night.start->addSecs(qint64(rng.between(7, 9) * 3600));
        night.hours = rng.between(6.5, 8.5);
        d.nights.push_back(night);
        recovery.insert(key, QJsonObject{{QStringLiteral("score"), rng.between(40, 95)}});

        // Adds the shared members to its own copy and appends it. The id ends in the number of
        // events so far, which grows with each append, so several events on one date still get
        // different ids. Events stay in call order, not sorted by time: a check-in at 08:30 can
        // precede a caffeine entry at 07:15.
        const auto logged = [&](double hour, const char* kind, QJsonObject members) {
            members.insert(QStringLiteral("id"), key + QString::number(events.size()));
            members.insert(QStringLiteral("timestamp"), stamp(date, hour));
            members.insert(QStringLiteral("kind"), QLatin1String(kind));
            events.append(members);
        };
        logged(rng.between(6, 9), "checkin",
               {{QStringLiteral("ratings"), QJsonObject{{QStringLiteral("mood"), rng.between(4, 9)},
                                                        {QStringLiteral("stress"), rng.between(2, 7)}}}});
        logged(rng.between(7, 16), "event",
               {{QStringLiteral("subtype"), QStringLiteral("caffeine")},
                {QStringLiteral("quantity"), 80},
                {QStringLiteral("unit"), QStringLiteral("mg")}});
        // About two sauna sessions a week (0.3 × 7 = 2.1).
        if (rng.next() < 0.3)
            logged(rng.between(17, 20), "session",
                   {{QStringLiteral("subtype"), QStringLiteral("sauna")},
                    {QStringLiteral("durationMinutes"), 20}});
        // A separate draw from the sauna one, so a day can have both, either or neither. It gives
        // about 3.5 training sessions a week.
        if (rng.next() < 0.5) {
            TrainingSession s;
            s.id = QStringLiteral("w-") + key;
            s.date = key;
            s.clock = QStringLiteral("17:30");
            // Every third day index is Strength. The distance below uses the same test, so those
            // sessions get 0 km; change both together.
            s.name = i % 3 ? QStringLiteral("Running") : QStringLiteral("Strength");
            s.minutes = qint64(rng.between(25, 80));
            s.load = rng.between(20, 120);
            s.distanceKm = i % 3 ? rng.between(4, 12) : 0;
            // The cast keeps the fraction: 47 minutes give 9.4, where whole-number division would
            // give 9.
            s.highIntensityMinutes = double(s.minutes) / 5;
            d.sessions.push_back(s);
        }
    }
    // The health records come newest first.
    std::reverse(d.sessions.begin(), d.sessions.end());
    // The corpus days, the vo2 series and the history text keep the oldest-first order of the
    // loop.
    std::reverse(d.nights.begin(), d.nights.end());
    // The events text holds no workouts; training reaches the boards through the sessions list
    // alone.
    d.library[HealthRows::historyKey] = text(history);
    d.library[TrainingSessions::eventsKey] = text(events);
    d.library[SleepNights::recoveryKey] = text(recovery);
    return d;
}

// The three benchmarks ask for the same two sizes and get a const reference, so none of them can
// alter the input of another.
const Data& dataFor(int days) {
    return bench::generatedOnce<Data>(days, generate);
}

// Sessions and vo2 go in ready-made, while whatever make reads from the library texts counts
// towards the time.
void BM_HomeBoard(benchmark::State& state) {
    const Data& data = dataFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            HomeBoard::make(data.corpus, data.library, data.sessions, data.vo2, data.profile));
    state.SetComplexityN(state.range(0));
}

// Takes the finished nights, which the home board is not given, and needs neither corpus nor
// profile.
void BM_RhythmBoard(benchmark::State& state) {
    const Data& data = dataFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RhythmBoard::make(data.library, data.nights, data.sessions));
    state.SetComplexityN(state.range(0));
}

// What both boards pay first: parsing and merging the phone's day rows.
void BM_DayRowsOnly(benchmark::State& state) {
    // Uses the same library as the two boards, so its time can be set against theirs to see how
    // much is left for the board itself.
    const Data& data = dataFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HealthRows::daily(data.library));
    state.SetComplexityN(state.range(0));
}

} // namespace

// The sizes match in all three lines, which keeps the times comparable; the linear fit needs at
// least two of them.
BENCHMARK(BM_DayRowsOnly)->Arg(365)->Arg(3 * 365)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_HomeBoard)->Arg(365)->Arg(3 * 365)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RhythmBoard)->Arg(365)->Arg(3 * 365)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
