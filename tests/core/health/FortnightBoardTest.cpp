// The fortnight of phone data through the one call the app makes, checking
// what the sleep, training, body, BMI and nutrition pages show.

#include "common/Days.h"
#include "health/HealthBoard.h"
#include "health/HealthRows.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"
#include "stores/MacFavorites.h"
#include "support/TestSupport.h"

#include "Fortnight.h"
#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace vitrel;
using test::qs;

namespace {

using test::ids;

// The members build in the order they are declared, and that order carries the setup: the zone is
// switched first, then the corpus, the library and the clock are prepared, and the board is made
// from all of them last. A member the board depends on has to stay above it, or make would read it
// before it is constructed.
class FortnightBoard : public ::testing::Test {
protected:
    test::ZoneGuard zone{"Europe/Warsaw"};
    // Both helpers take their argument by value and return the changed copy, so every test starts
    // from a fresh corpus and library.
    AdvisorCorpus corpus = withWeighIn(test::fortnightCorpus());
    PhoneLibrary library = withMacFavourite(test::fortnightBoardLibrary());
    // Sunday evening, after the spring clock change.
    QDateTime now =
        QDateTime(QDate(2026, 3, 29), QTime(20, 0), QTimeZone(QByteArrayLiteral("Europe/Warsaw")));
    HealthBoard board = HealthBoard::make(corpus, library, now);

    // Puts a weight on the first corpus day, which front() requires to exist. The summaries start
    // from 84.2, so the two sources now disagree and the tests can tell which one a figure was
    // read from.
    static AdvisorCorpus withWeighIn(AdvisorCorpus c) {
        c.days.front().weight = 84.0; // the corpus' own reading of the 16th
        return c;
    }

    // What the app model does before building: the Mac's favourites go first.
    static PhoneLibrary withMacFavourite(PhoneLibrary lib) {
        MacFavorite soup;
        soup.id = qs("5f0c8b8e-7d1a-4c36-9a55-2b8f3e1d6c40");
        soup.summary = qs("Lentil soup");
        soup.calories = 380;
        soup.protein = 21;
        soup.carbs = 52;
        soup.fat = 9;
        soup.fiber = 14;
        soup.sodium = 640;
        soup.createdAt = qs("2026-03-20T18:00:00Z");
        const auto key = QStringLiteral("@nutrition/favorites");
        // The list already stored under the key is read, merged with the soup and written back to
        // the same key, so the phone's own favourites survive. A merge that yields nothing makes
        // value() throw, which fails the test during setup.
        lib[key] = MacFavorites::mergedJson(lib[key], {soup}).value();
        return lib;
    }
};

} // namespace

TEST_F(FortnightBoard, SessionsAreTheWorkoutEventsAlone) {
    const PhoneLibrary plain = test::fortnightLibrary();
    // The expected sessions are made from the plain library, so this also shows that what the
    // board's library adds, the Mac favourite included, leaves the sessions alone.
    EXPECT_EQ(board.sessions, TrainingSessions::make(corpus, plain, HealthRows::daily(plain)));
    ASSERT_EQ(board.sessions.size(), 7u); // caffeine, alcohol and supplement events are no workouts
    EXPECT_EQ(board.sessions.front().id, qs("w-0329"));
    EXPECT_EQ(board.sessions.back().id, qs("w-0317"));
}

TEST_F(FortnightBoard, SeriesFromTheCorpusCompletedByTheSummaries) {
    // The first point is the 84.0 set by withWeighIn. Points run oldest first, and days without a
    // weight leave no point.
    EXPECT_EQ(board.weight, (std::vector<MetricPoint>{{qs("2026-03-16"), 84.0},
                                                      {qs("2026-03-19"), 83.7},
                                                      {qs("2026-03-21"), 83.5},
                                                      {qs("2026-03-23"), 83.1},
                                                      {qs("2026-03-25"), 82.9},
                                                      {qs("2026-03-27"), 82.6},
                                                      {qs("2026-03-29"), 82.1}}));
    EXPECT_EQ(board.vo2, (std::vector<MetricPoint>{
                             {qs("2026-03-16"), 44.1}, {qs("2026-03-21"), 44.6}, {qs("2026-03-27"), 45.0}}));
    EXPECT_EQ(board.bodyFat, (std::vector<MetricPoint>{{qs("2026-03-16"), 24.1}, {qs("2026-03-27"), 22.4}}));
    // This series holds recorded BMI values only and is not worked out from the weights. The
    // computed one, with seven points, belongs to the body report.
    EXPECT_TRUE(board.bmi.empty());
    // The trend takes the first and last points: 82.1 - 84.0 = -1.9, well beyond the 0.2 that
    // still counts as steady.
    EXPECT_EQ(HealthBoard::trend(board.weight, 0.2, qs("kg")), qs("Down 1.9kg across 7 readings"));

    const auto days = HealthBoard::mergedDaily(corpus, library);
    // One day for each date from 16 to 29 March, oldest first, so index 6 is the 22nd and index 3
    // the 19th.
    ASSERT_EQ(days.size(), 14u);
    const AdvisorDay& sunday = days[6]; // 22 March: deep sleep only in the summaries
    EXPECT_EQ(sunday.date, qs("2026-03-22"));
    EXPECT_EQ(sunday.deepMinutes, 71);
    EXPECT_EQ(sunday.remMinutes, 99);
    EXPECT_EQ(sunday.sleepHours, 7.8); // the corpus wins over the summary's 9 hours
    EXPECT_EQ(sunday.hrv, 51);
    EXPECT_EQ(days[3].restingHeartRate, 52);
}

