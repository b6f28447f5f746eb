/*
 * Covers the path from a typed question to the metrics it asks for, along with the tables behind
 * it. A question table drives MetricTable::route in English and Polish. Further tests pin the
 * shape of the keyword table, the conversion between MetricID and its raw name, and the reading of
 * a metric's value from an AdvisorDay.
 */
#include "advisor/MetricTable.h"

#include "AdvisorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vitrel;
using M = MetricID;

namespace {

struct Route {
    const char* question;
    // Compared as a whole, so order and duplicates count. An empty list means that the question
    // names no metric.
    std::vector<MetricID> metrics;
};

} // namespace

TEST(MetricTable, RoutesEnglishAndPolishQuestions) {
    const Route cases[] = {
        {"", {}},
        {"how am I doing?", {}},
        {"steps and sleep", {M::sleep, M::steps}}, // case order, not question order
        {"Deep sleep last week", {M::deep}},
        {"deep sleep, then sleep in general", {M::deep}}, // only the first "sleep" counts
        {"REMs", {M::rem}},
        {"remember me", {}},
        {"VO\u2082max", {M::vo2max}},
        {"vo2 max", {M::vo2max}},
        {"VO2", {M::vo2max}},
        {"heartbeat", {M::heartRate}},
        {"my resting heart rate", {M::restingHeartRate}},
        {"heart rate variability", {M::hrv}},
        {"heart  rate", {M::heartRate}},
        {"bodyfat", {M::bodyFat}},
        {"body fat", {M::bodyFat}},
        {"calories", {M::foodKcal}},
        {"calories burned", {M::activeEnergy}},
        {"kcals", {M::foodKcal}},
        {"sleeping and weights", {M::sleep, M::weight}},
        {"HRVs please", {M::hrv}},
        {"Jak mi idzie sen?", {M::sleep}},
        {"sen g\u0142\u0119boki", {M::deep}},
        {"g\u0142\u0119boki sen", {M::deep}},
        {"T\u0119tno spoczynkowe", {M::restingHeartRate}},
        {"zmienno\u015B\u0107 t\u0119tna", {M::hrv}},
        {"Pu\u0142ap tlenowy", {M::vo2max}},
        {"waga i bia\u0142ko", {M::weight, M::protein}},
        {"tkanka t\u0142uszczowa", {M::bodyFat}},
        {"saturacja", {M::spo2}},
        {"kalorie", {M::foodKcal}},
        {"BMI", {M::bmi}},
        {"sensor data", {}}, // "sen" stands alone, optionally with a plural "s"
        {"sens", {M::sleep}},
    };
    for (const Route& c : cases)
        EXPECT_EQ(MetricTable::route(QString::fromUtf8(c.question)), c.metrics) << c.question;
}

TEST(MetricTable, KeywordTableHasFiveLanguagesPerMeasure) {
    qsizetype english = 0, polish = 0;
    for (MetricID m : allMetricIDs()) {
        const auto& langs = MetricTable::keywords().at(m);
        // Stops the test here on a wrong count, before the lookups by language below.
        ASSERT_EQ(langs.size(), 5u);
        for (const char* empty : {"fr", "de", "es"})
            EXPECT_TRUE(langs.at(QLatin1String(empty)).isEmpty());
        // The totals run over all metrics, so adding or removing a single keyword means changing
        // the numbers at the end.
        english += langs.at(QStringLiteral("en")).size();
        polish += langs.at(QStringLiteral("pl")).size();
    }
    EXPECT_EQ(english, 29);
    EXPECT_EQ(polish, 17);
}

TEST(MetricID, NamesAndValues) {
    EXPECT_EQ(allMetricIDs().size(), 16u);
    // Each raw name must lead back to its own metric, which also rules out two metrics sharing one
    // name.
    for (MetricID m : allMetricIDs())
        EXPECT_EQ(metricID(rawValue(m)), m);
    EXPECT_EQ(metricID(u"restingHeartRate"), M::restingHeartRate);
    EXPECT_EQ(metricID(u"RestingHeartRate"), std::nullopt);
    EXPECT_EQ(metricID(u""), std::nullopt);
    EXPECT_EQ(chipName(M::vo2max), QStringLiteral("VO\u2082max"));
    EXPECT_EQ(chipName(M::spo2), QStringLiteral("SpO\u2082"));
    EXPECT_EQ(chipName(M::restingHeartRate), QStringLiteral("Resting HR"));

    AdvisorDay d;
    d.date = QStringLiteral("2026-03-05");
    d.deepMinutes = 85;
    d.steps = 8423;
    d.vo2 = 45.5;
    EXPECT_EQ(value(M::deep, d), 85.0);
    EXPECT_EQ(value(M::steps, d), 8423.0);
    EXPECT_EQ(value(M::vo2max, d), 45.5);
    EXPECT_EQ(value(M::rem, d), std::nullopt);
    // Food values sit behind two optionals. Here the nutrition record itself is missing; below it
    // exists but has no protein, and both cases must read as no value.
    EXPECT_EQ(value(M::foodKcal, d), std::nullopt);
    d.nutrition = AdvisorNutrition{2100.0, std::nullopt};
    EXPECT_EQ(value(M::foodKcal, d), 2100.0);
    EXPECT_EQ(value(M::protein, d), std::nullopt);
}
