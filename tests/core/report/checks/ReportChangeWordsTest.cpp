// A change is read beside the two values it joins: in a table row, a
// comparison, a tile or a sentence. Whatever the unrounded means were, the
// change never contradicts those two texts: equal texts are never called
// higher or lower, a change written as zero reads as none, and the change
// written is the difference of the values written.

#include "common/Days.h"
#include "core/report/ReportComputeFixture.h"
#include "phone/Corpus.h"
#include "report/checks/ReportLinter.h"
#include "report/compute/ReportCompute.h"
#include "report/compute/ReportComputeBody.h"
#include "report/compute/ReportComputeMore.h"
#include "report/compute/ReportSources.h"
#include "report/records/ReportFacts.h"
#include "report/records/ReportFormat.h"
#include "report/records/ReportRoutine.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

using T = ReportRoutine::Template;

// Month in review over 30 days ending today: `fill` sets each day's values,
// i counting back from today (0 to 29 this month, 30 to 59 the month before).
ReportInput month(const QStringList& data, const std::function<void(int, AdvisorDay&)>& fill) {
    std::vector<AdvisorDay> days;
    for (int i = 59; i >= 0; --i) {
        AdvisorDay d;
        d.date = ago(i);
        fill(i, d);
        days.push_back(d);
    }
    return ReportCompute::monthReview(routineOf(T::monthReview, data, 30, 20), {}, days, kToday);
}

// One value for every day of this month, another for every day of the month before.
ReportInput monthOf(const char* key, double before, double now) {
    return month({QString::fromLatin1(key)}, [&](int i, AdvisorDay& d) {
        const double v = i < 30 ? now : before;
        if (qstrcmp(key, "resting") == 0) d.restingHeartRate = v;
        if (qstrcmp(key, "hrv") == 0) d.hrv = v;
        if (qstrcmp(key, "sleep") == 0) d.sleepHours = v / 60; // given in minutes
    });
}

// Fitness over 28 days: a daily measure at one value a period.
ReportInput fitnessDaily(const char* key, double before, double now) {
    ReportSources s;
    auto& values = qstrcmp(key, "walking") == 0 ? s.walkingSpeed : s.resting;
    for (int i = 0; i < 56; ++i)
        values[ago(i)] = i < 28 ? now : before;
    return ReportCompute::fitness(routineOf(T::fitness, {QString::fromLatin1(key)}, 28, 14), s, kToday);
}

// Fitness activity: one workout a period whose zone 2 minutes, spread over
// the 28 days, make `before` and `now` minutes a week.
ReportInput activity(double before, double now) {
    ReportSources s;
    s.zones[ago(3)] = {0, now * 4, 0, 0, 0};
    s.zones[ago(30)] = {0, before * 4, 0, 0, 0};
    return ReportCompute::fitness(routineOf(T::fitness, {QStringLiteral("minutes")}, 28, 14), s, kToday);
}

// VO₂max: three readings in each half of the 90 days.
ReportInput vo2(double earlier, double later) {
    ReportSources s;
    for (int i = 0; i < 3; ++i) {
        s.vo2[ago(i)] = later;
        s.vo2[ago(60 + i)] = earlier;
    }
    return ReportCompute::fitness(routineOf(T::fitness, {QStringLiteral("vo2")}, 28, 14), s, kToday);
}

// A week of fully logged days against the week before.
ReportInput food(const char* key, double before, double now) {
    ReportSources s;
    const bool energy = qstrcmp(key, "energy") == 0;
    for (int i = 0; i < 14; ++i) {
        const double v = i < 7 ? now : before;
        s.food[ago(i)] = energy ? FoodDay{v, std::nullopt, std::nullopt} : FoodDay{2000, v, std::nullopt};
    }
    return ReportCompute::nutrition(routineOf(T::nutritionWeek, {QString::fromLatin1(key)}, 7, 4), s, kToday);
}

ReportInput recovery(double before, double now) {
    ReportSources s;
    for (int i = 0; i < 14; ++i)
        s.recovery[ago(i)] = i < 7 ? now : before;
    return ReportCompute::trainingRecovery(routineOf(T::trainingRecovery, {QStringLiteral("recovery")}, 7, 4),
                                           s, kToday);
}

struct Row {
    const char* what;
    std::function<ReportInput()> run;
    const char* changeId; // the delta fact; the pair names the two values
    const char* before;   // the values as written
    const char* now;
    const char* change; // the change as written
    const char* words;  // the change label's arrow and words
};

} // namespace

