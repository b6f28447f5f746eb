// The whole health board from years of phone data, as the app rebuilds it on
// every sync and every change of day: day rows from both day keys, sessions,
// nights with recovery, the four series, the profile, the body report and the
// nutrition board with its meals, evenings, hunger and caffeine clock.
// The work should grow linearly with the number of days.

#include "BenchData.h"
#include "common/Json.h"
#include "health/HealthBoard.h"
#include "health/HealthRows.h"
#include "health/MealTemplates.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <map>

using namespace vitrel;

namespace {

// One generated input set. The clock belongs to it because it is derived from the last generated
// day, and a build with another time would see the data as older or newer than meant.
struct Data {
    AdvisorCorpus corpus;
    PhoneLibrary library;
    QDateTime now;
};

// A small deterministic generator, so every run sees the same data.
struct Lcg {
    // A fixed seed, so a given number of days always produces the same data. The multiplication in
    // next() wraps modulo 2^64, which is defined for unsigned numbers.
    quint64 state = 0x9E3779B97F4A7C15ull;
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The upper 53 bits fit a double exactly, so the result lies in [0, 1) and never reaches
        // 1.
        return double(state >> 11) / double(1ull << 53);
    }
    // Kept to the precision the phone stores (whole numbers, one or two decimals).
    double between(double lo, double hi, int decimals = 0) {
        // Scales, rounds and scales back: between(5.5, 8.8, 1) with a draw of 0.25 gives 6.325,
        // then round(63.25) / 10 = 6.3. Through the rounding the upper bound can occur, and
        // without the decimals argument the result is a whole number. Short numbers also keep the
        // JSON texts at a realistic length.
        const double scale = std::pow(10.0, decimals);
        return std::round((lo + (hi - lo) * next()) * scale) / scale;
    }
};

