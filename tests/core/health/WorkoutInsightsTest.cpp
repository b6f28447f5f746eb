/*
 * Checks the figures worked out around a workout: heart-rate zones, what the following night cost,
 * how the session compares with like ones, and the load of its week. The helpers build nights and
 * sessions holding only the fields a test needs. The cost tests rely on the order in which
 * `nightsAround` places its nights, since some of them edit nights by index before passing them
 * on.
 */
#include "health/WorkoutInsights.h"
#include "support/TestSupport.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vitrel;
using test::qs;

namespace {

// Filled by position as HRV, resting heart rate, hours and deep sleep, so the order of these
// fields carries the meaning of the braces in the tests.
struct Metrics {
    std::optional<double> hrv, resting, hours;
    std::optional<qint64> deep;
};

SleepNight night(const QString& date, const Metrics& m) {
    SleepNight n;
    n.date = date;
    n.hrv = m.hrv;
    n.resting = m.resting;
    n.hours = m.hours;
    n.deep = m.deep;
    return n;
}

// The night after a session on 2026-03-05 with `after`, and `earlier` usual
// nights before it carrying `usual`; newest first, with a later night on top.
std::vector<SleepNight> nightsAround(const Metrics& after, const Metrics& usual, int earlier) {
    // Index 0 is the later night, index 1 the night after the session, and index 2 onwards the
    // usual nights from the most recent back. The tests that change single nights count on this.
    std::vector<SleepNight> out;
    out.push_back(night(qs("2026-03-06"), {10, 10, 10, 10})); // later: never part of the usual
    out.push_back(night(qs("2026-03-05"), after));
    for (int i = 1; i <= earlier; ++i)
        out.push_back(night(QDate(2026, 3, 5).addDays(-i).toString(Qt::ISODate), usual));
    return out;
}

TrainingSession session(const char* id, const char* date, const char* name = "Running",
                        std::optional<double> load = std::nullopt, qint64 minutes = 0) {
    TrainingSession s;
    s.id = qs(id);
    s.date = qs(date);
    s.name = qs(name);
    s.load = load;
    s.minutes = minutes;
    return s;
}

// The ids show both which rows are present and their order, so a missing metric appears as a
// missing entry.
QStringList rowIds(const WorkoutInsights::Cost& c) {
    QStringList out;
    for (const auto& r : c.rows)
        out << r.id;
    return out;
}

} // namespace

TEST(WorkoutInsights, MaximumHeartRateAndZones) {
    EXPECT_FALSE(WorkoutInsights::maxHr({}));
    // Both expected values fit 208 - 0.7 × the first value: 208 - 28 = 180, and 208 - 24.5 =
    // 183.5. Values that are huge or not a number must give no result.
    EXPECT_EQ(WorkoutInsights::maxHr({40.0, std::nullopt, std::nullopt}), 180);
    EXPECT_EQ(WorkoutInsights::maxHr({35.0, std::nullopt, std::nullopt}), 184); // 183.5 rounds up
    EXPECT_FALSE(WorkoutInsights::maxHr({1e300, std::nullopt, std::nullopt}));
    EXPECT_FALSE(
        WorkoutInsights::maxHr({std::numeric_limits<double>::quiet_NaN(), std::nullopt, std::nullopt}));
    EXPECT_EQ(WorkoutInsights::zoneFloors(180), (std::array<qint64, 4>{108, 126, 144, 162}));
    // The floors are 60, 70, 80 and 90 percent. For 175 the second is 122.5 on paper but falls
    // just below it in floating point and gives 122, while 157.5 gives 158. Reordering the
    // arithmetic could change this.
    EXPECT_EQ(WorkoutInsights::zoneFloors(175), (std::array<qint64, 4>{105, 122, 140, 158})); // 122.49999...
}