TEST_F(FortnightBoard, NightsReadTheMergedDays) {
    // One fewer than the merged days, because 29 March has no sleep yet. Nights run newest first
    // from the 28th, so index 6 is again the 22nd, this time counted from the other end.
    ASSERT_EQ(board.nights.size(), 13u);
    // The nights are built from the merged days and not from the bare corpus days, so measures
    // filled in from the summaries reach them too.
    EXPECT_EQ(board.nights, SleepNights::make(HealthBoard::mergedDaily(corpus, library), library));
    const SleepNight& sunday = board.nights[6];
    EXPECT_EQ(sunday.date, qs("2026-03-22"));
    EXPECT_EQ(sunday.deep, 71);
    EXPECT_EQ(sunday.rem, 99); // from the day, over the derived night's 98
    EXPECT_EQ(sunday.core, 265);
    ASSERT_TRUE(sunday.recovery);
    EXPECT_EQ(sunday.recovery->score, 81);
}

TEST_F(FortnightBoard, Profile) {
    ASSERT_TRUE(board.profile.age);
    // The age is a fraction of years counted up to now, so the tolerance matters: a few hours on
    // the clock move it by about a thousandth.
    EXPECT_NEAR(*board.profile.age, 40.03, 0.01);
    EXPECT_EQ(board.profile.sex, qs("male"));
    EXPECT_EQ(board.profile.heightCm, 181);
}

TEST_F(FortnightBoard, BodyReport) {
    ASSERT_TRUE(board.body);
    const BodyReport& body = *board.body;
    EXPECT_EQ(body.weight, 82.1);
    EXPECT_EQ(body.bodyFat, 22.4);
    // Fat and lean mass split the latest weight by the latest body fat: 82.1 × 0.224 = 18.39,
    // shown as 18.4, which leaves 63.7. The two readings are from different days, the 29th and the
    // 27th.
    EXPECT_EQ(body.fatMass, 18.4);
    EXPECT_EQ(body.leanMass, 63.7);
    EXPECT_EQ(body.heightM, 1.81);
    // 82.1 / (1.81 × 1.81) = 25.06, kept to two decimals, while the starting BMI from 84.2 kg is
    // kept to one.
    EXPECT_EQ(body.bmi, 25.06);
    EXPECT_EQ(body.ffmi, 19.4);
    EXPECT_EQ(body.whtr, 0.508);
    EXPECT_EQ(body.startWeight, 84.2); // the body report reads the summaries, not the corpus
    EXPECT_EQ(body.startBmi, 25.7);
    EXPECT_EQ(body.bmiSeries.size(), 7u);
    EXPECT_EQ(body.bmiSeries.back(), (MetricPoint{qs("2026-03-29"), 25.06}));
    // Lean mass needs a weight and a body fat reading on the same date, so only two points come
    // out: 84.2 × 0.759 = 63.9 and 82.6 × 0.776 = 64.1. The corpus weight of 84.0 would have given
    // 63.8 for the first.
    EXPECT_EQ(body.leanSeries,
              (std::vector<MetricPoint>{{qs("2026-03-16"), 63.9}, {qs("2026-03-27"), 64.1}}));

    ASSERT_EQ(body.signals.size(), 3u);
    EXPECT_EQ(body.signals[0].id, qs("whtr"));
    EXPECT_EQ(body.signals[0].verdict, qs("Caution"));
    EXPECT_EQ(body.signals[0].note, qs("Under 0.50 is the target \u2014 about 1 cm off the waist."));
    EXPECT_EQ(body.signals[1].id, qs("bodyFat"));
    EXPECT_EQ(body.signals[1].verdict, qs("Healthy"));
    EXPECT_EQ(body.signals[1].note, qs("Healthy range at 40 is up to 23%. You are inside it."));
    EXPECT_EQ(body.signals[2].id, qs("ffmi"));
    EXPECT_EQ(body.signals[2].verdict, qs("Average"));
    // The 1.6 kg spans the two body fat readings, 84.2 to 82.6, and not the latest weight. Fat
    // fell by about 1.8 kg over that time while lean mass rose slightly, so the share of the loss
    // stops at 100%.
    EXPECT_EQ(body.meaning,
              qs("Reads Overweight, but 100% of the 1.6 kg you lost was fat and your lean mass held. "
                 "Waist-to-height, not BMI, is your number to watch."));
    EXPECT_EQ(body.toHealthy(), (BodyReport::ToHealthy{qs("over"), 0.1, 0.5}));
    // 25.06 lies just past 25, the value at which the overweight band begins.
    EXPECT_EQ(HealthBoard::band(*body.bmi).toLower(), qs("overweight"));
}