// Library values are JSON texts, so the generated arrays and objects are written compactly here
// before they are stored.
QString text(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}
QString text(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Makes one template for either list, with i for its name and date. An indexed meal takes one draw
// more than a favorite, for its count, so changing the number of one kind shifts the values of the
// meals after it.
QJsonObject meal(Lcg& rng, int i, bool indexed) {
    // The calories are drawn apart from the protein, carbs and fat and do not follow from them.
    // The log date cycles through 1 to 28 March, padded to two digits: i = 0 gives 2026-03-01 and
    // i = 299 gives 2026-03-20, so no meal is dated after the last generated day.
    QJsonObject m{{QStringLiteral("summary"), QStringLiteral("Meal %1").arg(i)},
                  {QStringLiteral("calories"), rng.between(200, 900)},
                  {QStringLiteral("protein"), rng.between(5, 60, 1)},
                  {QStringLiteral("carbs"), rng.between(10, 110, 1)},
                  {QStringLiteral("fat"), rng.between(3, 40, 1)},
                  {QStringLiteral("satFat"), rng.between(0, 12, 1)},
                  {QStringLiteral("fiber"), rng.between(0, 15, 1)},
                  {QStringLiteral("sodium"), rng.between(50, 1500)},
                  {QStringLiteral("lastLoggedAt"),
                   QStringLiteral("2026-03-%1T12:30:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0'))}};
    // The two lists identify their meals differently: an indexed one by key, with a use count, a
    // favorite by id.
    if (indexed) {
        m.insert(QStringLiteral("key"), QStringLiteral("meal-key-%1").arg(i));
        m.insert(QStringLiteral("count"), int(rng.between(1, 60)));
    } else {
        m.insert(QStringLiteral("id"), QStringLiteral("fav-id-%1").arg(i));
    }
    return m;
}

// Builds every source the board reads for the given number of days, oldest day first. All draws
// come from one generator, so a new field shifts the values behind it. The sets of different sizes
// end on the same date but start on different ones, so the same date holds other values in each.
Data generate(int days) {
    Lcg rng;
    Data d;
    QJsonArray history, summaries, events, reactions, hunger;
    QJsonObject derived, nights, recovery;
    const QDate last(2026, 3, 29);
    // Both ends count: 365 days run from 2025-03-30 to 2026-03-29.
    const QDate first = last.addDays(-days + 1);
    for (int i = 0; i < days; ++i) {
        const QDate date = first.addDays(i);
        const QString key = date.toString(Qt::ISODate);
        // The corpus row gets only some of the measures; weight, body fat and VO2 max come from
        // the summary below.
        AdvisorDay day;
        day.date = key;
        day.sleepHours = rng.between(5.5, 8.8, 1);
        day.hrv = rng.between(35, 60, 1);
        day.restingHeartRate = rng.between(50, 60);
        day.deepMinutes = qint64(rng.between(40, 90));
        day.steps = qint64(rng.between(3000, 16000));
        day.nutrition = AdvisorNutrition{rng.between(1600, 2800), rng.between(60, 160)};
        d.corpus.days.push_back(day);

        // Drawn apart from the day's step total, so the hours do not add up to it.
        QJsonArray hourly;
        for (int h = 0; h < 24; ++h)
            hourly.append(int(rng.between(0, 1500)));
        // Takes steps and sleep from the corpus day, so these two sources agree.
        history.append(QJsonObject{
            {QStringLiteral("date"), key},
            {QStringLiteral("steps"), double(*day.steps)},
            {QStringLiteral("stepsHourly"), hourly},
            {QStringLiteral("sleep"), QJsonObject{{QStringLiteral("totalHours"), *day.sleepHours}}}});

        // Falls by about 6 over the whole set, whatever its length: with 365 days, day 182 lies
        // near 81, give or take 0.4. The 6.0 comes first so that the division is done in floating
        // point; i / days alone would be 0 in whole numbers. The outer rounding brings the sum
        // back to one decimal.
        const double weight = std::round((84 - 6.0 * i / days + rng.between(-0.4, 0.4, 1)) * 10) / 10;
        // The second row for the same date. Its sleep, HRV, resting heart rate and nutrition are
        // drawn anew, so they differ from the corpus values and the build meets sources that
        // disagree. The phase minutes are constant and do not follow the total hours either.
        QJsonObject summary{
            {QStringLiteral("date"), key},
            {QStringLiteral("weight"), weight},
            {QStringLiteral("bodyFatPercentage"), std::round((24 - 3.0 * i / days) * 10) / 10},
            {QStringLiteral("vo2Max"), rng.between(40, 46, 1)},
            {QStringLiteral("restingHeartRate"), rng.between(50, 60)},
            {QStringLiteral("hrv"), QJsonObject{{QStringLiteral("avg"), rng.between(35, 60, 1)}}},
            {QStringLiteral("basalEnergy"), rng.between(1600, 1800)},
            {QStringLiteral("activeEnergy"), rng.between(300, 900)},
            {QStringLiteral("sleep"),
             QJsonObject{{QStringLiteral("totalHours"), rng.between(5.5, 8.8, 2)},
                         {QStringLiteral("phases"), QJsonObject{{QStringLiteral("deepMinutes"), 60},
                                                                {QStringLiteral("remMinutes"), 95},
                                                                {QStringLiteral("coreMinutes"), 250},
                                                                {QStringLiteral("awakeMinutes"), 20}}}}},
            {QStringLiteral("nutrition"), QJsonObject{{QStringLiteral("kcal"), rng.between(1600, 2800)},
                                                      {QStringLiteral("proteinG"), rng.between(60, 160, 1)},
                                                      {QStringLiteral("carbsG"), rng.between(150, 320, 1)},
                                                      {QStringLiteral("fatG"), rng.between(40, 110, 1)},
                                                      {QStringLiteral("fiberG"), rng.between(15, 40, 1)},
                                                      {QStringLiteral("sugarG"), rng.between(20, 80, 1)},
                                                      {QStringLiteral("sodiumMg"), rng.between(1200, 3200)},
                                                      {QStringLiteral("caffeineMg"), rng.between(0, 300)},
                                                      {QStringLiteral("waterMl"), rng.between(1000, 3000)}}}};
        // A sparse series: 27 readings in 365 days. The reading takes a draw only on those days.
        if (i % 14 == 0) summary.insert(QStringLiteral("waistCircumference"), rng.between(84, 92, 1));
        summaries.append(summary);

        QJsonArray segments;
        // Minutes since the start of the night. Each segment begins where the one before it ended,
        // so the twelve leave no gap and do not overlap.
        double t = 0;
        for (int s = 0; s < 12; ++s) {
            static const char* stages[] = {"CORE", "DEEP", "CORE", "REM", "AWAKE"};
            const double minutes = rng.between(3, 45, 1);
            segments.append(QJsonObject{{QStringLiteral("stage"), QLatin1String(stages[s % 5])},
                                        {QStringLiteral("minutes"), minutes},
                                        {QStringLiteral("t0"), t}});
            // Rounded at each step, because sums of decimals pick up binary errors that would be
            // written out as long digit strings in the JSON. A first segment of 12.3 minutes puts
            // the second one at 12.3.
            t = std::round((t + minutes) * 10) / 10;
        }
        // The night is filed under its date key. The totals are drawn on their own and are not the
        // sums of the segments.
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
                                          QJsonObject{{QStringLiteral("hrv"), rng.between(30, 60, 1)}}}});

        // 0.6 of seven days is 4.2 a week. The draw happens on every day, while a workout day
        // takes 33 more: one for the duration, thirty for the curve, one each for average heart
        // rate and load.
        if (rng.next() < 0.6) { // about four workouts a week
            static const char* kinds[] = {"running", "strength", "cycling", "yoga"};
            // Joins the logged workout to its derived summary, which is stored under the same id,
            // such as w-2026-03-29. At most one workout is made per day, so the date is enough to
            // keep the ids unique.
            const QString id = QStringLiteral("w-") + key;
            events.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("workout")},
                                      {QStringLiteral("id"), id},
                                      {QStringLiteral("timestamp"), key + QStringLiteral("T17:15:00Z")},
                                      {QStringLiteral("subtype"), QLatin1String(kinds[i % 4])},
                                      {QStringLiteral("durationMinutes"), rng.between(20, 90, 1)}});
            // Thirty points for each workout, which makes the derived summaries grow with the
            // number of days as well.
            QJsonArray spark;
            for (int p = 0; p < 30; ++p)
                spark.append(
                    QJsonObject{{QStringLiteral("v"), rng.between(90, 180)}, {QStringLiteral("t"), p}});
            derived.insert(id,
                           QJsonObject{{QStringLiteral("avgHr"), rng.between(110, 160)},
                                       {QStringLiteral("load"), rng.between(20, 120, 1)},
                                       {QStringLiteral("zoneMinutes"), QJsonArray{5, 10, 15, 5, 1}},
                                       {QStringLiteral("spark"), spark},
                                       {QStringLiteral("hrr"), QJsonObject{{QStringLiteral("value"), 25}}}});
        }
        // Two coffees a day, a drink now and then, a check-in every evening.
        for (const char* clock : {"T07:10:00Z", "T13:40:00Z"})
            events.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("event")},
                                      {QStringLiteral("subtype"), QStringLiteral("caffeine")},
                                      {QStringLiteral("timestamp"), key + QLatin1String(clock)}});
        // The same rule as the alcohol flag in the reactions below, so the log and the flag name
        // the same evenings. Keep both at five when changing one.
        if (i % 5 == 0)
            events.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("event")},
                                      {QStringLiteral("subtype"), QStringLiteral("alcohol")},
                                      {QStringLiteral("timestamp"), key + QStringLiteral("T19:30:00Z")}});
        // Within a day the log is not in time order: a workout at 17:15 stands before the coffees
        // at 07:10 and 13:40. Code that reads it cannot count on the stored order.
        events.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("checkin")},
                                  {QStringLiteral("id"), QStringLiteral("c-") + key},
                                  {QStringLiteral("timestamp"), key + QStringLiteral("T20:00:00Z")}});
        // One evening record per day, with what was eaten and how the night responded. The
        // responses are random and carry no effect of the flags, so they give the analysis work
        // but no meaningful result.
        reactions.append(QJsonObject{
            {QStringLiteral("date"), key},
            {QStringLiteral("exposure"),
             QJsonObject{{QStringLiteral("eveningKcal"), rng.between(200, 900)},
                         {QStringLiteral("lastMealToBedMin"), rng.between(60, 240)},
                         {QStringLiteral("flags"), QJsonObject{{QStringLiteral("lateCaffeine"), i % 7 == 0},
                                                               {QStringLiteral("alcohol"), i % 5 == 0}}}}},
            {QStringLiteral("response"),
             QJsonObject{{QStringLiteral("deltas"),
                          QJsonObject{{QStringLiteral("deepSleepMin"), rng.between(-20, 20, 1)},
                                      {QStringLiteral("hrvPct"), rng.between(-15, 15, 1)},
                                      {QStringLiteral("rhrBpm"), rng.between(-3, 3, 1)}}}}}});
        static const char* levels[] = {"fine", "hungry", "full", "ravenous"};
        hunger.append(QJsonObject{{QStringLiteral("date"), key},
                                  {QStringLiteral("level"), QLatin1String(levels[i % 4])}});
    }
    // Both lists have a fixed length, so their cost is the same for every number of days and adds
    // only a constant to the measured growth.
    QJsonArray favorites, mealIndex;
    for (int i = 0; i < 20; ++i)
        favorites.append(meal(rng, i, false));
    for (int i = 0; i < 300; ++i)
        mealIndex.append(meal(rng, i, true));

    // The keys are the constants of the reading classes, so a renamed key reaches this data too.
    // The settings further down are spelled out and must be kept equal by hand.
    d.library[HealthRows::historyKey] = text(history);
    d.library[HealthRows::summariesKey] = text(summaries);
    d.library[TrainingSessions::eventsKey] = text(events);
    // The shape around the data differs by key: workouts sit under "summaries", nights under
    // "nights", reactions and hunger under "records", while recovery is stored bare as an object
    // of dates.
    d.library[TrainingSessions::workoutsKey] = text(QJsonObject{{QStringLiteral("summaries"), derived}});
    d.library[SleepNights::nightsKey] = text(QJsonObject{{QStringLiteral("nights"), nights}});
    d.library[SleepNights::recoveryKey] = text(recovery);
    d.library[MealTemplates::favoritesKey] = text(favorites);
    d.library[MealTemplates::mealIndexKey] = text(mealIndex);
    d.library[MealTemplates::reactionsKey] = text(QJsonObject{{QStringLiteral("records"), reactions}});
    d.library[MealTemplates::hungerKey] = text(QJsonObject{{QStringLiteral("records"), hunger}});
    // The three shares add up to 100 percent, and the energy band runs from -500 to -200.
    d.library[QStringLiteral("@settings/nutritionBaseline")] =
        text(QJsonObject{{QStringLiteral("dailyKcal"), 2300},
                         {QStringLiteral("proteinPct"), 30},
                         {QStringLiteral("carbsPct"), 40},
                         {QStringLiteral("fatPct"), 30},
                         {QStringLiteral("approach"), QStringLiteral("Balanced")},
                         {QStringLiteral("netEnergyBandLow"), -500},
                         {QStringLiteral("netEnergyBandHigh"), -200}});
    // These values are JSON strings, so the quotes are part of the text, even around the number
    // 2800. The height below is a bare JSON number.
    d.library[QStringLiteral("@settings/hydrationGoalMl")] = QStringLiteral("\"2800\"");
    d.library[QStringLiteral("@settings/hydrationUnit")] = QStringLiteral("\"ml\"");
    d.library[QStringLiteral("@settings/birthDate")] = QStringLiteral("\"1986-03-20\"");
    d.library[QStringLiteral("@settings/gender")] = QStringLiteral("\"male\"");
    d.library[QStringLiteral("@settings/userHeightCm")] = QStringLiteral("181");
    // One hour after the last day's check-in at 20:00, so everything in the event log lies in the
    // past and the last day counts as today.
    d.now = QDateTime(last, QTime(21, 0), QTimeZone::utc());
    return d;
}

