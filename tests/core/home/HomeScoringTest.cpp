/*
 * Checks how a window of days is turned into scores, daily strips and week flags. HomeWindow picks
 * days by calendar offset from its latest day, Scorer::score rates a list of days for one kind,
 * and area combines the rounded week score, the usual score, the strip and the facts. The early
 * tests use worked numbers for each step. The last one checks that the lookups gathered once by
 * seen give the same areas as separate lookups, over generated, broken and sparse windows.
 */
#include "common/Numbers.h"
#include "home/HomeScorer.h"
#include "support/TestSupport.h"

#include "HomeTestSupport.h"
#include "core/health/Fortnight.h"

#include "../../../bench/BenchLibrary.h"
#include "home/DayKeys.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace vitrel;
using test::qs;
using Kind = HomeBoard::Kind;

namespace {

using Fill = std::function<void(HomeDay&)>;

// An empty fill is allowed and leaves a day with only its date; calling an empty std::function
// would throw, hence the check.
HomeDay homeDay(const QString& date, const Fill& fill = {}) {
    HomeDay d;
    d.date = date;
    if (fill) fill(d);
    return d;
}

// `count` consecutive days ending `fromOffset` days before the given day, filled alike.
void addDays(HomeDayMap& days, const char* asOf, qint64 fromOffset, qint64 count, const Fill& fill) {
    for (qint64 i = fromOffset; i < fromOffset + count; ++i) {
        const QString key = Days::shift(qs(asOf), -i);
        // Replaces a day that is already there, with all its readings. Changes to single days must
        // therefore come after this call.
        days[key] = homeDay(key, fill);
    }
}

// Numbers the days from 1 instead of dating them, as the scores tested with these lists go by
// position. The first entry plays the newest day.
std::vector<HomeDay> list(std::initializer_list<Fill> fills) {
    std::vector<HomeDay> out;
    int i = 0;
    for (const Fill& f : fills)
        out.push_back(homeDay(QString::number(++i), f));
    return out;
}

std::vector<HomeDay> repeat(int n, const Fill& fill) {
    std::vector<HomeDay> out;
    for (int i = 0; i < n; ++i)
        out.push_back(homeDay(QString::number(i), fill));
    return out;
}

Fill sleepHours(double h) {
    return [h](HomeDay& d) { d.sleepHours = h; };
}

} // namespace

TEST(HomeWindow, CountsCalendarDaysAcrossTheClockChange) {
    test::ZoneGuard zone("Europe/Warsaw"); // clocks go forward on 29 March 2026
    HomeWindow w;
    w.asOf = qs("2026-03-31");
    // Ten days back from 31 March reach 22 March, so the window spans the short day of 29 March.
    addDays(w.days, "2026-03-31", 0, 10, {});
    w.days.erase(qs("2026-03-29"));

    std::vector<QString> keys;
    for (const HomeDay& d : w.range(0, 6))
        keys.push_back(d.date);
    // Newest first and without the missing day. The range does not reach back to 24 March to make
    // up seven.
    EXPECT_EQ(keys, (std::vector<QString>{qs("2026-03-31"), qs("2026-03-30"), qs("2026-03-28"),
                                          qs("2026-03-27"), qs("2026-03-26"), qs("2026-03-25")}));
    // Unlike range, last runs from oldest to newest and keeps one slot per calendar day, empty
    // where there is no row.
    const auto last = w.last(4);
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[0]->date, qs("2026-03-28"));
    EXPECT_FALSE(last[1].has_value()); // 29 March has no row
    EXPECT_EQ(last[3]->date, qs("2026-03-31"));
    EXPECT_TRUE(w.last(0).empty());
    // Counts dates, not stretches of 24 hours: 72 hours before local midnight on 31 March would be
    // 23:00 on 27 March.
    EXPECT_EQ(w.key(3), qs("2026-03-28"));
}

