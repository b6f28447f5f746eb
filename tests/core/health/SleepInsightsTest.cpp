#include "health/SleepInsights.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using test::qs;

namespace {

// Nights dated 2026-01-01 onwards, one a day, with the given hours; returned newest first.
std::vector<SleepNight> nightsWithHours(const std::vector<std::optional<double>>& hours) {
    std::vector<SleepNight> out;
    const QDate first(2026, 1, 1);
    for (size_t i = 0; i < hours.size(); ++i) {
        SleepNight n;
        n.date = first.addDays(qint64(i)).toString(Qt::ISODate);
        n.hours = hours[i];
        out.insert(out.begin(), n);
    }
    return out;
}

SleepNight nightOn(const char* date) {
    SleepNight n;
    n.date = qs(date);
    return n;
}

} // namespace

TEST(SleepInsights, NeedIsTheUpperQuartileAboveTheFloor) {
    using SleepInsights::Need;
    struct Case {
        const char* name;
        std::vector<std::optional<double>> hours; // oldest first
        Need want;
    } cases[] = {
        {"no nights", {}, {7, true}},
        {"six values however long", {9, 9, 9, 9, 9, 9}, {7, true}},
        {"eight values", {7.2, 5, 9, 6.5, 8, 6, 7.5, 7}, {8, false}},
        {"all short", {6.5, 6.5, 6.5, 6.5, 6.5, 6.5, 6.5, 6.5}, {7, true}},
        {"exactly seven", {7, 7, 7, 7, 7, 7, 7}, {7, false}},
        {"nights without hours do not count", {9, std::nullopt, 9, 9, 9, 9, 9, std::nullopt}, {7, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SleepInsights::needHours(nightsWithHours(c.hours)), c.want) << c.name;

    // Only the first 30 nights as given: a 31st (older) night changes nothing.
    std::vector<std::optional<double>> forty(40, 7.5);
    forty[0] = 12; // the oldest
    for (int i = 1; i < 10; ++i)
        forty[size_t(i)] = 12;
    EXPECT_EQ(SleepInsights::needHours(nightsWithHours(forty)), (Need{7.5, false}));
}

TEST(SleepInsights, StageBaselineOfEarlierNights) {
    std::vector<SleepNight> nights;
    const int deep[] = {75, 70, 65, 60, 55, 50, 45, 40}; // newest first
    for (int i = 0; i < 8; ++i) {
        SleepNight n;
        n.date = QDate(2026, 2, 10).addDays(-i).toString(Qt::ISODate);
        n.deep = deep[i];
        n.core = 200 + i;
        if (i < 4) n.rem = 90;
        nights.push_back(n);
    }
    const SleepNight tonight = nightOn("2026-02-11");
    auto b = SleepInsights::baseline(tonight, nights);
    ASSERT_TRUE(b.count(qs("Deep")));
    EXPECT_EQ(b.at(qs("Deep")), (SleepInsights::StageRange{57.5, 50, 70}));
    EXPECT_EQ(b.at(qs("Core")), (SleepInsights::StageRange{203.5, 202, 206}));
    EXPECT_FALSE(b.count(qs("REM"))); // four values only
    EXPECT_FALSE(b.count(qs("Awake")));

    // The night itself and later nights never count; four earlier nights give nothing.
    EXPECT_TRUE(SleepInsights::baseline(nightOn("2026-02-07"), nights).empty());
    EXPECT_EQ(SleepInsights::baseline(nightOn("2026-02-08"), nights).size(), 2u); // five earlier nights

    // Only the 14 most recent earlier nights: one far back never moves the band.
    std::vector<SleepNight> many;
    for (int i = 0; i < 14; ++i) {
        SleepNight n;
        n.date = QDate(2026, 3, 20).addDays(-i).toString(Qt::ISODate);
        n.deep = 60;
        many.push_back(n);
    }
    SleepNight ancient = nightOn("2025-01-01");
    ancient.deep = 500;
    many.push_back(ancient);
    EXPECT_EQ(SleepInsights::baseline(nightOn("2026-03-21"), many).at(qs("Deep")),
              (SleepInsights::StageRange{60, 60, 60}));
}

TEST(SleepInsights, DebtWeek) {
    // Need 7.5: eight nights whose upper quartile is 7.5.
    const auto nights = nightsWithHours({7.5, 7.5, 7.5, 7.5, 7.5, 7.5, 7.5, 7.5, 8.5, 6.5, std::nullopt, 7});
    // Dates 2026-01-01 ... 2026-01-12; newest first in `nights`.
    const SleepInsights::DebtWeek w = SleepInsights::week(nights[0], nights);
    EXPECT_EQ(w.need, 7.5);
    EXPECT_FALSE(w.floor);
    // Seven places: 01-06 ... 01-12; 01-11 has no hours and is left out.
    ASSERT_EQ(w.nights.size(), 6u);
    EXPECT_EQ(w.nights.front().date, qs("2026-01-06"));
    EXPECT_EQ(w.nights[3], (SleepInsights::DebtNight{qs("2026-01-09"), 8.5, 0}));
    EXPECT_EQ(w.nights[4], (SleepInsights::DebtNight{qs("2026-01-10"), 6.5, 60}));
    EXPECT_EQ(w.nights[5], (SleepInsights::DebtNight{qs("2026-01-12"), 7, 30}));
    EXPECT_EQ(w.totalDebt, 90);

    // A night with three before it lists at most four, oldest first; four values
    // of hours are too few to learn a need.
    const SleepInsights::DebtWeek short4 = SleepInsights::week(nights[nights.size() - 4], nights);
    ASSERT_EQ(short4.nights.size(), 4u);
    EXPECT_EQ(short4.nights.front().date, qs("2026-01-01"));
    EXPECT_TRUE(short4.floor);
    EXPECT_EQ(short4.need, 7);
    EXPECT_EQ(short4.totalDebt, 0);

    // The given night without hours: missing, and only six places remain.
    const SleepInsights::DebtWeek gap = SleepInsights::week(nights[1], nights);
    ASSERT_EQ(gap.nights.size(), 6u);
    EXPECT_EQ(gap.nights.front().date, qs("2026-01-05"));
    EXPECT_EQ(gap.nights.back().date, qs("2026-01-10"));
}

TEST(SleepInsights, ComparisonWithEarlierNights) {
    auto nights = nightsWithHours({7, 8, std::nullopt, 6});
    nights[3].score = 80; // 01-01
    nights[2].score = 85; // 01-02
    nights[3].deep = 50;
    nights[1].deep = 70; // 01-03, no hours
    SleepNight tonight = nightOn("2026-01-05");
    tonight.score = 85;
    auto c = SleepInsights::comparison(tonight, nights);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->count, 3);
    EXPECT_EQ(c->avgHours, 7);
    EXPECT_EQ(c->avgDeep, 60);
    ASSERT_TRUE(c->best);
    EXPECT_EQ(c->best->date, qs("2026-01-05")); // the shown night wins a tie
    // Otherwise the highest score; among the recent nights, the newest wins a tie.
    const struct {
        const char* name;
        std::optional<int> tonight;
        int older; // 01-01
        int newer; // 01-02
        const char* best;
    } rows[] = {
        {"the shown night scores highest", 86, 80, 85, "2026-01-05"},
        {"a recent night scores highest", 70, 80, 85, "2026-01-02"},
        {"the older recent night scores highest", 70, 90, 85, "2026-01-01"},
        {"two recent nights tie: the newer", 70, 85, 85, "2026-01-02"},
        {"all three tie: the shown night", 85, 85, 85, "2026-01-05"},
        {"the shown night has no score", std::nullopt, 85, 85, "2026-01-02"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tonight.score = row.tonight;
        nights[3].score = row.older;
        nights[2].score = row.newer;
        const auto best = SleepInsights::comparison(tonight, nights)->best;
        ASSERT_TRUE(best);
        EXPECT_EQ(best->date, qs(row.best));
    }

    // Two earlier nights with hours are not enough, however many nights exist.
    auto sparse = nightsWithHours(std::vector<std::optional<double>>(14, std::nullopt));
    sparse[0].hours = 7;
    sparse[5].hours = 8;
    EXPECT_FALSE(SleepInsights::comparison(nightOn("2026-02-01"), sparse));
    // No score anywhere: no best, no deep: no average.
    const auto plain = SleepInsights::comparison(nightOn("2026-02-01"), nightsWithHours({6, 7, 8}));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->best);
    EXPECT_FALSE(plain->avgDeep);
}

TEST(SleepInsights, FirstDeepAndBlocks) {
    SleepNight n;
    EXPECT_EQ(SleepInsights::blocks(n), 0);
    EXPECT_FALSE(SleepInsights::firstDeep(n));
    n.segments = {{0, qs("CORE"), 30, 0.0},
                  {1, qs("AWAKE"), 4.9, 30.0},
                  {2, qs("deep"), 20, 35.0},
                  {3, qs("awake"), 5.0, 55.0},
                  {4, qs("DEEP"), 20, 60.0}};
    EXPECT_EQ(SleepInsights::blocks(n), 2);
    EXPECT_EQ(SleepInsights::firstDeep(n), 35.0);
    n.segments[2].start.reset(); // the first deep segment decides, even without a start
    EXPECT_FALSE(SleepInsights::firstDeep(n));
    n.segments = {{0, qs("CORE"), 30, 0.0}};
    EXPECT_EQ(SleepInsights::blocks(n), 1);
    n.segments = {{0, qs("AWAKE"), 10, 0.0}, {1, qs("CORE"), 30, 10.0}, {2, qs("AWAKE"), 6, 40.0}};
    EXPECT_EQ(SleepInsights::blocks(n), 3);
}
