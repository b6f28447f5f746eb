/*
 * Checks the facts a board area shows: their labels, formatted values, hints and order. Each test
 * fills days by their distance from a fixed latest day and asks a Scorer for the facts of one
 * kind, with offsets 0 to 6 as the week and 7 to 36 as the usual days. Expected texts are full
 * strings, so rounding, units and separators are part of the contract. The fixture fixes the
 * default locale for that reason and puts the earlier one back afterwards.
 */
#include "health/MetricPoint.h"
#include "home/HomeScorer.h"
#include "support/TestSupport.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace vitrel;
using test::qs;
using Kind = HomeBoard::Kind;
using Fact = HomeBoard::Fact;

namespace {

// Offset 0 in every test here. Offset 6 is then 25 March, the last day of the week, and offset 36
// is 23 February.
const QString kAsOf = QStringLiteral("2026-03-31");

// Owns the inputs of a Scorer, so a test can change one between two calls and see the effect in
// the next result.
struct Facts {
    HomeWindow window{kAsOf, {}};
    std::vector<TrainingSession> sessions;
    std::vector<MetricPoint> vo2;
    PersonProfile profile;

    // Creates the day on first use and returns the same one later without clearing it, so readings
    // can be added in several steps. The date is set to match the key, as the window's days
    // expect.
    HomeDay& day(qint64 offset) {
        HomeDay& d = window.days[window.key(offset)];
        d.date = window.key(offset);
        return d;
    }

    // Builds a new Scorer for each call, so nothing from an earlier call can hide a change to the
    // inputs.
    std::vector<Fact> of(Kind kind) const {
        const Scorer scorer{window, sessions, vo2, profile};
        return scorer.facts(kind, window.range(0, 6), window.range(7, 36));
    }
};

Fact fact(const char* label, const char* value, const char* hint) {
    return Fact{qs(label), qs(value), qs(hint)};
}

// Pins the default locale, because expected texts such as "2,200 kcal" depend on its group and
// decimal signs.
class FactsTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void TearDown() override { QLocale::setDefault(m_locale); }

private:
    // Constructed with the fixture, before SetUp runs, so it holds the default that was in force
    // and TearDown can restore it.
    QLocale m_locale;
};

} // namespace

TEST_F(FactsTest, AnEmptyWeekShowsOnlyTheFactsThatAlwaysShow) {
    Facts f;
    // The day exists but has no readings: a row alone neither counts as logged nor brings up
    // further facts.
    f.day(0);
    EXPECT_EQ(f.of(Kind::Nutrition), (std::vector<Fact>{fact("Days logged", "0 of 7", "shown, not scored")}));
    EXPECT_EQ(f.of(Kind::Training),
              (std::vector<Fact>{fact("Exercise", "0 min", "in 7 days \u00B7 WHO goal 150 min"),
                                 fact("Strength days", "0 of 2", "WHO: 2 a week")}));
    for (Kind k : {Kind::Sleep, Kind::Recovery, Kind::Mind, Kind::Activity, Kind::Body, Kind::Light})
        EXPECT_TRUE(f.of(k).empty()) << HomeBoard::id(k).toStdString();
}

TEST_F(FactsTest, SleepRecoveryAndMind) {
    Facts f;
    // The mean is 19.4 / 3 = 6.467 h, shown as 6 h 28 m. The nights of 6 and 6.4 h are under 6.5
    // h, hence two short ones.
    const double hours[] = {6, 7, 6.4};
    for (int i = 0; i < 3; ++i) {
        HomeDay& d = f.day(i);
        d.sleepHours = hours[i];
        // Deep and REM make 150 of 360 minutes, 41.7%, shown as 42%.
        d.deep = 60, d.rem = 90, d.core = 210;
        d.hrv = 40 + i;
        d.recovery = 70;
        // Two ratings on each of three days give the six check-ins and the mean of 6.5.
        d.moods = {6, 7};
        d.stress = {4};
        d.calmSessions = 1;
    }
    f.day(5).sleepHours = 0; // no night
    // The only day with mindful minutes, so the mean is 12.5 and not 12.5 / 7; it is shown as 13.
    f.day(4).mindful = 12.5;
    // Offsets 10 and 11 lie among the usual days and feed only the "usual" hints, such as (2 + 3)
    // / 2 = 2.5 for stress.
    f.day(10).sleepHours = 7.5;
    f.day(10).stress = {2, 3};
    f.day(11).hrv = 50;
    EXPECT_EQ(f.of(Kind::Sleep), (std::vector<Fact>{
                                     fact("Average sleep", "6 h 28 m", "usual 7 h 30 m"),
                                     fact("Deep sleep", "1 h 00 m", ""),
                                     fact("REM sleep", "1 h 30 m", ""),
                                     fact("Deep + REM", "42%", "watch estimate \u00B7 shown, not scored"),
                                     fact("Short nights", "2", "under 6 h 30 m, of 3"),
                                 }));
    EXPECT_EQ(f.of(Kind::Recovery), (std::vector<Fact>{
                                        fact("Recovery score", "70", ""),
                                        fact("HRV", "41 ms", "usual 50 ms"),
                                    }));
    EXPECT_EQ(f.of(Kind::Mind), (std::vector<Fact>{
                                    fact("Mood", "6.5 of 10", "6 check-ins"),
                                    fact("Stress", "4.0 of 10", "usual 2.5"),
                                    fact("Mindful minutes", "13 min", "a day"),
                                    fact("Calm sessions", "3", "sauna, breathwork, meditation"),
                                }));
}