TEST(HomeWindow, AnUnreadableLatestDayNamesItselfForEveryOffset) {
    HomeWindow w;
    w.asOf = qs("latest");
    w.days[qs("latest")] = homeDay(qs("latest"), sleepHours(7));
    // Offsets 0 to 6 each find the same day, so it comes back seven times; 7 to 36 return it 36 -
    // 7 + 1 = 30 times.
    EXPECT_EQ(w.range(0, 6).size(), 7u);
    EXPECT_EQ(w.range(7, 36).size(), 30u);
}

TEST(HomeScores, RawScoresOfEachKind) {
    // Without a profile the fixed targets apply: 120 g of protein and 7,000 steps. The other
    // persons each change one input, so 80 kg makes the protein target 128 g and 96 g scores 75.
    const Scorer::Person nobody;
    Scorer::Person sixty;
    sixty.age = 60;
    Scorer::Person tall;
    tall.height = 200;
    Scorer::Person heavy;
    heavy.weight = 80;
    // Between 5 h and 7 h, sleep gains 42.5 points an hour. Training averages the minutes over the
    // days given and scales them to a week: 90 minutes over three days count as 210, over seven
    // days as 90. 150 minutes are worth 85 points, so 90 gives 90 / 150 × 85 = 51, and the next
    // 150 add the last 15, so 210 gives 85 + 6 = 91. Outside 18.5 to 25, BMI loses 6 points a
    // unit: 16 gives 100 - 15 = 85.
    struct Case {
        const char* what;
        Kind kind;
        std::vector<HomeDay> days;
        Scorer::Person person;
        // Empty where no score is expected, as with only two usable nights. That is a different
        // result from a score of 0, which three nights of 5 h give.
        std::optional<double> want;
    } cases[] = {
        {"two nights are too few", Kind::Sleep, list({sleepHours(8), sleepHours(8), sleepHours(0)}), nobody,
         std::nullopt},
        {"5 h", Kind::Sleep, repeat(3, sleepHours(5)), nobody, 0.0},
        {"6 h", Kind::Sleep, repeat(3, sleepHours(6)), nobody, 42.5},
        {"7 h", Kind::Sleep, repeat(3, sleepHours(7)), nobody, 85.0},
        {"7.5 h", Kind::Sleep, repeat(3, sleepHours(7.5)), nobody, 100.0},
        {"9 h", Kind::Sleep, repeat(3, sleepHours(9)), nobody, 100.0},
        {"recovery needs scores, not HRV", Kind::Recovery,
         list({[](HomeDay& d) { d.recovery = 80; }, [](HomeDay& d) { d.recovery = 60; },
               [](HomeDay& d) { d.hrv = 40; }}),
         nobody, std::nullopt},
        {"recovery mean", Kind::Recovery, repeat(3, [](HomeDay& d) { d.recovery = 104; }), nobody, 104.0},
        {"protein against 120 g", Kind::Nutrition,
         repeat(3, [](HomeDay& d) { d.kcal = 2000, d.protein = 90; }), nobody, 75.0},
        {"protein against 1.6 g/kg", Kind::Nutrition,
         repeat(3, [](HomeDay& d) { d.kcal = 2000, d.protein = 96; }), heavy, 75.0},
        {"protein of unlogged days does not count", Kind::Nutrition,
         list({[](HomeDay& d) { d.kcal = 1, d.protein = 120; },
               [](HomeDay& d) { d.kcal = 1, d.protein = 120; }, [](HomeDay& d) { d.protein = 120; }}),
         nobody, std::nullopt},
        {"one mood and one stress", Kind::Mind, list({[](HomeDay& d) { d.moods = {8}, d.stress = {3}; }}),
         nobody, std::nullopt},
        {"two stress ratings", Kind::Mind,
         list({[](HomeDay& d) { d.stress = {3}; }, [](HomeDay& d) { d.stress = {5}; }}), nobody, 70.0},
        {"mood, stress and mindful minutes", Kind::Mind,
         list({[](HomeDay& d) {
                   // The moods average 7, worth 70. Both were given on one day, so the minimum of
                   // two counts ratings and not days.
                   d.moods = {6, 8}, d.mindful = 5;
               },
               [](HomeDay& d) {
                   // The stress ratings average 2, worth 90, as lower is better; 5 mindful minutes
                   // a day are worth 50. The three parts weigh the same.
                   d.stress = {1, 3}, d.mindful = 5;
               },
               [](HomeDay& d) { d.mindful = 5; }}),
         nobody, (70.0 + 90.0 + 50.0) / 3},
        {"steps against 7000", Kind::Activity, repeat(3, [](HomeDay& d) { d.steps = 5250; }), nobody, 75.0},
        {"steps against 6000 at 60", Kind::Activity, repeat(3, [](HomeDay& d) { d.steps = 5250; }), sixty,
         87.5},
        {"zero steps are no steps", Kind::Activity,
         list({[](HomeDay& d) { d.steps = 0; }, [](HomeDay& d) { d.steps = 7000; },
               [](HomeDay& d) { d.steps = 7000; }}),
         nobody, std::nullopt},
        {"90 minutes a week", Kind::Training,
         list({[](HomeDay& d) { d.exercise = 30; },
               [](HomeDay& d) { d.exercise = 30; },
               [](HomeDay& d) { d.exercise = 30; },
               {},
               {},
               {},
               [](HomeDay& d) { d.vigorous = 60; }}),
         nobody, 51.0},
        {"210 minutes a week", Kind::Training, repeat(3, [](HomeDay& d) { d.exercise = 30; }), nobody, 91.0},
        {"vigorous minutes count twice", Kind::Training,
         repeat(3, [](HomeDay& d) { d.exercise = 30, d.vigorous = 15; }), nobody, 100.0},
        {"waist 0.5", Kind::Body, list({[](HomeDay& d) { d.waist = 100; }}), tall, 100.0},
        {"waist 0.3", Kind::Body, list({[](HomeDay& d) { d.waist = 60; }}), tall, 80.0},
        {"waist 0.1", Kind::Body, list({[](HomeDay& d) { d.waist = 20; }}), tall, 40.0},
        {"the newest waist counts", Kind::Body,
         list({[](HomeDay& d) { d.waist = 120; }, [](HomeDay& d) { d.waist = 90; }}), tall, 70.0},
        {"waist without a height falls back to BMI", Kind::Body,
         list({[](HomeDay& d) { d.waist = 90, d.bmi = 30; }}), nobody, 70.0},
        {"BMI 16", Kind::Body, list({[](HomeDay& d) { d.bmi = 16; }}), nobody, 85.0},
        {"BMI 10", Kind::Body, list({[](HomeDay& d) { d.bmi = 10; }}), nobody, 49.0},
        {"no body data", Kind::Body, list({[](HomeDay& d) { d.weight = 80; }}), nobody, std::nullopt},
        {"daylight", Kind::Light, repeat(3, [](HomeDay& d) { d.daylight = 45; }), nobody, 75.0},
        {"daylight caps at an hour", Kind::Light, repeat(3, [](HomeDay& d) { d.daylight = 90; }), nobody,
         100.0},
    };
    // Raw scores are neither rounded nor capped here, as the recovery mean of 104 shows, so they
    // are compared with a small tolerance.
    for (const Case& c : cases) {
        const auto got = Scorer::score(c.kind, c.days, c.person);
        // Stops the test on a mismatch, so neither optional is read below while empty.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-9) << c.what;
        }
    }
}

