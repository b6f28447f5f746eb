/*
 * Pins down how lab metrics are looked up, read and formatted, how a change turns into a key or
 * JSON and back, and how a label loses its leading capital. Metric values come from two sources,
 * the day's row and a map of extra values, and the tests fix which source wins for which metric. A
 * measure change packs its metric, direction and limit into its key, and `threshold()` unpacks
 * them again. The tests share just the separator constant, so they can run in any order.
 */
#include "lab/LabMetric.h"
#include "lab/LabChange.h"
#include "lab/LabText.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace vitrel;

namespace {

// The narrow no-break space that separates thousands. It looks like a plain space in an editor, so
// the expected texts below join it in by name, where a wrong separator would be hard to spot.
const QString nnbsp = QStringLiteral("\u202F");

} // namespace

// Checks the table by position, so a metric inserted or moved shifts the ranges below. Indexes 0
// to 6 have a lag of one day, 7 to 18 can define a day, and 19 to 21 do neither.
TEST(LabMetric, TableInCaseOrder) {
    const auto& all = allLabMetrics();
    // Stops the test on a wrong count, because the index ranges in the loop mean nothing for a
    // table of another length.
    ASSERT_EQ(all.size(), 22u);
    for (size_t i = 0; i < all.size(); ++i) {
        const LabMetric m = all[i];
        // Goes from metric to raw text and back, which also fails if two metrics share one raw
        // text.
        EXPECT_EQ(labMetric(rawValue(m)), m);
        EXPECT_EQ(lagDays(m), i <= 6 ? 1 : 0) << i;
        EXPECT_EQ(canDefineADay(m), i >= 7 && i <= 18) << i;
    }
    EXPECT_EQ(rawValue(LabMetric::restingHeartRate), QStringLiteral("restingHeartRate"));
    EXPECT_EQ(label(LabMetric::rem), QStringLiteral("REM sleep"));
    EXPECT_EQ(group(LabMetric::recovery), QStringLiteral("Heart"));
    EXPECT_EQ(group(LabMetric::stress), QStringLiteral("Feel"));
    EXPECT_EQ(stepSize(LabMetric::steps), 1000);
    EXPECT_EQ(stepSize(LabMetric::activeEnergy), 50);
    EXPECT_EQ(stepSize(LabMetric::distance), 1);
    EXPECT_EQ(stepSize(LabMetric::trainingLoad), 10);
    EXPECT_EQ(stepSize(LabMetric::mood), 5);
    // The lookup is case-sensitive: the raw text is "steps", so the capitalised form finds no
    // metric.
    EXPECT_FALSE(labMetric(QStringLiteral("Steps")));
    EXPECT_FALSE(labMetric(QStringLiteral("")));
}

// Covers the three ways a value is found: from the row alone, from the extra values with a
// fallback of 0, and from the extra values alone.
TEST(LabMetric, ValueReadsRowOrExtrasByGroup) {
    AdvisorDay day;
    day.date = QStringLiteral("2026-03-05");
    day.steps = 8000;
    day.deepMinutes = 61;
    // The "steps" entry is a decoy. Its 1.0 would show up in place of the row's 8000 if row
    // metrics looked at the extra values.
    const LabExtras extras{{QStringLiteral("steps"), 1.0},
                           {QStringLiteral("workoutCount"), 2.0},
                           {QStringLiteral("recovery"), 71.0}};
    const LabExtras none;

    // Row metrics ignore extra values, even under their own name.
    EXPECT_EQ(value(LabMetric::steps, &day, &extras), 8000.0);
    EXPECT_EQ(value(LabMetric::deep, &day, nullptr), 61.0);
    // A field missing from the row gives no value rather than 0, so an unmeasured day cannot pass
    // for a measured zero.
    EXPECT_EQ(value(LabMetric::hrv, &day, &extras), std::nullopt);
    EXPECT_EQ(value(LabMetric::steps, nullptr, &extras), std::nullopt);

    // Training metrics: 0 with a row, nothing without one, the extra value when given.
    EXPECT_EQ(value(LabMetric::workoutCount, &day, &none), 0.0);
    // A null map counts as an empty one here: the row alone is enough for the fallback to 0.
    EXPECT_EQ(value(LabMetric::workoutCount, &day, nullptr), 0.0);
    EXPECT_EQ(value(LabMetric::workoutCount, nullptr, nullptr), std::nullopt);
    EXPECT_EQ(value(LabMetric::workoutCount, nullptr, &extras), 2.0);

    // Recovery and check-ins only ever from the extra values.
    EXPECT_EQ(value(LabMetric::recovery, &day, &none), std::nullopt);
    EXPECT_EQ(value(LabMetric::recovery, nullptr, &extras), 71.0);
    // The map is there but holds no mood, and the row does not supply a 0 as it does for the
    // training metrics.
    EXPECT_EQ(value(LabMetric::mood, &day, &extras), std::nullopt);
}