TEST(WorkoutInsights, CostRowsAndTones) {
    const TrainingSession run = session("r", "2026-03-05");
    const Metrics usual{46.5, 55, 7.5, 60};
    EXPECT_FALSE(WorkoutInsights::cost(run, {}));
    // Four usual nights are too few even with every metric present; the cases below show that five
    // are enough.
    EXPECT_FALSE(WorkoutInsights::cost(run, nightsAround({40, 58, 7, 50}, usual, 4)));
    // No night carries the session's own date, and the nearest earlier one is not taken in its
    // place.
    EXPECT_FALSE(WorkoutInsights::cost(session("r", "2026-03-09"), nightsAround({40, 58, 7, 50}, usual, 5)));

    // Tones are judged per metric against the usual 46.5, 55, 7.5 and 60, while the verdict can
    // differ from them. An HRV of 41 is 5.5 below and already "bad", yet absorbed; 40.5 is 6.0
    // below and turns the verdict to "Expensive".
    struct Case {
        const char* name;
        Metrics after;
        QStringList tones; // hrv, rhr, sleep, deep
        std::optional<QString> verdict;
    } cases[] = {
        {"hard night", {40, 58, 7.0, 40}, {qs("bad"), qs("bad"), qs("bad"), qs("bad")}, qs("Expensive")},
        {"within the bands",
         {44, 53.5, 7.2, 67.9},
         {qs("flat"), qs("flat"), qs("flat"), qs("flat")},
         qs("Absorbed well")},
        {"better all round",
         {52, 52, 8.0, 70},
         {qs("good"), qs("good"), qs("good"), qs("good")},
         qs("Absorbed well")},
        {"5.5 below is bad yet absorbed",
         {41, 55, 7.5, 60},
         {qs("bad"), qs("flat"), qs("flat"), qs("flat")},
         qs("Absorbed well")},
        {"6.0 below is expensive",
         {40.5, 55, 7.5, 60},
         {qs("bad"), qs("flat"), qs("flat"), qs("flat")},
         qs("Expensive")},
    };
    for (const Case& c : cases) {
        const auto cost = WorkoutInsights::cost(run, nightsAround(c.after, usual, 5));
        ASSERT_TRUE(cost) << c.name;
        EXPECT_EQ(rowIds(*cost), (QStringList{qs("hrv"), qs("rhr"), qs("sleep"), qs("deep")})) << c.name;
        QStringList tones;
        for (const auto& r : cost->rows)
            tones << r.tone;
        EXPECT_EQ(tones, c.tones) << c.name;
        EXPECT_EQ(cost->verdict, c.verdict) << c.name;
    }
    const auto cost = WorkoutInsights::cost(run, nightsAround({40, 58, 7.0, 40}, usual, 5));
    const WorkoutInsights::CostRow hrv{qs("hrv"), qs("HRV"), 40, 46.5, qs("ms"), 0, true, qs("bad")};
    const WorkoutInsights::CostRow sleep{qs("sleep"), qs("Sleep"), 7.0, 7.5, qs("h"), 1, true, qs("bad")};
    EXPECT_EQ(cost->rows[0], hrv);
    EXPECT_EQ(cost->rows[2], sleep);
    EXPECT_EQ(cost->rows[1].label, qs("Resting HR"));
    // A lower resting rate is the better one, which is why 52 against 55 is "good" in the table
    // and 58 is "bad".
    EXPECT_FALSE(cost->rows[1].higherIsBetter);
    EXPECT_EQ(cost->rows[3].label, qs("Deep sleep"));
    EXPECT_EQ(cost->rows[3].unit, qs("min"));
}

TEST(WorkoutInsights, CostWithMissingMetricsAndTheUsualWindow) {
    const TrainingSession run = session("r", "2026-03-05");
    // No HRV after the session: no HRV row and no verdict; the others remain.
    auto nights = nightsAround({std::nullopt, 58, 7.0, 40}, {46.5, 55, 7.5, 60}, 5);
    auto cost = WorkoutInsights::cost(run, nights);
    ASSERT_TRUE(cost);
    EXPECT_EQ(rowIds(*cost), (QStringList{qs("rhr"), qs("sleep"), qs("deep")}));
    EXPECT_FALSE(cost->verdict);
    // Only two usual nights with HRV: no HRV row either.
    nights = nightsAround({40, 58, 7.0, 40}, {std::nullopt, 55, 7.5, 60}, 5);
    // These are the two most recent usual nights. The other three have no HRV, so the count that
    // matters is of nights carrying the metric, not of nights.
    nights[2].hrv = 46;
    nights[3].hrv = 47;
    EXPECT_EQ(rowIds(*WorkoutInsights::cost(run, nights)), (QStringList{qs("rhr"), qs("sleep"), qs("deep")}));
    // No metric at all after the session: no cost.
    EXPECT_FALSE(WorkoutInsights::cost(run, nightsAround({}, {46.5, 55, 7.5, 60}, 5)));

    // 45 earlier nights: only the 30 most recent form the usual.
    nights = nightsAround({50, 55, 7.5, 60}, {40, 55, 7.5, 60}, 45);
    // Indices 2 to 31 are the 30 most recent usual nights, so 32 is the first one outside the
    // window.
    for (size_t i = 32; i < nights.size(); ++i)
        nights[i].hrv = 1000;                   // beyond the 30 most recent
    std::reverse(nights.begin(), nights.end()); // the order given does not matter
    cost = WorkoutInsights::cost(run, nights);
    EXPECT_EQ(cost->rows[0].baseline, 40);
    EXPECT_EQ(cost->rows[0].tone, qs("good"));
}