TEST(HomeScores, WaistToHeightBands) {
    Scorer::Person p;
    // At a height of 100 the waist figure is the ratio in percent, so 45 stands for 0.45.
    p.height = 100;
    // Points fall on both sides of the healthy band: 0.6 costs 30, while 0.3 and 0.2 cost 20 and
    // 40. A ratio of 0.9 on the same slope as 0.6 would go below zero, but the score stops at 30.
    const std::pair<double, double> cases[] = {{50, 100}, {60, 70},  {30, 80}, {20, 60},
                                               {10, 40},  {45, 100}, {90, 30}};
    for (const auto& [waist, want] : cases) {
        // The init capture copies the value under a new name, since a structured binding cannot be
        // captured directly before C++20.
        const auto got = Scorer::score(Kind::Body, list({[w = waist](HomeDay& d) { d.waist = w; }}), p);
        EXPECT_EQ(roundedInt(*got), roundedInt(want)) << waist;
    }
}

TEST(HomeAreas, ScoresAreRoundedAndKeptBetweenZeroAndAHundred) {
    HomeWindow w;
    w.asOf = qs("2026-03-31");
    // A week above the scale and thirty usual days below it, so both ends of the clamp are
    // exercised: 104 becomes 100 and -3 becomes 0.
    addDays(w.days, "2026-03-31", 0, 7, [](HomeDay& d) { d.recovery = 104; });
    addDays(w.days, "2026-03-31", 7, 30, [](HomeDay& d) { d.recovery = -3; });
    const Scorer scorer{w, {}, {}, {}};
    const HomeBoard::Area a = scorer.area(Kind::Recovery);
    EXPECT_EQ(a.score, 100);
    EXPECT_EQ(a.usual, 0);
    EXPECT_TRUE(a.above());
    EXPECT_FALSE(a.below());

    HomeWindow s;
    s.asOf = qs("2026-03-31");
    addDays(s.days, "2026-03-31", 0, 3, sleepHours(6)); // 42.5 rounds half away from zero
    EXPECT_EQ((Scorer{s, {}, {}, {}}.area(Kind::Sleep).score), 43);
}

