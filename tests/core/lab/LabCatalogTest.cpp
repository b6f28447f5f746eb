#include "lab/LabCatalog.h"
#include "lab/LabEngine.h"

#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

const QString today = QStringLiteral("2026-03-31");

QString back(qint64 n) {
    return LabEngine::shift(today, -n);
}

LabDaySet recent(qint64 count, qint64 offset = 0) {
    LabDaySet s;
    for (qint64 i = 0; i < count; ++i)
        s.insert(back(offset + i));
    return s;
}

AdvisorDay row(const QString& date) {
    AdvisorDay d;
    d.date = date;
    return d;
}

// Ninety day rows with sleep and HRV every day and steps on the last ten;
// magnesium every day of the last 30 and on 20 days before that; a tag, a
// session and three workouts.
struct Fixture {
    std::vector<AdvisorDay> days;
    LabLog log;

    Fixture() {
        for (qint64 i = 89; i >= 0; --i) {
            AdvisorDay d = row(back(i));
            d.sleepHours = 7.0 + double(i % 3) * 0.5;
            d.hrv = 40.0 + double(i % 5);
            if (i < 10) d.steps = 7000 + 100 * i; // median 7450 -> 7000
            days.push_back(d);
        }
        LabDaySet mg = recent(30);
        for (qint64 i = 40; i < 60; ++i)
            mg.insert(back(i));
        log.stack[QStringLiteral("mg")] = mg;
        log.stack[QStringLiteral("x")] = recent(2);
        log.stackNames[QStringLiteral("mg")] = QStringLiteral("Magnesium");
        log.stackNames[QStringLiteral("x")] = QString(); // no name
        log.tags[QStringLiteral("late_coffee")] = recent(10);
        log.tags[QStringLiteral("custom:sauna")] = recent(10);
        log.tagLabels[QStringLiteral("custom:sauna")] = QString(); // empty label kept
        log.sessions[QStringLiteral("box_breathing")] = recent(2);
        log.workouts[LabChange::anyWorkoutKey] = recent(1);
        log.workouts[QStringLiteral("run")] = recent(6);
        log.lateWorkoutDays = recent(8);
        log.tags[QStringLiteral("empty")] = {};
    }
};

} // namespace

