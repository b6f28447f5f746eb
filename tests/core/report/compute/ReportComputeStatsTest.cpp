/*
 * Checks the arithmetic under the reports: walking calendar days, quartiles, median and deviation,
 * the rolling spread over a week, and the rule that turns two period values into a change
 * candidate. The statistics are compared with values worked out by hand, and return nothing when
 * there are too few numbers. The change tests fill one request with defaults, override what a case
 * is about, and look at the key, direction, size and threshold that come back. The date tests run
 * in a zone with a clock change, while the change tests need no fixture.
 */
#include "common/Days.h"
#include "report/compute/ReportCompute.h"
#include "report/rules/ReportRules.h"
#include "report/rules/ReportThresholds.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// The day of the change has 23 hours. Stepping back 24 hours from midnight on 30 March would land
// on 28 March at 23:00 and skip the 29th, so days must be walked by calendar and not by seconds.
class ReportComputeStats : public ::testing::Test {
protected:
    // 29 March 2026 is a clock change here.
    test::ZoneGuard zone{"Europe/Warsaw"};
};

TEST_F(ReportComputeStats, DatesWalkCalendarDays) {
    struct Case {
        const char* first;
        const char* last;
        QStringList want;
    };
    // Both ends are included, equal ends give one day, and a first key after the last gives none.
    // The cases also cross a month, a leap day, a year and the clock change.
    const Case cases[] = {
        {"2026-03-30", "2026-04-02", {"2026-03-30", "2026-03-31", "2026-04-01", "2026-04-02"}},
        {"2028-02-28", "2028-03-01", {"2028-02-28", "2028-02-29", "2028-03-01"}},
        {"2026-12-31", "2027-01-01", {"2026-12-31", "2027-01-01"}},
        {"2026-03-28", "2026-03-30", {"2026-03-28", "2026-03-29", "2026-03-30"}},
        {"2026-03-05", "2026-03-05", {"2026-03-05"}},
        {"2026-03-06", "2026-03-05", {}},
        // Keys that do not move forward end the walk at once.
        {"x", "y", {"x"}},
        {"2026-3-5", "2026-3-9", {"2026-3-5"}},
        {"9999-12-31", "99999", {"9999-12-31"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportCompute::dates(qs(c.first), qs(c.last)), c.want) << c.first << " " << c.last;
    // An unreadable first key sorted before the last never runs away.
    EXPECT_EQ(ReportCompute::dates(qs("0"), qs("2026-03-01")), QStringList{qs("0")});
}

TEST_F(ReportComputeStats, QuartilesMeanMedian) {
    using V = std::vector<double>;
    // Quartiles need at least four values.
    EXPECT_FALSE(ReportCompute::quartiles(V{1, 2, 3}));
    // The results are members of the sorted list, at positions n / 4 and 3n / 4 rounded down, with
    // nothing interpolated. Four values give positions 1 and 3, so 2 and 4; eight give 2 and 6, so
    // 3 and 7.
    EXPECT_EQ(ReportCompute::quartiles(V{4, 1, 3, 2}), std::pair(2.0, 4.0));
    EXPECT_EQ(ReportCompute::quartiles(V{1, 2, 3, 4, 5, 6, 7, 8}), std::pair(3.0, 7.0));
    EXPECT_EQ(ReportCompute::quartiles(V{5, 4, 3, 2, 1}), std::pair(2.0, 4.0));
    EXPECT_FALSE(mean(V{}));
    EXPECT_EQ(mean(V{1, 2}), 1.5);
    EXPECT_FALSE(ReportCompute::median(V{}));
    EXPECT_EQ(ReportCompute::median(V{3, 1, 2}), 2.0);
    // An even count averages the middle two, 2 and 3; an odd one takes the middle value after
    // sorting.
    EXPECT_EQ(ReportCompute::median(V{4, 1, 3, 2}), 2.5);
    EXPECT_EQ(ReportCompute::median(V{9}), 9.0);
    // The input is unsorted on purpose: a function that sorted it in place would change the copy.
    const V given{4, 1, 3, 2};
    V copy = given;
    (void)ReportCompute::quartiles(copy);
    (void)ReportCompute::median(copy);
    EXPECT_EQ(copy, given);
}

TEST_F(ReportComputeStats, SpreadIsPopulationDeviation) {
    using V = std::vector<double>;
    // Two values are too few for a spread; the rolling test below shows that three suffice.
    EXPECT_FALSE(ReportCompute::sd(V{1, 2}));
    EXPECT_EQ(ReportCompute::sd(V{5, 5, 5, 5}), 0.0);
    // Mean 5, squares 9+1+1+9 = 20, / 4 = 5.
    EXPECT_DOUBLE_EQ(*ReportCompute::sd(V{2, 4, 6, 8}), std::sqrt(5.0));
}

TEST_F(ReportComputeStats, RollingSpreadMatchesHandValues) {
    const QString ref = qs("2026-04-10");
    std::map<QString, double> values;
    // Three values in one week: 10, 20, 30 on 1, 3 and 5 April.
    values[qs("2026-04-01")] = 10;
    values[qs("2026-04-03")] = 20;
    values[qs("2026-04-05")] = 30;
    // Outside the 66 days the windows reach; never read.
    values[qs("2026-01-01")] = 1000;
    // The reference day itself is not one of the 60 days.
    values[ref] = 500;
    // Each day's window is that day and the six before it. The one ending 7 April starts on the
    // 1st and holds all three values; the one ending on the 8th has lost the 1st and holds two,
    // too few for an entry.
    const auto spreads = ReportCompute::rollingSD(values, ref);
    // sd(10, 20, 30) = sqrt(200 / 3); windows ending 5 to 7 April hold all three.
    const double three = std::sqrt(200.0 / 3.0);
    const std::map<QString, double> want{
        {qs("2026-04-05"), three}, {qs("2026-04-06"), three}, {qs("2026-04-07"), three}};
    // Days without enough values are missing from the map instead of holding 0, so the size is
    // checked as well.
    ASSERT_EQ(spreads.size(), want.size());
    for (const auto& [day, v] : want)
        EXPECT_DOUBLE_EQ(spreads.at(day), v) << day.toStdString();

    // The first of the 60 days reaches six days further back, across the clock change.
    std::map<QString, double> early{{qs("2026-02-03"), 1}, {qs("2026-02-05"), 2}, {qs("2026-02-09"), 4}};
    const auto first = ReportCompute::rollingSD(early, ref);
    ASSERT_EQ(first.count(qs("2026-02-09")), 1u); // 60 days before 10 April
    // Mean 7/3; squares (4/3)^2 + (1/3)^2 + (5/3)^2 = 42/9; / 3.
    EXPECT_DOUBLE_EQ(first.at(qs("2026-02-09")), std::sqrt(42.0 / 27.0));
    // The window ending 10 February starts on the 4th and has two values left, so just one day
    // qualifies.
    EXPECT_EQ(first.size(), 1u);
}

using Dir = ReportCandidate::Direction;

// Values are in hours and the scale of 60 turns differences into minutes. The two summaries differ
// so that a test can see which one was picked.
ReportCompute::Change sleepChange(double current, double previous, std::optional<PersonalBaseline> b) {
    ReportCompute::Change c;
    c.key = qs("sleep.duration");
    c.area = qs("Sleep length");
    c.metric = qs("sleep_length");
    c.current = current;
    c.previous = previous;
    c.baseline = b;
    c.scale = 60;
    c.lasted = 4;
    c.needed = 3;
    c.confidence = 0.5;
    c.goal = 1;
    c.action = 0.8;
    c.factIDs = {qs("fact_a")};
    c.summary = qs("moved");
    c.backSummary = qs("back");
    return c;
}

TEST(ReportComputeChange, KeysDirectionsAndThresholds) {
    const PersonalBaseline narrow{7.0, 0.1, 6, qs("a"), qs("b")}; // 6 min swing, under the 15 min floor
    const PersonalBaseline wide{7.0, 0.5, 6, qs("a"), qs("b")};   // 30 min swing
    struct Case {
        const char* key;
        const char* metric;
        double current, previous;
        std::optional<PersonalBaseline> baseline;
        double scale;
        const char* wantKey;
        Dir dir;
        double size, threshold;
        const char* summary;
    };
    // Size is the distance without its sign, times the scale: (7.5 - 7.0) x 60 = 30. No difference
    // at all reads down. The sleep and training keys gain "week_" before the direction and the
    // others do not, and a metric without a known floor gets a threshold of 0.
    const Case cases[] = {
        {"sleep.duration", "sleep_length", 7.5, 7.0, std::nullopt, 60, "sleep.duration.week_up", Dir::up, 30, 15,
         "moved"},
        {"sleep.duration", "sleep_length", 7.0, 7.5, std::nullopt, 60, "sleep.duration.week_down", Dir::down, 30,
         15, "moved"},
        {"sleep.deep", "deep", 60, 60, std::nullopt, 1, "sleep.deep.week_down", Dir::down, 0, 10, "moved"},
        {"training.recovery", "recovery", 70, 60, std::nullopt, 1, "training.recovery.week_up", Dir::up, 10, 5,
         "moved"},
        {"month.steps", "steps", 9000, 8000, std::nullopt, 1, "month.steps.up", Dir::up, 1000, 1000, "moved"},
        {"month.steps", "steps", 8000, 8000, std::nullopt, 1, "month.steps.down", Dir::down, 0, 1000, "moved"},
        {"x.y", "no_such_metric", 2, 1, std::nullopt, 1, "x.y.up", Dir::up, 1, 0, "moved"},
        // Swing below the floor keeps the floor; above it, the swing.
        {"sleep.duration", "sleep_length", 7.1, 7.0, narrow, 60, "sleep.duration.week_up", Dir::up, 6, 15,
         "moved"},
        {"sleep.duration", "sleep_length", 7.2, 7.0, wide, 60, "sleep.duration.week_up", Dir::up, 12, 30,
         "moved"},
        // Previous 60 min off the mean, current inside: back, whatever the size.
        {"sleep.duration", "sleep_length", 7.1, 8.0, wide, 60, "sleep.duration.back_to_usual", Dir::down, 54,
         30, "back"},
        {"month.sleep", "sleep", 6.9, 6.0, wide, 60, "month.sleep.back_to_usual", Dir::up, 54, 30, "back"},
        // Previous exactly at the threshold's distance is not outside.
        {"sleep.duration", "sleep_length", 7.0, 7.5, wide, 60, "sleep.duration.week_down", Dir::down, 30, 30,
         "moved"},
        // Current exactly at that distance is inside.
        {"sleep.duration", "sleep_length", 7.5, 8.0, wide, 60, "sleep.duration.back_to_usual", Dir::down, 30,
         30, "back"},
    };
    for (const Case& k : cases) {
        auto c = sleepChange(k.current, k.previous, k.baseline);
        c.key = qs(k.key);
        c.metric = qs(k.metric);
        c.scale = k.scale;
        const ReportCandidate got = ReportCompute::change(c);
        SCOPED_TRACE(k.wantKey);
        EXPECT_EQ(got.key, qs(k.wantKey));
        EXPECT_EQ(got.direction, k.dir);
        // Differences such as 7.1 - 8.0 have no exact binary form, so a small tolerance is needed.
        EXPECT_NEAR(got.size, k.size, 1e-9);
        EXPECT_NEAR(got.threshold, k.threshold, 1e-9);
        EXPECT_EQ(got.summary, qs(k.summary));
        // The closing sentence of the rule must appear exactly when the back-to-usual summary was
        // chosen, so the two cannot drift apart.
        EXPECT_EQ(got.rule->endsWith(qs("this one is back inside.")), QString::fromUtf8(k.summary) == u"back");
        EXPECT_EQ(got.lastedDays, 4);
        EXPECT_EQ(got.neededDays, 3);
        EXPECT_FALSE(got.record);
        EXPECT_FALSE(got.cooldownDays);
        EXPECT_EQ(got.factIDs, QStringList{qs("fact_a")});
    }
}

TEST(ReportComputeChange, RuleTextIsTheSharedOne) {
    const auto got = ReportCompute::change(sleepChange(7.5, 7.0, std::nullopt));
    // Going through the shared text function ties the candidate's wording to it; 15 is the sleep
    // length floor and 60 the scale.
    EXPECT_EQ(*got.rule, ReportRules::text(qs("sleep_length"), 15, std::nullopt, 60, std::nullopt));
}

} // namespace