TEST(HomeAreas, StripAndWeekFlagsFollowTheUsualDays) {
    test::ZoneGuard zone("Europe/Warsaw");
    HomeWindow w;
    w.asOf = qs("2026-03-31");
    addDays(w.days, "2026-03-31", 0, 7, [](HomeDay& d) { d.hrv = 50, d.weight = 80.2; });
    // Set after addDays, which would have replaced the day and dropped this score.
    w.days[qs("2026-03-31")].recovery = 90; // shown instead of HRV on that day
    w.days[qs("2026-03-30")].weight = 80.4;
    w.days.erase(qs("2026-03-29"));
    // Covers offsets 7 to 12, so the oldest of the strip's fourteen days, offset 13, stays empty.
    addDays(w.days, "2026-03-31", 7, 6, [](HomeDay& d) { d.hrv = 60, d.recovery = 70, d.weight = 80; });

    const Scorer scorer{w, {}, {}, {}};
    const HomeBoard::Area recovery = scorer.area(Kind::Recovery);
    EXPECT_EQ(recovery.usual, std::nullopt); // six usual days are too few for a usual score
    EXPECT_EQ(recovery.score, std::nullopt); // and the week has one recovery score only
    const std::optional<double> n;
    // Oldest first. The six usual days show their recovery of 70 and not their HRV of 60; the
    // week's days have only HRV, except the last one.
    EXPECT_EQ(recovery.days,
              (std::vector<std::optional<double>>{n, 70, 70, 70, 70, 70, 70, 50, 50, 50, 50, n, 50, 90}));
    // Against the usual days' mean of 70 (their recovery scores).
    const std::optional<bool> no = false, yes = true, none;
    // One flag for each of the last seven days: 50 is below 70, 90 is above it, and the missing 29
    // March gets no flag instead of a false one.
    EXPECT_EQ(recovery.week, (std::vector<std::optional<bool>>{no, no, no, no, none, no, yes}));
    EXPECT_EQ(recovery.unit, qs("recovery score"));

    const HomeBoard::Area body = scorer.area(Kind::Body);
    EXPECT_TRUE(body.lowerIsBetter);
    // For weight the flag allows 0.3 above the usual mean of 80, so 80.2 still passes.
    EXPECT_EQ(body.week,
              (std::vector<std::optional<bool>>{yes, yes, yes, yes, none, no, yes})); // 80.4 > 80 + 0.3

    // No usual day with a value: no flags at all.
    const HomeBoard::Area light = scorer.area(Kind::Light);
    // Seven flags and fourteen strip slots are returned even when there is nothing to show, so
    // their positions keep matching the dates.
    EXPECT_EQ(light.week, std::vector<std::optional<bool>>(7));
    EXPECT_EQ(light.days, std::vector<std::optional<double>>(14));
}