// `format` writes the value itself, while `formatDifference` writes the size of a change: it drops
// the sign and keeps durations in minutes. Sleep is held in hours, so 7.25 becomes 7.25 × 60 = 435
// min as a difference.
TEST(LabMetric, FormatsValuesAndDifferences) {
    struct Case {
        LabMetric metric;
        double value;
        QString text;
        QString difference;
    };
    // The inputs sit on rounding edges. 59.4 stays at 59 min, but 59.5 rounds to 60 first and then
    // reads as 1 h 00 min, so rounding has to come before the split into hours. Likewise 6.999 h
    // is 419.94 min, which gives 7 h 0 min and not 6 h 60 min. Whole numbers round a half away
    // from zero (66.5 gives 67), while one decimal takes the even digit (5.25 gives 5.2). Minutes
    // are padded to two digits for metrics held in minutes, but not for sleep.
    const Case cases[] = {
        {LabMetric::deep, 59.4, QStringLiteral("59 min"), QStringLiteral("59 min")},
        {LabMetric::deep, 59.5, QStringLiteral("1 h 00 min"), QStringLiteral("60 min")},
        {LabMetric::rem, 75, QStringLiteral("1 h 15 min"), QStringLiteral("75 min")},
        {LabMetric::zone2, 125, QStringLiteral("2 h 05 min"), QStringLiteral("125 min")},
        {LabMetric::awake, -12, QStringLiteral("-12 min"), QStringLiteral("12 min")},
        {LabMetric::sleep, 7.25, QStringLiteral("7 h 15 min"), QStringLiteral("435 min")},
        {LabMetric::sleep, 7.1, QStringLiteral("7 h 6 min"), QStringLiteral("426 min")},
        {LabMetric::sleep, 6.999, QStringLiteral("7 h 0 min"), QStringLiteral("420 min")},
        {LabMetric::sleep, 0.5, QStringLiteral("0 h 30 min"), QStringLiteral("30 min")},
        {LabMetric::sleep, -0.5, QStringLiteral("0 h -30 min"), QStringLiteral("30 min")},
        {LabMetric::hrv, 47.5, QStringLiteral("48 ms"), QStringLiteral("48 ms")},
        {LabMetric::restingHeartRate, 52.4, QStringLiteral("52 bpm"), QStringLiteral("52 bpm")},
        {LabMetric::recovery, 66.5, QStringLiteral("67"), QStringLiteral("67")},
        {LabMetric::workoutCount, 2, QStringLiteral("2"), QStringLiteral("2")},
        {LabMetric::steps, 950.4, QStringLiteral("950"), QStringLiteral("950 steps")},
        {LabMetric::steps, 12345, QStringLiteral("12") + nnbsp + QStringLiteral("345"),
         QStringLiteral("12") + nnbsp + QStringLiteral("345 steps")},
        {LabMetric::activeEnergy, 1234.6, QStringLiteral("1") + nnbsp + QStringLiteral("235 kcal"),
         QStringLiteral("1") + nnbsp + QStringLiteral("235 kcal")},
        {LabMetric::distance, 5.25, QStringLiteral("5.2 km"), QStringLiteral("5.2 km")},
        {LabMetric::mood, -3.25, QStringLiteral("-3.2"), QStringLiteral("3.2")},
    };
    for (const Case& c : cases) {
        // The metric and value are added to the message because a failure in any row reports the
        // same source line.
        EXPECT_EQ(format(c.metric, c.value), c.text) << rawValue(c.metric).toStdString() << " " << c.value;
        EXPECT_EQ(formatDifference(c.metric, c.value), c.difference)
            << rawValue(c.metric).toStdString() << " " << c.value;
    }
    // Never a made-up number for a value that cannot be one.
    EXPECT_EQ(format(LabMetric::hrv, std::numeric_limits<double>::quiet_NaN()), QStringLiteral("\u2013 ms"));
}

