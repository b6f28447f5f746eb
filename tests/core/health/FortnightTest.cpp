/*
 * Checks the layers below the board on the same two weeks of data: raw events and summaries become
 * training sessions and nights, and the insight functions then compare one session or night with
 * the rest. The fixture builds both lists once under Warsaw time, newest first, and the tests rely
 * on that order when they pick by index. The data crosses the spring clock change, so clocks,
 * durations and day keys are checked on both sides of it. Expected averages are unrounded, which
 * is why those checks allow a small tolerance.
 */
#include "health/Fitness.h"
#include "health/HealthRows.h"
#include "health/PersonProfile.h"
#include "health/SleepInsights.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"
#include "health/WorkoutInsights.h"
#include "support/TestSupport.h"

#include "Fortnight.h"
#include "HealthTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using test::qs;

namespace {

// Sessions and nights are initialised from the corpus and library declared above them, inside the
// zone set by the first member. Moving either list up would read data that is not built yet.
class Fortnight : public ::testing::Test {
protected:
    test::ZoneGuard zone{"Europe/Warsaw"};
    AdvisorCorpus corpus = test::fortnightCorpus();
    PhoneLibrary library = test::fortnightLibrary();
    std::vector<TrainingSession> sessions =
        TrainingSessions::make(corpus, library, HealthRows::daily(library));
    // These nights start from the corpus days alone, without the merge with the summaries that the
    // board performs first.
    std::vector<SleepNight> nights = SleepNights::make(corpus.days, library);

    // Searches by id so that tests do not depend on positions. The reference points into the
    // fixture's own list, and an unknown id throws, which fails the test with that id as the
    // message.
    const TrainingSession& sessionById(const char* id) const {
        for (const TrainingSession& s : sessions)
            if (s.id == qs(id)) return s;
        throw std::runtime_error(id);
    }
};

} // namespace