// Benchmarks call this before their timed loop, so the generation does not count toward the
// result.
const Data& dataFor(int days) {
    return bench::generatedOnce<Data>(days, generate);
}

// Passes the library as texts, so each iteration reads and builds from the start.
void BM_HealthBoardMake(benchmark::State& state) {
    const Data& data = dataFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HealthBoard::make(data.corpus, data.library, data.now));
    // Gives the day count to the fit asked for at registration; without it there would be no n to
    // relate the times to.
    state.SetComplexityN(state.range(0));
}

// A change of day: the same texts, read at the last build and kept.
void BM_HealthBoardRebuild(benchmark::State& state) {
    const Data& data = dataFor(int(state.range(0)));
    // Made once outside the timing and passed to each build, in place of the texts that
    // BM_HealthBoardMake uses.
    const PhoneData kept = PhoneData::read(data.library);
    // An untimed build first, so that the loop measures a repeated build and not the first one on
    // these records.
    benchmark::DoNotOptimize(HealthBoard::make(data.corpus, kept, data.now));
    for (auto _ : state)
        benchmark::DoNotOptimize(HealthBoard::make(data.corpus, kept, data.now));
}

// The floor under the build: parsing the JSON of every key the board reads,
// once each, as the build does.
void BM_ParseLibrary(benchmark::State& state) {
    // Only values that start as an object or array are parsed; plain ones such as the height 181
    // or the quoted unit are passed over. The conversion to UTF-8 is part of the measured time.
    const Data& data = dataFor(int(state.range(0)));
    for (auto _ : state)
        for (const auto& [key, text] : data.library)
            if (text.startsWith(u'{') || text.startsWith(u'['))
                benchmark::DoNotOptimize(json::parse(text.toUtf8()));
}

} // namespace

// Two sizes, a year and three years, fitted to a linear growth. The report gives the time per day
// and the deviation from the line; a large deviation hints at a step that grows faster than the
// days.
BENCHMARK(BM_HealthBoardMake)
    ->Arg(365)
    ->Arg(3 * 365)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// An Arg is required, as the function reads state.range(0). With a single size there is no growth
// to fit, so no complexity is asked for.
BENCHMARK(BM_HealthBoardRebuild)->Arg(3 * 365)->Unit(benchmark::kMillisecond);
// The same three years as the other two, so its time can be set directly against theirs.
BENCHMARK(BM_ParseLibrary)->Arg(3 * 365)->Unit(benchmark::kMillisecond);