TEST(LabCatalog, MakesChoicesMetricsMeasuresIdeasAndLookBack) {
    test::ZoneGuard zone("Europe/Warsaw"); // the window crosses the clock change of 29 March
    Fixture f;
    const LabCatalog c = LabCatalog::make(f.log, f.days, today);

    ASSERT_EQ(c.stack.size(), 2u);
    EXPECT_EQ(c.stack[0].change,
              (LabChange{LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")}));
    EXPECT_EQ(c.stack[0].recentDays, 50);
    EXPECT_EQ(c.stack[0].totalDays, 50);
    EXPECT_EQ(c.stack[0].firstDay, back(59));
    ASSERT_EQ(c.stack[0].recentMask.size(), 60u);
    EXPECT_TRUE(c.stack[0].recentMask.front());
    EXPECT_FALSE(c.stack[0].recentMask[20]); // 39 days back
    EXPECT_EQ(c.stack[0].meta(), QStringLiteral("50 of the last 60 days"));
    EXPECT_EQ(c.stack[1].change.label, QStringLiteral("Stack item"));

    ASSERT_EQ(c.tags.size(), 2u); // the empty set gives no choice
    // Equal counts: label order, and the empty label sorts first.
    EXPECT_EQ(c.tags[0].change.label, QString());
    EXPECT_EQ(c.tags[1].change.label, QStringLiteral("Late coffee"));
    ASSERT_EQ(c.sessions.size(), 1u);
    EXPECT_EQ(c.sessions[0].change.label, QStringLiteral("Box breathing"));

    ASSERT_EQ(c.workouts.size(), 3u);
    EXPECT_EQ(c.workouts[0].change.label, QStringLiteral("Any workout")); // first with the fewest days
    EXPECT_EQ(c.workouts[1].change, (LabChange{LabChange::Kind::workout, QStringLiteral("late"),
                                               QStringLiteral("Workout after 20:00")}));
    EXPECT_EQ(c.workouts[2].change.key, QStringLiteral("run"));

    // Sleep, HRV (read the next morning), steps, and the ten training numbers,
    // which read 0 on a day with a row.
    ASSERT_EQ(c.metrics.size(), 13u);
    EXPECT_EQ(c.metrics[3].metric, LabMetric::workoutMinutes);
    EXPECT_EQ(c.metrics[3].typical, 0.0);
    EXPECT_EQ(c.metrics[0].metric, LabMetric::sleep);
    EXPECT_EQ(c.metrics[0].recentDays, 59); // today's morning-after has no row yet
    EXPECT_FALSE(c.metrics[0].recent.back());
    EXPECT_EQ(c.metrics[1].metric, LabMetric::hrv);
    EXPECT_EQ(c.metrics[2].metric, LabMetric::steps);
    EXPECT_EQ(c.metrics[2].recentDays, 10);
    EXPECT_EQ(c.metrics[2].typical, 7450.0);

    ASSERT_EQ(c.measures.size(), 1u);
    EXPECT_EQ(c.measures[0], (LabMeasure{LabMetric::steps, 7000, 10}));

    // Stack: deep is missing, sleep is there; the sauna tag; the session has
    // 2 recent days; the workout "any" has 1.
    ASSERT_EQ(c.ideas.size(), 2u);
    EXPECT_EQ(c.ideas[0].metric, LabMetric::sleep);
    EXPECT_EQ(c.ideas[0].meta, QStringLiteral("Stack \u00B7 50 of the last 60 days"));
    EXPECT_EQ(c.ideas[0].text(), QStringLiteral("Does magnesium go with a different sleep length?"));
    EXPECT_EQ(c.ideas[0].id(), QStringLiteral("stack:mg:sleep"));
    EXPECT_EQ(c.ideas[1].change.key, QStringLiteral("custom:sauna"));

    ASSERT_TRUE(c.lookBack);
    EXPECT_EQ(*c.lookBack, (LabLookBack{c.stack[0].change, back(59), 30, 50}));
    EXPECT_FALSE(c.isEmpty());
    EXPECT_EQ(c.choice(c.stack[0].change), &c.stack[0]);
    LabChange relabelled = c.stack[0].change;
    relabelled.label = QStringLiteral("Mg");
    EXPECT_EQ(c.choice(relabelled), nullptr);
}

TEST(LabCatalog, EmptinessAndMeasureFloor) {
    std::vector<AdvisorDay> days;
    for (qint64 i = 0; i < 4; ++i) {
        AdvisorDay d = row(back(i));
        d.sleepHours = 7;
        d.steps = 400;
        days.push_back(d);
    }
    std::reverse(days.begin(), days.end());
    LabCatalog c = LabCatalog::make(LabLog{}, days, today);
    EXPECT_TRUE(c.isEmpty()); // 4 days of steps are no measure
    EXPECT_FALSE(c.metrics.empty());
    EXPECT_FALSE(c.lookBack);

    AdvisorDay fifth = row(back(4));
    fifth.steps = 400;
    days.insert(days.begin(), fifth);
    c = LabCatalog::make(LabLog{}, days, today);
    ASSERT_EQ(c.measures.size(), 1u);
    EXPECT_EQ(c.measures[0].typical, 1000.0); // never below one step
    EXPECT_FALSE(c.isEmpty());
    EXPECT_EQ(LabCatalog::empty(), LabCatalog{});
    EXPECT_TRUE(LabCatalog::empty().isEmpty());
}

TEST(LabCatalog, LookBackNeedsFourteenDaysAndHistory) {
    // Logged on 14 days from 28 days back; the oldest row 14 days before that.
    auto catalog = [](qint64 loggedDays) {
        LabLog log;
        LabDaySet days;
        for (qint64 i = 0; i < loggedDays; ++i)
            days.insert(back(28 - i));
        log.tags[QStringLiteral("a")] = days;
        log.stack[QStringLiteral("s")] = days; // equal counts: the stack is met first
        return LabCatalog::make(log, {row(back(42))}, today);
    };
    const LabCatalog yes = catalog(14);
    ASSERT_TRUE(yes.lookBack);
    EXPECT_EQ(yes.lookBack->change.kind, LabChange::Kind::stack);
    EXPECT_EQ(yes.lookBack->daysBefore, 14);
    EXPECT_FALSE(catalog(13).lookBack);
}

TEST(LabCatalog, WindowEndsOnAKeyThatIsNoDay) {
    EXPECT_EQ(LabCatalog::window(today).size(), 60u);
    EXPECT_EQ(LabCatalog::window(today).front(), back(59));
    EXPECT_EQ(LabCatalog::window(QStringLiteral("x")), std::vector<QString>{QStringLiteral("x")});
    // Reads as a day but sorts after most keys: never more than 60.
    EXPECT_LE(LabCatalog::window(QStringLiteral("2026-3-5")).size(), 60u);
    LabLog log;
    log.tags[QStringLiteral("a")] = recent(3);
    EXPECT_EQ(LabCatalog::make(log, {}, QStringLiteral("garbage")).tags.at(0).recentMask.size(), 1u);
}

TEST(LabRecentCounts, LoggedDaysWithoutRowsRemoveNoWithoutDay) {
    LabLog log;
    log.stack[QStringLiteral("mg")] = {back(0), back(1), back(2), back(70)};
    const LabChange mg{LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};
    // Rows on 2 of the logged days and on 5 other days; one row before the window.
    std::vector<AdvisorDay> days{row(back(70))};
    for (qint64 i = 8; i >= 1; --i)
        if (i != 2 && i != 3) days.push_back(row(back(i)));
    EXPECT_EQ(LabEngine::recentCounts(mg, days, log, today), (LabEngine::RecentCounts{3, 5}));
    EXPECT_EQ(LabEngine::recentCounts(mg, {}, log, today), (LabEngine::RecentCounts{3, 0}));

    // A threshold: days with the value, days without one undecided.
    std::vector<AdvisorDay> steps;
    for (qint64 i = 5; i >= 0; --i) {
        AdvisorDay d = row(back(i));
        if (i < 5) d.steps = i < 2 ? 12000 : 3000;
        steps.push_back(d);
    }
    const LabChange active = LabChange::measure(LabMetric::steps, true, 10000);
    EXPECT_EQ(LabEngine::recentCounts(active, steps, log, today), (LabEngine::RecentCounts{2, 3}));
    EXPECT_EQ(LabEngine::recentCounts(active, {}, log, today), (LabEngine::RecentCounts{0, 0}));
}