TEST_F(FortnightBoard, NutritionOfTheLastLoggedDay) {
    const NutritionBoard& n = board.nutrition;
    // The clock stands at the 29th, but the page describes the latest day with food logged, so the
    // header is a day behind and is not marked as today.
    EXPECT_EQ(n.headerDate, qs("2026-03-28"));
    EXPECT_FALSE(n.isHeaderToday);
    EXPECT_EQ(n.goalKcal, 2300);
    // 2450 eaten against a goal of 2300 is 150 over, and 2450 / 2300 rounds to 107%.
    EXPECT_EQ(n.status, KcalStatus::over(150, 107));
    EXPECT_EQ(n.proteinGrams, 128);
    // The product is spelled out so that the exact comparison meets the same double, about 131.4
    // g.
    EXPECT_EQ(n.mapProteinTarget, 82.1 * 1.6); // today's weight
    EXPECT_TRUE(n.mapTargetUsesWeight);
    // The 30% protein share of the 2300 kcal goal at 4 kcal a gram: 690 / 4 = 172.5.
    EXPECT_EQ(n.setProteinGrams, 172.5);
    EXPECT_EQ(n.approach, qs("Mediterranean"));
    EXPECT_EQ(n.eatingWindow, qs("11:00\u201319:00"));
    EXPECT_EQ(n.notes, std::nullopt);
    // The shares are of the energy in the three macros, 512 + 1048 + 756 = 2316 kcal, and not of
    // the logged 2450. Protein is 512 / 2316, so 22%; against 2450 it would read 21%. The last
    // number in each line is the target share.
    EXPECT_EQ(n.macros, (std::vector<MacroLine>{{qs("protein"), qs("Protein"), 128, 22, 30},
                                                {qs("carbs"), qs("Carbs"), 262, 45, 40},
                                                {qs("fat"), qs("Fat"), 84, 33, 30}}));
    EXPECT_EQ(n.extras, (std::vector<NutrientLine>{{qs("fiber"), qs("Fiber"), qs("31.5 g")},
                                                   {qs("sugar"), qs("Sugar"), qs("58 g")},
                                                   {qs("sat"), qs("Saturated fat"), qs("24 g")},
                                                   {qs("sodium"), qs("Sodium"), qs("2840 mg")}}));
    EXPECT_EQ(n.water, (WaterRead{2100, 2800, qs("ml"), true}));
    EXPECT_EQ(n.caffeineMg, 210);
    EXPECT_EQ(n.lastCaffeine, qs("16:10")); // 23:20 UTC is already Sunday here
    EXPECT_EQ(n.alcohol, qs("2 drinks"));
    EXPECT_EQ(n.hunger, qs("Hungry"));
    // The net is intake less both burns: 2450 - 1765 - 690 = -5. The estimate built from the
    // macros, about 216 kcal, is reported beside it and not subtracted.
    EXPECT_EQ(n.net, (NetRead{2450, 1765, 690, -5, 128 * 4 * 0.25 + 262 * 4 * 0.07 + 84 * 9 * 0.02, -500,
                              -100, false}));
    EXPECT_EQ(n.missingBurnNote, std::nullopt);
}