TEST(WorkoutInsights, ComparisonWithLikeSessions) {
    const TrainingSession me = session("me", "2026-03-05", "Running", 70, 35);
    const std::vector<TrainingSession> all{
        me,
        session("a", "2026-03-04", "Running", 50, 30),
        session("b", "2026-03-03", "Running", std::nullopt, 40),
        session("c", "2026-03-02", "Running", 70, 50),
        session("d", "2026-03-01", "running", 99, 10),
        session("e", "2026-02-28", "Yoga", 99, 10),
    };
    // The likes are a, b and c: the session itself is not counted, "running" differs in case and
    // Yoga in name. Load averages only those that have one, (50 + 70) / 2 = 60, while minutes
    // average all three, (30 + 40 + 50) / 3 = 40.
    const auto c = WorkoutInsights::comparison(me, all);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->count, 3);
    EXPECT_EQ(c->avgLoad, 60);
    EXPECT_EQ(c->avgMinutes, 40);
    ASSERT_TRUE(c->hardest);
    EXPECT_EQ(c->hardest->id, qs("me")); // the session itself wins a tie

    TrainingSession easy = me;
    easy.load.reset();
    // The list still holds "me" with a load of 70, but the session passed in has none. Getting "c"
    // shows that the listed copy is left out by its id.
    EXPECT_EQ(WorkoutInsights::comparison(easy, all)->hardest->id, qs("c"));
    EXPECT_FALSE(WorkoutInsights::comparison(me, {me, all[1], all[4]})); // one other only
    // Two likes without a load still make a comparison, only without the load figures.
    const auto noLoads = WorkoutInsights::comparison(easy, {all[2], all[2]});
    ASSERT_TRUE(noLoads);
    EXPECT_FALSE(noLoads->avgLoad);
    EXPECT_FALSE(noLoads->hardest);
}

TEST(WorkoutInsights, WeekLoadMondayToSunday) {
    test::ZoneGuard zone("Europe/Warsaw");
    const std::vector<TrainingSession> all{
        session("a", "2026-03-02", "Running", 40, 30),   session("b", "2026-03-02", "Yoga", std::nullopt, 20),
        session("c", "2026-03-08", "Running", 55.5, 45), session("d", "2026-03-09", "Running", 80, 60),
        session("e", "2026-03-01", "Running", 80, 60),
    };
    // The two sessions of Monday 2 March are summed: the missing load adds nothing, but its 20
    // minutes make 50. Sunday 1 March and Monday 9 March fall just outside, and days without a
    // session stay in as zeros.
    const std::vector<WorkoutInsights::DayLoad> want{
        {qs("2026-03-02"), 40, 50},   {qs("2026-03-03"), 0, 0}, {qs("2026-03-04"), 0, 0},
        {qs("2026-03-05"), 0, 0},     {qs("2026-03-06"), 0, 0}, {qs("2026-03-07"), 0, 0},
        {qs("2026-03-08"), 55.5, 45},
    };
    // This session is not in the list, so only its date picks the week.
    EXPECT_EQ(WorkoutInsights::weekLoad(session("x", "2026-03-04"), all), want);
    EXPECT_EQ(WorkoutInsights::weekLoad(all[2], all), want); // Sunday belongs to the week begun on Monday
    // The week of the spring clock change still has seven days.
    const auto dst = WorkoutInsights::weekLoad(session("x", "2026-03-29"), all);
    ASSERT_EQ(dst.size(), 7u);
    EXPECT_EQ(dst.front().date, qs("2026-03-23"));
    EXPECT_EQ(dst.back().date, qs("2026-03-29"));
    // A date that cannot be read gives no days at all, not seven zero days.
    EXPECT_TRUE(WorkoutInsights::weekLoad(session("x", ""), all).empty());
    EXPECT_TRUE(WorkoutInsights::weekLoad(session("x", "soon"), all).empty());
}
