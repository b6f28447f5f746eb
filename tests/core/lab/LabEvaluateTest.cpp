/*
 * Runs LabEngine::evaluate over a made-up March of days and a log, then compares the whole
 * LabResult: day layout, counts, medians, rivals, wording and timing windows. A shared fixture
 * supplies rows, log and plan, and each test that uses it changes fields of the plan before
 * evaluating again. The last argument of evaluate is today, 28 March in these tests, and it
 * decides which planned days are still to come. The final test covers the steps around evaluate:
 * LabEngine::days, which joins corpus and library rows by date, and LabEngine::shift, which moves
 * a date.
 */
#include "lab/LabEngine.h"

#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Pads the day to two digits, so march(5) gives "2026-03-05". The number is not checked against
// the month: keep d within 1 to 31.
QString march(int d) {
    return QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0'));
}

// Magnesium from 12 March; HRV of the mornings after it about 8 ms higher; zinc
// on six of the magnesium days; travel on 5 March.
struct LabEvaluateFixture {
    std::vector<AdvisorDay> days;
    LabLog log;
    LabExperiment test;

    LabEvaluateFixture() {
        for (int d = 1; d <= 31; ++d) {
            AdvisorDay day;
            day.date = march(d);
            // The step up comes after 12 March, not on it, because a day's HRV is read the next
            // morning: the row of 12 March belongs to 11 March, the last day without magnesium.
            // The d % 3 part spreads the values over three numbers without moving the medians
            // apart by anything but 8.
            day.hrv = (d <= 12 ? 40.0 : 48.0) + d % 3;
            day.steps = 8000 + 100 * d;
            days.push_back(day);
        }
        AdvisorDay older = days[3];
        older.hrv = 99; // a later row of the same date is the one read
        days.insert(days.begin() + 2, older);
        for (int d = 12; d <= 25; ++d)
            log.stack[QStringLiteral("mg")].insert(march(d));
        for (int d = 12; d <= 17; ++d)
            log.stack[QStringLiteral("zinc")].insert(march(d));
        log.stackNames[QStringLiteral("mg")] = QStringLiteral("Magnesium");
        log.stackNames[QStringLiteral("zinc")] = QStringLiteral("Zinc");
        log.tags[QStringLiteral("travel")] = {march(5)};

        test.id = QStringLiteral("T");
        test.change = {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};
        test.metric = LabMetric::hrv;
        test.alsoWatch = {LabMetric::hrv, LabMetric::steps, LabMetric::recovery};
        test.mode = LabExperiment::Mode::fresh;
        test.start = march(1);
        test.withoutDays = 10;
        test.withDays = 10;
        // Lies inside the days with magnesium, so that side has to run one day longer to reach its
        // ten counted days.
        test.excludeDates = {march(20)};
    }
};

} // namespace

// Travel on the 5th and the left-out 20th do not use up the plan: each side goes on until ten days
// count, which makes 11 + 11 = 22 days instead of 20.
TEST(LabEvaluate, SupplementAgainstHrvEndToEnd) {
    test::ZoneGuard zone("Europe/Warsaw"); // the plan crosses the clock change of 29 March
    LabEvaluateFixture f;
    const LabResult r = LabEngine::evaluate(f.test, f.days, f.log, march(28));

    ASSERT_EQ(r.days.size(), 22u); // 1..11 without (5th excluded), 12..22 with (20th left out)
    EXPECT_EQ(r.firstDay, march(1));
    EXPECT_EQ(r.lastDay, march(22));
    EXPECT_EQ(r.switchDay, march(12));
    // Index 4 is 5 March. A day that is not counted keeps its place in the list but carries no
    // value.
    EXPECT_EQ(r.days[4],
              (LabDay{march(5), LabPart::without, LabDayState::notCounted(QStringLiteral("Travel")), {}}));
    EXPECT_EQ(r.days[19].state, LabDayState::notCounted(QStringLiteral("Left out")));
    EXPECT_EQ(r.days[0].value, 40.0 + 2 % 3); // read on the next morning
    EXPECT_EQ(r.days[2].value, 40.0 + 4 % 3); // the later of two rows
    EXPECT_EQ(r.countedWithout, 10);
    EXPECT_EQ(r.countedWith, 10);
    EXPECT_TRUE(r.isComplete);

    EXPECT_EQ(r.primary.verdict, LabVerdict::clear);
    EXPECT_FALSE(r.primary.mixed);
    // The mornings 2 to 12 without the 6th have the middle value 41, and 13 to 23 without the 21st
    // have 49, so the difference is exactly 8.
    EXPECT_EQ(r.primary.difference(), 8.0);
    ASSERT_EQ(r.also.size(), 2u); // the primary metric is not repeated
    EXPECT_EQ(r.also[0].metric, LabMetric::steps);
    EXPECT_EQ(r.also[1].verdict, LabVerdict::tooFew); // no recovery scores at all
    EXPECT_EQ(r.also[1].nWith, 0);

    ASSERT_EQ(r.rivals.size(), 1u);
    // Zinc fell on 0 of the 10 counted days without magnesium and on 6 of the 10 with it. The
    // closing 10 and 4 match the days left on each side: 10 - 0 and 10 - 6.
    EXPECT_EQ(
        r.rivals[0],
        (LabRival{{LabChange::Kind::stack, QStringLiteral("zinc"), QStringLiteral("Zinc")}, 0, 6, 10, 4}));
    EXPECT_EQ(r.other, (std::vector<LabOtherLine>{{QStringLiteral("Zinc"), 0, 6}}));
    EXPECT_EQ(r.headline, QStringLiteral("HRV was higher on days with magnesium: 49 ms vs 41 ms."));
    EXPECT_EQ(r.detail,
              QStringLiteral("About 8 ms more. Zinc also differed: 0 days without, 6 with. This is a "
                             "pattern in your own days, not proof."));
    EXPECT_TRUE(
        r.dataUsed.startsWith(QStringLiteral("HRV from the numbers your iPhone sent, read the morning after "
                                             "each day: 20 of 20 counted days had a value.")));

    ASSERT_TRUE(r.timing);
    ASSERT_EQ(r.timing->size(), 3u);
    EXPECT_EQ((*r.timing)[0].result, r.primary);
    EXPECT_EQ((*r.timing)[1].title, QStringLiteral("a day later"));
    EXPECT_EQ((*r.timing)[2].missing, 0);
    EXPECT_EQ((*r.timing)[1].between, 7); // zinc after days 11..16, travel after day 4

    // 28 March is past the last planned day, so the line stops at 22 and does not count on.
    EXPECT_EQ(r.dayLine(march(28)), QStringLiteral("Day 22 of 22"));
    EXPECT_EQ(r.dayLine(march(3)), QStringLiteral("Day 3 of 22"));
    EXPECT_EQ(r.countedLine(), QStringLiteral("20 of 22 days counted so far"));

    // The same days read back from the start: the look-back plan lays them out alike.
    LabExperiment back = f.test;
    back.mode = LabExperiment::Mode::lookBack;
    // A look-back plan starts at the switch day and finds its days without by going backwards from
    // it, so 12 March here stands for the same plan as 1 March above.
    back.start = march(12);
    const LabResult b = LabEngine::evaluate(back, f.days, f.log, march(28));
    EXPECT_EQ(b.days, r.days);
    EXPECT_EQ(b.primary, r.primary);
}