TEST_F(FortnightBoard, NutritionWeekAndSeries) {
    const NutritionBoard& n = board.nutrition;
    // The seven columns end at the header day, not at today, so they run from the 22nd to the
    // 28th.
    ASSERT_EQ(n.week.size(), 7u);
    EXPECT_EQ(n.week.front(), (WeekColumn{qs("2026-03-22"), 2150, 105}));
    EXPECT_EQ(n.week[1], (WeekColumn{qs("2026-03-23")})); // no calories, so no protein either
    EXPECT_EQ(n.week.back(), (WeekColumn{qs("2026-03-28"), 2450, 128}));
    EXPECT_EQ(n.weekKcalLogged, 6);
    // Averages divide by the days that were logged, six here, and not by the seven columns.
    // Counting the empty 23rd would pull the figure down.
    EXPECT_EQ(n.weekKcalAverage, 13540 / 6.0);
    EXPECT_EQ(n.weekProteinLogged, 6);
    EXPECT_EQ(n.weekProteinAverage, 751 / 6.0);
    // The 16th to the 28th is thirteen days, and the 23rd without calories drops out.
    EXPECT_EQ(n.monthKcal.size(), 12u);
    EXPECT_EQ(n.monthKcal.front(), (MetricPoint{qs("2026-03-16"), 2380}));
    EXPECT_EQ(n.monthProtein.size(), 12u);
}

TEST_F(FortnightBoard, MealsAndEvenings) {
    const NutritionBoard& n = board.nutrition;
    EXPECT_EQ(ids(n.favourites),
              (QStringList{qs("5f0c8b8e-7d1a-4c36-9a55-2b8f3e1d6c40"), qs("fav-oats"), qs("fav-bowl")}));
    // Fiber and sodium have no columns of their own in a template, so they arrive as the extras
    // text. Nutrients the soup leaves unset are not mentioned there.
    EXPECT_EQ(n.favourites[0],
              (FoodTemplate{qs("5f0c8b8e-7d1a-4c36-9a55-2b8f3e1d6c40"), qs("Lentil soup"), 380, 21, 52, 9,
                            std::nullopt, std::nullopt, qs("Fiber 14 g \u00B7 Sodium 640 mg")}));
    EXPECT_EQ(n.favourites[1].lastDate, qs("2026-03-27"));
    EXPECT_EQ(n.favourites[2].kcal, 640);
    EXPECT_EQ(n.favourites[2].extras, qs("Sat 5.5 g \u00B7 Sodium 910 mg"));

    // Repeated meals are identified by lower-case text, while favourites keep the ids they were
    // stored with.
    EXPECT_EQ(ids(n.repeated), (QStringList{qs("overnight oats"), qs("eggs on toast"), qs("chicken salad")}));
    EXPECT_EQ(n.repeated[1].lastDate, qs("2026-03-28"));
    EXPECT_EQ(n.repeated[2].extras, qs("Sugar 6.5 g"));

    ASSERT_EQ(n.evenings.size(), 2u);
    EXPECT_EQ(n.evenings[0],
              (EveningRow{qs("2026-03-28"), 910, 70 / 60.0, true, true, -18, -12, 4, std::nullopt}));
    EXPECT_EQ(n.evenings[1].date, qs("2026-03-26"));
}

TEST_F(FortnightBoard, TheSameDataGivesTheSameBoard) {
    // The clock is passed in, so equal arguments have to give an equal board however often it is
    // built.
    EXPECT_EQ(HealthBoard::make(corpus, library, now), board);
    // Today's key moves with the clock: on Saturday the described day is today.
    const HealthBoard saturday =
        HealthBoard::make(corpus, library, QDateTime(QDate(2026, 3, 28), QTime(21, 0), QTimeZone::utc()));
    // 21:00 UTC is 22:00 in Warsaw, still Saturday by the local calendar that decides what today
    // is.
    EXPECT_TRUE(saturday.nutrition.isHeaderToday);
    ASSERT_TRUE(saturday.nutrition.net);
    // A day that is still running gives a provisional net, unlike the finished Saturday seen from
    // Sunday.
    EXPECT_TRUE(saturday.nutrition.net->soFar);
}

TEST_F(FortnightBoard, DayKeysFollowTheZone) {
    // The inner guard replaces the fixture's zone before the second board is made and is destroyed
    // before the fixture's own guard. The fixture's board was built earlier and keeps its Warsaw
    // clocks.
    test::ZoneGuard utc("UTC");
    const HealthBoard inUtc = HealthBoard::make(corpus, library, now);
    // The late coffee belongs to Saturday in UTC.
    EXPECT_EQ(inUtc.nutrition.lastCaffeine, qs("23:20"));
    // The same instant reads 23:30 in Warsaw, two hours ahead of UTC once summer time has begun.
    EXPECT_EQ(inUtc.sessions.front().clock, qs("21:30"));
}