TEST_F(FactsTest, NutritionCountsLoggedDays) {
    Facts f;
    for (int i = 0; i < 3; ++i) {
        HomeDay& d = f.day(i);
        // Calories of 2100, 2200 and 2300 average 2200; protein of 90, 96 and 102 averages 96.
        d.kcal = 2100 + 100 * i;
        d.protein = 90 + 6 * i;
    }
    f.day(3).protein = 500; // no calories: not a logged day
    // Zero caffeine is left out of the mean, which would otherwise be 90 and not 180.
    f.day(4).caffeine = 0;
    f.day(5).caffeine = 180;
    // Kept to compare with the last step. Without a weight the target assumes 75 kg: 75 × 1.6 =
    // 120 g.
    const std::vector<Fact> noWeight = f.of(Kind::Nutrition);
    EXPECT_EQ(noWeight,
              (std::vector<Fact>{
                  fact("Calories", "2,200 kcal", "a day, on logged days"),
                  fact("Protein", "96 g", "target 120 g, for 75 kg \u00B7 add your weight to fit it to you"),
                  fact("Days logged", "3 of 7", "shown, not scored"),
                  fact("Caffeine", "180 mg", "a day"),
              }));
    // With a known weight the hint turns to grams per kilogram: 96 / 80 = 1.2.
    f.day(36).weight = 80; // still within the last 37 days
    EXPECT_EQ(f.of(Kind::Nutrition)[1], fact("Protein", "96 g", "1.2 g per kg \u00B7 target 1.6"));
    // Removed first, so that the only weight left is the one just out of reach.
    f.window.days.erase(f.window.key(36));
    f.day(37).weight = 80; // one day too old
    EXPECT_EQ(f.of(Kind::Nutrition), noWeight);
}

TEST_F(FactsTest, ActivityAndLight) {
    Facts f;
    for (int i = 0; i < 7; ++i) {
        HomeDay& d = f.day(i);
        d.steps = 5000;
        d.activeEnergy = 420.4;
        // An exact tie at one decimal, which prints as 3.2 and not 3.3.
        d.distanceKm = 3.25;
        d.standHours = 10;
        // Two days of 45 and five of 20 make 190 / 7 = 27.1 minutes.
        d.daylight = i < 2 ? 45 : 20;
    }
    EXPECT_EQ(f.of(Kind::Activity), (std::vector<Fact>{
                                        fact("Steps", "5,000", "target 7,000"),
                                        fact("Active energy", "420 kcal", "a day"),
                                        fact("Stand hours", "10", ""),
                                        fact("Distance", "3.2 km", "a day"),
                                    }));
    EXPECT_EQ(f.of(Kind::Light), (std::vector<Fact>{
                                     fact("Daylight", "27 min", "target 1 h"),
                                     fact("Days with 30+ min", "2 of 7", ""),
                                 }));
    // An age of 60 lowers the step target from 7,000 to 6,000.
    f.profile.age = 60;
    // Offset 8 is the only usual day with values, so its readings are the "usual" figures as they
    // stand.
    f.day(8).steps = 8000;
    f.day(8).daylight = 90;
    EXPECT_EQ(f.of(Kind::Activity).front(), fact("Steps", "5,000", "target 6,000 \u00B7 usual 8,000"));
    EXPECT_EQ(f.of(Kind::Light).front(), fact("Daylight", "27 min", "usual 1 h 30 m \u00B7 target 1 h"));
}