// What a board looks up once for all its areas is what each area looked up
// for itself: the same days, the same person, the same weight a month back,
// on the fixtures, on generated days longer than the year a board looks back
// and on windows with gaps or an `asOf` that reads as no day.
TEST(HomeScoring, WhatABoardLooksUpOnceIsWhatEachAreaLookedUp) {
    const PhoneLibrary libraries[] = {test::fortnightLibrary(), test::fortnightBoardLibrary(),
                                      bench::realisticLibrary(400)};
    std::vector<HomeWindow> windows;
    for (const PhoneLibrary& library : libraries) {
        HomeDayMap days = HomeDays::make(test::fortnightCorpus(), library, {});
        const QString latest = DayKeys::latest(days);
        windows.push_back({latest, days});
        // Ends twenty days before the newest data, so later days lie in the map and must not be
        // picked up.
        windows.push_back({Days::shift(latest, -20), days});
        // With no day stored under this name, all offsets find nothing.
        windows.push_back({qs("not a day"), days});
    }
    HomeWindow gaps;
    gaps.asOf = qs("2026-03-31");
    // Leaves the latest day and the one before it without rows. The next two calls put weights
    // only about a month back and a height only 300 days back, so each lookup has to search its
    // own distance.
    addDays(gaps.days, "2026-03-31", 2, 3, sleepHours(6));
    addDays(gaps.days, "2026-03-31", 30, 5, [](HomeDay& d) { d.weight = 80; });
    addDays(gaps.days, "2026-03-31", 300, 1, [](HomeDay& d) { d.height = 180; });
    windows.push_back(gaps);
    // Now the unreadable date does name a stored day, and each offset finds that same one.
    gaps.days[qs("not a day")] = homeDay(qs("not a day"), [](HomeDay& d) { d.weight = 70; });
    windows.push_back({qs("not a day"), gaps.days});

    for (const HomeWindow& window : windows) {
        SCOPED_TRACE(window.asOf.toStdString());
        // Runs once without a height in the profile and once with 172 cm, so the person is
        // compared in both cases.
        for (const PersonProfile& profile : {PersonProfile{}, [] {
                                                 PersonProfile p;
                                                 p.heightCm = 172;
                                                 return p;
                                             }()}) {
            const Scorer scorer{window, {}, {}, profile};
            // Gathered once and then passed to the area of each kind below; the checks before that
            // loop compare its parts with direct lookups.
            const Scorer::Seen seen = scorer.seen();
            EXPECT_EQ(seen.week, window.range(0, 6));
            EXPECT_EQ(seen.usual, window.range(7, 36));
            EXPECT_EQ(seen.fortnight, window.last(14));
            const auto lastWeek = window.last(7);
            // The last seven slots of the fortnight are the week itself, so the strip and the
            // flags can share one lookup.
            EXPECT_TRUE(std::equal(lastWeek.begin(), lastWeek.end(), seen.fortnight.end() - 7));
            std::vector<HomeDay> recent = seen.week;
            recent.insert(recent.end(), seen.usual.begin(), seen.usual.end());
            // Both lists run newest first and meet at offsets 6 and 7, so joined they equal one
            // range with nothing repeated or left out.
            EXPECT_EQ(recent, window.range(0, 36));
            EXPECT_EQ(seen.person, scorer.person());
            EXPECT_EQ(seen.person.weight, scorer.latestWeight());
            // Searches back from offset 28 to 36 and takes the first weight it meets, the one
            // nearest to today.
            EXPECT_EQ(seen.weightBefore, window.first(28, 36, &HomeDay::weight));
            for (Kind k : HomeBoard::allKinds) {
                // Compares the whole area, built once from the shared lookups and once from its
                // own.
                EXPECT_EQ(scorer.area(k, seen), scorer.area(k));
                EXPECT_EQ(scorer.area(k).facts, scorer.facts(k, window.range(0, 6), window.range(7, 36)));
            }
        }
    }
}