TEST(LabChange, MeasureKeysAndLabelsRoundTrip) {
    const LabChange steps = LabChange::measure(LabMetric::steps, true, 10000);
    EXPECT_EQ(steps.kind, LabChange::Kind::measure);
    // A whole number keeps its ".0" in the key. Keys are compared as text, so a different spelling
    // of the same limit would be a different change.
    EXPECT_EQ(steps.key, QStringLiteral("steps|ge|10000.0"));
    EXPECT_EQ(steps.label, QStringLiteral("Steps of 10") + nnbsp + QStringLiteral("000 or more"));
    EXPECT_EQ(steps.threshold(), (LabChange::Threshold{LabMetric::steps, true, 10000}));

    const LabChange workout = LabChange::measure(LabMetric::workoutMinutes, false, 30);
    EXPECT_EQ(workout.key, QStringLiteral("workoutMinutes|le|30.0"));
    EXPECT_EQ(workout.label, QStringLiteral("Workout time under 30 min"));
    EXPECT_EQ(LabChange::measure(LabMetric::distance, true, 7.5).key, QStringLiteral("distance|ge|7.5"));

    // Compared exactly, so the key must carry enough digits to restore the same double. 0.1 has no
    // exact binary form, and the very small and very large values test the number format at its
    // extremes.
    for (double v : {0.1, 1e-7, 3e20, -2.5}) {
        const auto t = LabChange::measure(LabMetric::trainingLoad, false, v).threshold();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->value, v);
    }
}

// The threshold comes from the kind and key alone, since the label is left empty here. Empty parts
// are skipped before counting, so "|hrv||ge|50|" still has its three parts, while "steps||10000"
// has two and fails. "gt" is read as the direction that is not "at least". A well-formed key under
// the tag kind gives nothing.
TEST(LabChange, ThresholdParsing) {
    struct Case {
        LabChange::Kind kind;
        const char* key;
        std::optional<LabChange::Threshold> threshold;
    };
    const Case cases[] = {
        {LabChange::Kind::measure, "steps|gt|10000", LabChange::Threshold{LabMetric::steps, false, 10000}},
        {LabChange::Kind::measure, "steps|ge|10000", LabChange::Threshold{LabMetric::steps, true, 10000}},
        {LabChange::Kind::measure, "|hrv||ge|50|", LabChange::Threshold{LabMetric::hrv, true, 50}},
        {LabChange::Kind::measure, "steps||10000", std::nullopt},
        {LabChange::Kind::measure, "paces|ge|5", std::nullopt},
        {LabChange::Kind::measure, "steps|ge|lots", std::nullopt},
        {LabChange::Kind::measure, "steps|ge|1|2", std::nullopt},
        {LabChange::Kind::tag, "steps|ge|10000.0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ((LabChange{c.kind, QString::fromLatin1(c.key), QString()}.threshold()), c.threshold)
            << c.key;
}

TEST(LabChange, JsonFormRequiresAllThreeKeys) {
    const LabChange c{LabChange::Kind::tag, QStringLiteral("caffeine_late"),
                      QStringLiteral("Caffeine after 14:00")};
    // The id puts the kind in front of the key, so a tag and a session with the same key stay
    // apart.
    EXPECT_EQ(c.id(), QStringLiteral("tag:caffeine_late"));
    const auto back = LabChange::fromJson(c.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);

    // One flaw per input: a missing label, a kind in the wrong case, a key that is a number, a key
    // that is null, and an array in place of an object.
    for (const char* bad : {R"({"kind":"tag","key":"x"})", R"({"kind":"Tag","key":"x","label":"X"})",
                            R"({"kind":"tag","key":1,"label":"X"})",
                            R"({"kind":"tag","key":null,"label":"X"})", R"(["tag"])"}) {
        const auto v = QJsonDocument::fromJson(bad);
        // Calling `object()` on an array document returns an empty object, so without this choice
        // the last input would test missing keys instead of the wrong JSON type.
        const QJsonValue value = v.isArray() ? QJsonValue(v.array()) : QJsonValue(v.object());
        EXPECT_FALSE(LabChange::fromJson(value)) << bad;
    }
}

// The first character is lowercased unless the second is a capital, which keeps abbreviations such
// as HRV whole. Characters are not single code units: a letter with its combining accent counts as
// one, and U+1D400 takes two units, with the capital B as the next character.
TEST(LabText, LowercasedFirst) {
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("Deep sleep"), QStringLiteral("deep sleep")},
        {QStringLiteral("Zone 2 time"), QStringLiteral("zone 2 time")},
        {QStringLiteral("A"), QStringLiteral("a")},
        {QStringLiteral("\u00C9"), QStringLiteral("\u00E9")},
        {QStringLiteral("HRV"), QStringLiteral("HRV")},
        {QStringLiteral("REM sleep"), QStringLiteral("REM sleep")},
        {QStringLiteral("iPhone walk"), QStringLiteral("iPhone walk")},
        {QStringLiteral("E\u0301X"), QStringLiteral("E\u0301X")},         // second character is "X"
        {QStringLiteral("E\u0301clair"), QStringLiteral("e\u0301clair")}, // the accent is part of the first
        {QStringLiteral("\U0001D400BC"), QStringLiteral("\U0001D400BC")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(lowercasedFirst(in), out) << in.toStdString();
}