TEST_F(Fortnight, SessionsComeFromTheEventsNewestFirst) {
    QStringList ids, clocks, names;
    for (const TrainingSession& s : sessions) {
        ids << s.id;
        clocks << s.date + u' ' + s.clock;
        names << s.name;
    }
    EXPECT_EQ(ids, (QStringList{qs("w-0329"), qs("w-0328"), qs("w-0326"), qs("w-0324"), qs("w-0321"),
                                qs("w-0319"), qs("w-0317")}));
    // Local clocks on both sides of the clock change.
    EXPECT_EQ(clocks.first(), qs("2026-03-29 23:30"));
    EXPECT_EQ(clocks.at(1), qs("2026-03-28 23:40"));
    EXPECT_EQ(clocks.last(), qs("2026-03-17 07:10"));
    EXPECT_EQ(names, (QStringList{qs("Yoga"), qs("Night run"), qs("High Intensity Interval Training"),
                                  qs("Running"), qs("Running"), qs("Strength"), qs("Running")}));
    const TrainingSession& run = sessionById("w-0328");
    // The distance keeps its full precision here; nothing is rounded for display at this stage.
    EXPECT_EQ(run.distanceKm, 5.4005);
    EXPECT_EQ(run.recoveryDrop, 19);
    EXPECT_EQ(run.tags, QStringList{qs("late")});
    EXPECT_EQ(sessionById("w-0317").minutes, 40);
    EXPECT_EQ(sessionById("w-0317").sparkMinutes, (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(sessionById("w-0319").hrrReason, qs("effort_low"));
    EXPECT_FALSE(sessionById("w-0319").fromHealth);
    EXPECT_FALSE(sessionById("w-0329").load); // no summary
}

TEST_F(Fortnight, NightsMergeTheCorpusWithTheDerivedNights) {
    ASSERT_EQ(nights.size(), 13u); // 29 March has no sleep yet
    EXPECT_EQ(nights.front().date, qs("2026-03-28"));
    EXPECT_EQ(nights.back().date, qs("2026-03-16"));
    const SleepNight& last = nights.front();
    // The hours are not the sum of the stages: 45 + 75 + 225 minutes would be only 5.75 h.
    EXPECT_EQ(last.hours, 6.4);
    EXPECT_EQ(last.deep, 45);
    EXPECT_EQ(last.rem, 75);
    EXPECT_EQ(last.core, 225);
    EXPECT_EQ(last.awake, 35);
    EXPECT_EQ(last.hrv, 40);
    EXPECT_EQ(last.score, 68);
    EXPECT_EQ(last.source, qs("Apple Watch"));
    // The night of the clock change lasts 6 h 15 min, not 7 h 15 min.
    ASSERT_TRUE(last.start && last.end);
    // secsTo counts elapsed time, so the hour skipped by the clocks does not enter the 22,500
    // seconds.
    EXPECT_EQ(last.start->secsTo(*last.end), 6 * 3600 + 15 * 60);
    ASSERT_TRUE(last.recovery);
    // This check and the next can both pass only if equality leaves the components out, so the
    // components need a comparison of their own.
    EXPECT_EQ(*last.recovery, (MorningRecovery{55, qs("Low"), {}}));
    EXPECT_EQ(last.recovery->components,
              (std::vector<RecoveryComponent>{
                  {qs("sleep"), 61}, {qs("hrv"), 38}, {qs("rhr"), 52}, {qs("hrvTrend"), -4.5}}));
    EXPECT_EQ(last.segments.size(), 9u);
    // The corpus day of 22 March lacks deep minutes: the derived totals fill them.
    EXPECT_EQ(nights[6].date, qs("2026-03-22"));
    EXPECT_EQ(nights[6].deep, 71);
    // The corpus wins where both speak.
    EXPECT_EQ(nights.back().deep, 60);
    EXPECT_EQ(nights.back().recovery->score, 70);
}

TEST_F(Fortnight, SleepInsightsOfTheLastNight) {
    const SleepNight& last = nights.front();
    // The need of 7.5 hours is the yardstick for the debts below.
    EXPECT_EQ(SleepInsights::needHours(nights), (SleepInsights::Need{7.5, false}));

    const SleepInsights::DebtWeek week = SleepInsights::week(last, nights);
    // The week is the given night and the six before it, turned round to run oldest first.
    ASSERT_EQ(week.nights.size(), 7u);
    EXPECT_EQ(week.nights.front().date, qs("2026-03-22"));
    EXPECT_EQ(week.nights.back().date, qs("2026-03-28"));
    // (7.5 - 6.4) × 60 = 66 minutes short.
    EXPECT_NEAR(week.nights.back().debtMinutes, 66, 1e-9);
    // The 22nd had 7.8 hours, more than the need. The surplus counts as no debt and not as a
    // negative one, so it cannot pay off other nights.
    EXPECT_EQ(week.nights.front().debtMinutes, 0);
    EXPECT_NEAR(week.totalDebt, 174, 1e-9);

    const auto baseline = SleepInsights::baseline(last, nights);
    ASSERT_EQ(baseline.size(), 4u);
    // The night being judged is left out of its own baseline: its 45 minutes of deep sleep lie
    // below the low of 58, and its 35 awake minutes above the high of 28.
    EXPECT_NEAR(baseline.at(qs("Deep")).avg, 63.8333333, 1e-6);
    EXPECT_EQ(baseline.at(qs("Deep")).low, 58);
    EXPECT_EQ(baseline.at(qs("Deep")).high, 71);
    EXPECT_EQ(baseline.at(qs("REM")), (SleepInsights::StageRange{92.5, 88, 100}));
    EXPECT_EQ(baseline.at(qs("Awake")).low, 18);
    EXPECT_EQ(baseline.at(qs("Awake")).high, 28);

    const auto cmp = SleepInsights::comparison(last, nights);
    ASSERT_TRUE(cmp);
    // All thirteen nights less the one being compared.
    EXPECT_EQ(cmp->count, 12);
    EXPECT_NEAR(cmp->avgHours, 7.2, 1e-9);
    EXPECT_NEAR(*cmp->avgDeep, 63.8333333, 1e-6);
    EXPECT_EQ(cmp->best->date, qs("2026-03-27"));

    EXPECT_EQ(SleepInsights::firstDeep(last), 35.0);
    EXPECT_EQ(SleepInsights::blocks(last), 2);
    EXPECT_EQ(SleepInsights::blocks(nights[1]), 1);
}

TEST_F(Fortnight, WorkoutInsightsOfTheLateRun) {
    const PersonProfile profile = PersonProfile::from(library, QDateTime(QDate(2026, 3, 29), QTime(12, 0)));
    EXPECT_EQ(profile.sex, qs("male"));
    EXPECT_EQ(profile.heightCm, 181.0);
    ASSERT_TRUE(profile.age);
    EXPECT_NEAR(*profile.age, 40.0253, 1e-4);
    const auto max = WorkoutInsights::maxHr(profile);
    EXPECT_EQ(max, 180);
    // The floors are 60, 70, 80 and 90 percent of the maximum: 180 × 0.6 = 108, up to 180 × 0.9 =
    // 162.
    EXPECT_EQ(WorkoutInsights::zoneFloors(*max), (std::array<qint64, 4>{108, 126, 144, 162}));

    const TrainingSession& run = sessionById("w-0328");
    // A session is judged by the night that follows it, here the one dated the 28th, set against a
    // baseline. Without such a night there is no cost at all.
    const auto cost = WorkoutInsights::cost(run, nights);
    ASSERT_TRUE(cost);
    QStringList tones;
    for (const auto& row : cost->rows)
        tones << row.id + u'=' + row.tone;
    EXPECT_EQ(tones, (QStringList{qs("hrv=bad"), qs("rhr=bad"), qs("sleep=bad"), qs("deep=bad")}));
    // The night's HRV of 40 against a baseline near 47.8 is what turns the first row bad.
    EXPECT_NEAR(cost->rows[0].baseline, 47.8333333, 1e-6);
    EXPECT_EQ(cost->verdict, qs("Expensive"));
    // The yoga of 29 March has no night after it yet.
    EXPECT_FALSE(WorkoutInsights::cost(sessionById("w-0329"), nights));

    const auto like = WorkoutInsights::comparison(sessionById("w-0324"), sessions);
    ASSERT_TRUE(like); // the other two "Running" sessions; "Night run" is another name
    EXPECT_EQ(like->count, 2);
    EXPECT_EQ(like->avgLoad, 70);
    // The session itself is not counted: the other two runs lasted 40 and 55 minutes, which
    // average 47.5.
    EXPECT_EQ(like->avgMinutes, 47.5);
    EXPECT_EQ(like->hardest->id, qs("w-0321"));
    // No other session shares the name, so there is nothing to compare with.
    EXPECT_FALSE(WorkoutInsights::comparison(run, sessions));

    const auto week = WorkoutInsights::weekLoad(run, sessions);
    // The week runs Monday to Sunday around the session, so it includes the day after the run.
    // Days without training stay in as zeros. The yoga on the 29th has no load but still adds its
    // 20 minutes.
    const std::vector<WorkoutInsights::DayLoad> want{
        {qs("2026-03-23"), 0, 0},   {qs("2026-03-24"), 50, 35}, {qs("2026-03-25"), 0, 0},
        {qs("2026-03-26"), 70, 25}, {qs("2026-03-27"), 0, 0},   {qs("2026-03-28"), 65, 30},
        {qs("2026-03-29"), 0, 20},
    };
    EXPECT_EQ(week, want);
}

TEST_F(Fortnight, SameInputSameOutput) {
    EXPECT_EQ(TrainingSessions::make(corpus, library, HealthRows::daily(library)), sessions);
    EXPECT_EQ(SleepNights::make(corpus.days, library), nights);
    // In another zone the late run falls on another day.
    test::ZoneGuard utc("UTC");
    // The zone is read while the sessions are made, so they have to be built again under the new
    // guard; the fixture's list keeps its Warsaw clocks.
    const auto inUtc = TrainingSessions::make(corpus, library, HealthRows::daily(library));
    EXPECT_EQ(inUtc[0].date, qs("2026-03-29"));
    EXPECT_EQ(inUtc[0].clock, qs("21:30"));
    // The two sessions move by different amounts, because the clock change lies between them:
    // 23:30 loses two hours and 23:40 only one.
    EXPECT_EQ(inUtc[1].clock, qs("22:40"));
}