TEST(LabEvaluate, UnreadableStartsAndEmptyPlans) {
    test::ZoneGuard zone("Europe/Warsaw");
    LabEvaluateFixture f;
    f.test.start = QStringLiteral("2026-03-xx");
    const LabResult fresh = LabEngine::evaluate(f.test, f.days, f.log, march(28));
    EXPECT_EQ(fresh.days.size(), 1u); // the walk cannot move on from it
    EXPECT_EQ(fresh.primary.verdict, LabVerdict::tooFew);
    EXPECT_EQ(fresh.switchDay, std::nullopt);

    f.test.mode = LabExperiment::Mode::lookBack;
    const LabResult back = LabEngine::evaluate(f.test, f.days, f.log, march(28));
    // Unlike the fresh plan, which keeps the one unreadable day, a look-back yields no days;
    // firstDay and lastDay then fall back to the start text as it was given.
    EXPECT_TRUE(back.days.empty());
    EXPECT_EQ(back.firstDay, f.test.start);
    EXPECT_EQ(back.lastDay, f.test.start);
    EXPECT_EQ(back.dayLine(march(28)), QStringLiteral("Day 0 of 0"));
    EXPECT_EQ(back.countedLine(), QStringLiteral("0 of 0 days counted so far"));
    EXPECT_EQ(back.timing->size(), 3u);

    // A fresh test not begun yet: every day to come.
    f.test.mode = LabExperiment::Mode::fresh;
    f.test.start = march(29);
    f.test.gapDays = 1;
    const LabResult ahead = LabEngine::evaluate(f.test, f.days, f.log, march(28));
    // 10 days without, 1 gap day and 10 with make 21, and the switch comes 11 days after 29 March,
    // on 9 April. The left-out 20 March lies before the plan and adds nothing.
    EXPECT_EQ(ahead.days.size(), 21u);
    EXPECT_EQ(ahead.switchDay, QStringLiteral("2026-04-09"));
    EXPECT_EQ(ahead.primary.medianWith, std::nullopt);
    EXPECT_FALSE(ahead.isComplete);
    EXPECT_EQ(ahead.headline, QStringLiteral("Not enough days with data yet."));
    // Today is before the start, and the line holds at day 1 instead of going to zero or below.
    EXPECT_EQ(ahead.dayLine(march(28)), QStringLiteral("Day 1 of 21"));
}

TEST(LabEvaluate, DaysMergeCorpusAndRows) {
    AdvisorCorpus corpus;
    AdvisorDay day;
    day.date = march(2);
    day.hrv = 50;
    corpus.days.push_back(day);
    PhoneLibrary lib;
    lib[QStringLiteral("@health/summaries_v8")] = QStringLiteral(
        R"([{"date":"2026-03-01","restingHeartRate":55},{"date":"2026-03-02","hrv":{"avg":40}}])");
    const auto days = LabEngine::days(corpus, lib);
    // Two sources with three rows give two days, because 2 March is in both. They come out in date
    // order although the corpus row is the later date.
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].restingHeartRate, 55.0);
    EXPECT_EQ(days[1].hrv, 50.0); // the corpus wins
    EXPECT_EQ(LabEngine::shift(march(31), 1), QStringLiteral("2026-04-01"));
    // A text that is no date comes back unchanged, which is what stops the walk over an unreadable
    // start.
    EXPECT_EQ(LabEngine::shift(QStringLiteral("x"), 1), QStringLiteral("x"));
}