TEST_F(FactsTest, TrainingCountsTheWeeksSessions) {
    Facts f;
    f.day(0).exercise = 100;
    // 100 + 29.6, plus the 20 vigorous minutes once more, is 149.6. That displays as 2 h 30 m but
    // is still short of 150, so the hint must not say the goal is met.
    f.day(1).exercise = 29.6;
    f.day(2).vigorous = 20; // counted here, though the score ignores it without exercise minutes
    // Strength is found in any case and anywhere in the name, and two sessions on 31 March make
    // one strength day. The four sessions inside the week last 40 + 20 + 30 + 50 = 140 minutes.
    f.sessions = {test::session("2026-03-31", "07:00", "Strength", 40),
                  test::session("2026-03-31", "18:00", "strength circuit", 20),
                  test::session("2026-03-27", "07:00", "Upper body STRENGTH", 30),
                  test::session("2026-03-25", "07:00", "Run", 50),
                  test::session("2026-03-24", "07:00", "Strength", 45)}; // a day before the week
    // Only two sessions carry a load: 120.4 + 80 = 200.4, shown as 200.
    f.sessions[0].load = 120.4;
    f.sessions[3].load = 80;
    f.vo2 = {MetricPoint{qs("2026-02-01"), 40}, MetricPoint{qs("2026-03-01"), 42.25}};
    EXPECT_EQ(f.of(Kind::Training), (std::vector<Fact>{
                                        fact("Exercise", "2 h 30 m", "in 7 days \u00B7 WHO goal 150 min"),
                                        fact("Vigorous", "20 min", "zones 4\u20135, count twice"),
                                        fact("Strength days", "2 of 2", "WHO: 2 a week"),
                                        fact("Workouts", "4", "2 h 20 m"),
                                        fact("Training load", "200", "sum of 7 days"),
                                        fact("VO\u2082max", "42.2", "latest reading"),
                                    }));
    // Now 130 + 20 = 150 exactly. The value reads the same as before, and only the hint changes.
    f.day(1).exercise = 30;
    EXPECT_EQ(f.of(Kind::Training).front(), fact("Exercise", "2 h 30 m", "WHO goal met (150\u2013300 min)"));
}

TEST_F(FactsTest, BodyLooksBackAMonth) {
    Facts f;
    f.profile.heightCm = 180;
    f.day(2).weight = 71.2;
    f.day(2).bodyFat = 0.234;
    // 90 / 180 is exactly 0.5, which no longer counts as below half.
    f.day(2).waist = 90;
    // Displays as 25.0, yet the band is chosen from the unrounded 24.96 and stays healthy.
    f.day(20).bmi = 24.96;
    f.day(30).weight = 72.0;
    // Also old enough to compare with, but the reading at offset 30 is nearer and wins: 71.2 -
    // 72.0 = -0.8.
    f.day(33).weight = 75.0;
    EXPECT_EQ(f.of(Kind::Body), (std::vector<Fact>{
                                    fact("Waist-to-height", "0.50", "keep your waist below half your height"),
                                    fact("Weight", "71.2 kg", "\u22120.8 kg in 30 days"),
                                    fact("BMI", "25.0", "weight range: healthy"),
                                    fact("Body fat", "23.4%", "latest"),
                                }));
    f.day(2).weight = 72.0;
    // Body fat is accepted as a fraction or as a percentage: 0.234 and 23.4 both show 23.4%.
    f.day(2).bodyFat = 23.4;
    // 89.9 / 180 = 0.4994, so the hint changes although the ratio still rounds to 0.50.
    f.day(2).waist = 89.9;
    EXPECT_EQ(f.of(Kind::Body)[0].hint, qs("below 0.5, the healthy band"));
    EXPECT_EQ(f.of(Kind::Body)[1].hint, qs("+0.0 kg in 30 days"));
    EXPECT_EQ(f.of(Kind::Body)[3].value, qs("23.4%"));
    // Both have to go: with only offset 30 removed, the 75.0 at offset 33 would take its place as
    // the earlier weight.
    f.window.days.erase(f.window.key(30));
    f.window.days.erase(f.window.key(33));
    EXPECT_EQ(f.of(Kind::Body)[1].hint, qs("latest"));
}