TEST(ReportChangeWords, TheChangeAgreesWithTheTwoValuesBesideIt) {
    const Row rows[] = {
        // Two means that write the same: no change, whatever they were before rounding.
        {"bpm, both 59", [] { return monthOf("resting", 59.4, 58.6); }, "fact_resting_delta", "59 bpm",
         "59 bpm", "\u00B10 bpm", "\u2192 no change"},
        {"bpm, 58 to 59", [] { return monthOf("resting", 58.4, 58.6); }, "fact_resting_delta", "58 bpm",
         "59 bpm", "+1 bpm", "\u2191 1 bpm higher"},
        {"ms, both 42", [] { return monthOf("hrv", 41.5, 42.4); }, "fact_hrv_delta", "42 ms", "42 ms",
         "\u00B10 ms", "\u2192 no change"},
        {"ms, 42 to 41", [] { return monthOf("hrv", 41.5, 41.4); }, "fact_hrv_delta", "42 ms", "41 ms",
         "\u22121 ms", "\u2193 1 ms lower"},
        {"steps, both 8001",
         [] {
             return month({QStringLiteral("steps")}, [](int i, AdvisorDay& d) {
                 d.steps = i < 30 ? 8001 : 8000 + i % 2; // the month before averages 8000.5
             });
         },
         "fact_steps_delta", "8001 steps", "8001 steps", "\u00B10 steps", "\u2192 no change"},
        {"h:mm, both 7 h 30", [] { return monthOf("sleep", 449.6, 450.4); }, "fact_sleep_delta", "7 h 30 min",
         "7 h 30 min", "\u00B10 min", "\u2192 no change"},
        {"h:mm, 7 h 30 to 7 h 32", [] { return monthOf("sleep", 449.6, 451.6); }, "fact_sleep_delta",
         "7 h 30 min", "7 h 32 min", "+2 min", "\u2191 2 min more"},
        // Under half a minute is no change even where the two texts straddle a minute.
        {"h:mm, under half a minute", [] { return monthOf("sleep", 449.4, 449.6); }, "fact_sleep_delta",
         "7 h 29 min", "7 h 30 min", "\u00B10 min", "\u2192 no change"},
        {"km/h, both 4.7", [] { return fitnessDaily("walking", 4.70, 4.74); }, "fact_walking_delta",
         "4.7 km/h", "4.7 km/h", "\u00B10.0 km/h", "\u2192 no change"},
        {"km/h, both 4.7 by 0.08", [] { return fitnessDaily("walking", 4.66, 4.74); }, "fact_walking_delta",
         "4.7 km/h", "4.7 km/h", "\u00B10.0 km/h", "\u2192 no change"},
        {"km/h, 4.7 to 4.8", [] { return fitnessDaily("walking", 4.74, 4.76); }, "fact_walking_delta",
         "4.7 km/h", "4.8 km/h", "+0.1 km/h", "\u2191 0.1 km/h higher"},
        {"bpm, fitness", [] { return fitnessDaily("resting", 57.5, 58.4); }, "fact_resting_delta", "58 bpm",
         "58 bpm", "\u00B10 bpm", "\u2192 no change"},
        {"min a week, 140 to 109", [] { return activity(140.4, 108.6); }, "fact_activity_week_delta",
         "140 min", "109 min", "\u221231 min", "\u2193 31 min less"},
        {"mL/kg/min, 42.0 to 42.1", [] { return vo2(42.04, 42.06); }, "fact_vo2_delta", "42.0", "42.1",
         "+0.1", "\u2191 0.1 higher"},
        {"mL/kg/min, both 42.0", [] { return vo2(41.96, 42.04); }, "fact_vo2_delta", "42.0", "42.0",
         "\u00B10.0", "\u2192 no change"},
        {"kcal, both 2000", [] { return food("energy", 2000.4, 1999.6); }, "fact_kcal_delta", "2000 kcal",
         "2000 kcal", "\u00B10 kcal", "\u2192 no change"},
        {"g, both 100", [] { return food("protein", 99.5, 100.4); }, "fact_protein_delta", "100 g", "100 g",
         "\u00B10 g", "\u2192 no change"},
        {"g, 100 to 101", [] { return food("protein", 100.4, 100.5); }, "fact_protein_delta", "100 g",
         "101 g", "+1 g", "\u2191 1 g higher"},
        {"score, both 60", [] { return recovery(59.6, 60.4); }, "fact_recovery_delta", "60", "60",
         "\u00B10 points", "\u2192 no change"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ReportInput in = row.run();
        const QString id = QString::fromLatin1(row.changeId);
        const ReportPair* pair = nullptr;
        for (const ReportPair& p : in.registry.pairs)
            if (p.delta == id) pair = &p;
        ASSERT_NE(pair, nullptr);
        const ReportFact* before = in.registry.fact(pair->left);
        const ReportFact* now = in.registry.fact(pair->right);
        const ReportFact* change = in.registry.fact(id);
        ASSERT_TRUE(before && now && change);
        EXPECT_EQ(before->display, QString::fromUtf8(row.before));
        EXPECT_EQ(now->display, QString::fromUtf8(row.now));
        EXPECT_EQ(change->display, QString::fromUtf8(row.change));
        const ReportLinter::Delta delta = ReportLinter::delta(*change);
        EXPECT_EQ(delta.text(), QString::fromUtf8(row.words));

        // The same rules, read off the texts alone.
        if (before->display == now->display) {
            EXPECT_EQ(delta.words, QStringLiteral("no change"));
            EXPECT_EQ(delta.tone, ReportLinter::Tone::neutral);
        }
        // The arrow points the way the written sign does.
        const QString arrow = ReportFormat::readsZero(change->display) ? QStringLiteral("\u2192")
                              : change->display.startsWith(u'+')       ? QStringLiteral("\u2191")
                                                                       : QStringLiteral("\u2193");
        EXPECT_EQ(delta.arrow, arrow);
    }
}

// Facts stored before a change's text was worked out from the written values,
// or in units no computation above pairs: a change written as zero is none.
TEST(ReportChangeWords, AChangeWrittenAsZeroIsNone) {
    const struct {
        const char* id;
        const char* display;
        double value;
        const char* unit;
        const char* words;
    } rows[] = {
        {"fact_weight_delta", "\u00B10.0 kg", 0.04, "kg", "\u2192 no change"},
        {"fact_weight_delta", "+0.1 kg", 0.06, "kg", "\u2191 0.1 kg higher"},
        {"fact_weight_delta", "\u22120.1 kg", -0.05, "kg", "\u2193 0.1 kg lower"},
        {"fact_load_ramp_change", "\u00B10 %", 0.4, "%", "\u2192 no change"},
        {"fact_load_ramp_change", "+1 %", 0.5, "%", "\u2191 1 % higher"},
        {"fact_walking_delta", "\u00B10.0 km/h", 0.04, "km/h", "\u2192 no change"},
        {"fact_resting_delta", "\u00B10 bpm", -0.3, "bpm", "\u2192 no change"},
        {"fact_steps_delta", "\u00B10 steps", 0.4, "steps", "\u2192 no change"},
        {"fact_kcal_delta", "\u00B10 kcal", -0.2, "kcal", "\u2192 no change"},
        // A magnitude without digits is no figure: the value decides.
        {"fact_x_gap", "\u2013", 3, "ms", "\u2191 \u2013 higher"},
        // Minutes with hours keep their words: "+1 h 0 min" is no zero.
        {"fact_sleep_delta", "+1 h 0 min", 60, "min", "\u2191 1 h 0 min more"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.display);
        ReportFact f;
        f.id = QString::fromLatin1(row.id);
        f.label = QStringLiteral("Change");
        f.display = QString::fromUtf8(row.display);
        f.value = row.value;
        f.unit = QString::fromUtf8(row.unit);
        EXPECT_EQ(ReportLinter::delta(f).text(), QString::fromUtf8(row.words));
    }
}

// The rounding of each written value is the one its text uses: halves away
// from zero for whole numbers, C's fixed-point text for decimals.
TEST(ReportChangeWords, ShownChangeRoundsLikeTheTexts) {
    const struct {
        double now;
        double before;
        int precision;
        const char* unit;
        double change;
    } rows[] = {
        {58.6, 59.4, 0, "bpm", 0},      {58.5, 58.4, 0, "bpm", 1},  {-0.5, 0.4, 0, "kg", -1},
        {108.6, 140.4, 0, "min", -31},  {4.74, 4.70, 1, "km/h", 0}, {4.76, 4.74, 1, "km/h", 0.1},
        {2.25, 2.35, 1, "kg", -0.2},    {1.75, 1.65, 1, "kg", 0.2}, {0.6, 0.4, 0, "min", 0},
        {449.6, 449.4, 0, "points", 0}, {449.6, 449.4, 0, "ms", 1}, {0.4, -0.4, 0, "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.now) + " " + std::to_string(row.before));
        EXPECT_EQ(ReportFormat::shownChange(row.now, row.before, row.precision, QString::fromUtf8(row.unit)),
                  row.change);
    }
    EXPECT_EQ(ReportFormat::minutesChange(450.4, 449.6), QString::fromUtf8("\u00B10 min"));
    EXPECT_EQ(ReportFormat::minutesChange(108.6, 140.4), QString::fromUtf8("\u221231 min"));
}
