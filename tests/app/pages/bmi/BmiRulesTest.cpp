// The BMI page's rules: the hero's figures and distance, the signal values,
// and the ranges, windows and captions of the trend and small charts.

#include "app/pages/bmi/BmiRules.h"
#include "app/pages/bmi/BmiCharts.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>
#include <limits>

using namespace vitrel;
using namespace vitrel::BmiRules;

namespace {

// Gives the values consecutive ISO days, so three values run from 2026-03-02 to 2026-03-04 and the
// dates are in order and distinct.
std::vector<MetricPoint> series(const std::vector<double>& values, const QDate& first = QDate(2026, 3, 2)) {
    std::vector<MetricPoint> out;
    for (size_t i = 0; i < values.size(); ++i)
        out.push_back({first.addDays(qint64(i)).toString(Qt::ISODate), values[i]});
    return out;
}

// Sets only the fields that the distance to the healthy band is worked out from; the others keep
// their defaults.
BodyReport report(double weight, std::optional<double> heightM, std::optional<double> bmi) {
    BodyReport r;
    r.weight = weight;
    r.heightM = heightM;
    r.bmi = bmi;
    return r;
}

} // namespace

TEST(BmiRules, ChangeSinceTheStartFallsInAccentAndRisesInRed) {
    EXPECT_EQ(change(27.3, 28.1), (Change{QStringLiteral("\u25BC 0.8"), true}));
    // The flag is true for a fall and false for a rise. From 26.0 to 27.3 is a rise of 1.3.
    EXPECT_EQ(change(27.3, 26.0), (Change{QStringLiteral("\u25B2 1.3"), false}));
    EXPECT_EQ(change(27.3, 27.33), std::nullopt); // within 0.05: no figure
    EXPECT_EQ(change(27.3, std::nullopt), std::nullopt);
    EXPECT_EQ(change(std::nullopt, 27.3), std::nullopt);
    // Comparisons with NaN are false, so a simple "too small" test would let it through; it has to
    // give no figure, like a missing value.
    EXPECT_EQ(change(std::numeric_limits<double>::quiet_NaN(), 27.3), std::nullopt);
    // 27.25 is exact in binary and so a true tie between 27.2 and 27.3; the text takes the even
    // digit.
    EXPECT_EQ(bmiText(27.25), QStringLiteral("27.2"));
    EXPECT_EQ(bmiText(std::nullopt), QStringLiteral("\u2014"));
}

TEST(BmiRules, DistanceToTheHealthyBand) {
    struct Case {
        BodyReport report;
        std::optional<QString> text;
    };
    // Points are measured to the band's edge, but kilograms to a BMI just inside it. At 1.80 m,
    // 27.3 is 2.3 over 25, while the weight is 88.5 - 24.9 × 3.24 = 7.8 kg. Below the band the aim
    // is 18.6: 18.6 × 3.0625 - 55 = 2.0 kg. Without a height the kilograms are left out.
    const Case cases[] = {
        {report(88.5, 1.80, 27.3), QStringLiteral("\u00B7 2.3 points over healthy \u00B7 7.8 kg")},
        {report(55.0, 1.75, 17.9), QStringLiteral("\u00B7 0.6 points under healthy \u00B7 2.0 kg")},
        {report(81.0, 1.80, 25.0), QStringLiteral("\u00B7 0.0 points over healthy \u00B7 0.3 kg")},
        {report(81.0, std::nullopt, 25.0), QStringLiteral("\u00B7 0.0 points over healthy")},
        {report(60.0, 1.80, 18.5), std::nullopt},
        {report(60.0, 1.80, std::nullopt), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distance(c.report.toHealthy()), c.text) << c.report.bmi.value_or(-1);
    // Each band includes its lower edge and excludes its upper one, which is why exactly 25.0 is
    // "0.0 points over" above while 18.5 gives no distance.
    EXPECT_EQ(BodyReport::band(25.0, BodyReport::bmiBands()).label, QStringLiteral("Overweight"));
    EXPECT_EQ(BodyReport::band(18.5, BodyReport::bmiBands()).label, QStringLiteral("Healthy"));
}

TEST(BmiRules, InputsAndSignalValues) {
    EXPECT_EQ(weightText(88.5), QStringLiteral("88.5 kg"));
    EXPECT_EQ(heightText(1.805), QStringLiteral("181 cm"));
    EXPECT_EQ(heightText(std::nullopt), std::nullopt);
    BodyReport::Signal s;
    s.value = 24.3;
    s.decimals = 1;
    s.unit = QStringLiteral("%");
    EXPECT_EQ(signalValue(s), QStringLiteral("24.3%"));
    // The unit "ratio" is not printed. A percent sign follows the number directly, and other units
    // come after a space.
    s.value = 0.4812;
    s.decimals = 2;
    s.unit = QStringLiteral("ratio");
    EXPECT_EQ(signalValue(s), QStringLiteral("0.48"));
    s.value = 21.44;
    s.decimals = 1;
    s.unit = QStringLiteral("kg/m\u00B2");
    EXPECT_EQ(signalValue(s), QStringLiteral("21.4 kg/m\u00B2"));
    s.decimals = 999; // held to a sane count
    EXPECT_EQ(signalValue(s), QStringLiteral("21.440000 kg/m\u00B2"));
}

TEST(BmiRules, TrendWindowCountsReadingsAndTheRangeKeepsTheHealthyBand) {
    // The values all differ, from 22.00 to 22.59, so a window starting at the wrong reading cannot
    // compare equal.
    std::vector<double> sixty(60);
    for (size_t i = 0; i < sixty.size(); ++i)
        sixty[i] = 22 + double(i) / 100;
    const auto all = series(sixty);
    const auto recent = trendPoints(all, true);
    ASSERT_EQ(recent.size(), 56u);
    // 60 - 56 = 4 readings are dropped from the front. A series of exactly 56, tried below, loses
    // none.
    EXPECT_EQ(recent.front(), all[4]);
    EXPECT_EQ(trendPoints(all, false), all);
    const auto fiftySix = series(std::vector<double>(56, 22));
    EXPECT_EQ(trendPoints(fiftySix, true), fiftySix);

    // The range covers the readings and the band from 18.5 to 25, plus 0.5 at each end. Here both
    // limits come from the band: 18.5 - 0.5 = 18.0 and 25 + 0.5 = 25.5. In the next case both come
    // from the readings.
    EXPECT_EQ(trendRange(series({20.1, 23.4, 21})), (Range{18.0, 25.5}));
    EXPECT_EQ(trendRange(series({17.2, 31.0})), (Range{16.7, 31.5}));
    EXPECT_EQ(trendRange({}), std::nullopt); // no reading: no range at all
}

TEST(BmiRules, SmallCardsRangeHeaderAndCaption) {
    // The margin is a quarter of the spread, and at least 0.5. A spread of 2 gives 0.5, a spread
    // of 8 gives 2, and a flat series still gets a range one unit high, so the scale never has
    // zero height.
    EXPECT_EQ(smallRange(series({70, 72})), (Range{69.5, 72.5}));
    EXPECT_EQ(smallRange(series({70, 78})), (Range{68, 80}));
    EXPECT_EQ(smallRange(series({70, 70, 70})), (Range{69.5, 70.5}));
    EXPECT_EQ(smallHeader(series({70, 72.46}), QStringLiteral(" kg")), QStringLiteral("72.5 kg"));
    // 71.97 rounds to 72.0, and the zero after the point is dropped.
    EXPECT_EQ(smallHeader(series({70, 71.97}), QStringLiteral(" kg")), QStringLiteral("72 kg"));

    std::vector<double> fat(9, 23.5);
    fat.front() = 24.1;
    fat.back() = 23.0;
    // The caption compares the first and last readings only: 24.1 to 23.0 is down 1.1, whatever
    // lies between.
    EXPECT_EQ(smallCaption(series(fat), QStringLiteral("%")), QStringLiteral("Down 1.1% across 9 readings"));
    // A net change of 0.1 still counts as steady.
    EXPECT_EQ(smallCaption(series({80.0, 80.05, 79.9, 80.0, 80.1}), QStringLiteral(" kg")),
              QStringLiteral("Steady across 5 readings"));
    std::vector<double> up(12, 80.5);
    up.front() = 80;
    up.back() = 81.2;
    // Spaces and tabs around the unit are trimmed, so the number and unit stand together.
    EXPECT_EQ(smallCaption(series(up), QStringLiteral(" \t kg\t")),
              QStringLiteral("Up 1.2kg across 12 readings"));
    // One reading has nothing to be compared with, so there is no caption.
    EXPECT_EQ(smallCaption(series({70}), QStringLiteral(" kg")), QString());
}

TEST(BmiCharts, TrendDrawsBandLineAndLatestDotWithOneTipPerDatedReading) {
    auto points = series({23.0, 22.8, 22.6});
    // Placed between dated readings, so the line has to skip it and join its neighbours instead of
    // stopping there.
    points.insert(points.begin() + 1, MetricPoint{QStringLiteral("not a day"), 40});
    const kit::TippedChart c = BmiCharts::trend(points, QApplication::palette());
    // The undated reading still counts for the range.
    EXPECT_EQ(std::get<kit::LinearScale>(c.spec.y), (kit::LinearScale{18.0, 40.5}));
    // Marks are drawn in this order, which puts the band behind the line and the dot on top.
    ASSERT_EQ(c.spec.marks.size(), 3u);
    const auto& band = std::get<kit::RectangleMark>(c.spec.marks[0]);
    EXPECT_EQ(band.yStart, 18.5);
    EXPECT_EQ(band.yEnd, 25);
    EXPECT_EQ(band.opacity, 0.07);
    EXPECT_EQ(std::get<kit::LineMark>(c.spec.marks[1]).points.size(), 3u);
    EXPECT_EQ(std::get<kit::LineMark>(c.spec.marks[1]).curve, kit::kSharedCurve);
    EXPECT_EQ(std::get<kit::PointMark>(c.spec.marks[2]).size, 50);
    ASSERT_EQ(c.tips.size(), 3u);
    EXPECT_EQ(c.tips[0].id, QStringLiteral("2026-03-02"));
    EXPECT_EQ(c.tips[0].title, QStringLiteral("2 Mar"));
    EXPECT_EQ(c.tips[0].lines, QStringList{QStringLiteral("BMI 23.0")});

    // A last reading whose day does not read has no dot.
    points.push_back({QStringLiteral("last week"), 22});
    // The dot stands for the latest reading only. When that one cannot be placed, the dot is left
    // out rather than moved to an earlier day, and the band and line remain.
    const auto noDot = BmiCharts::trend(points, QApplication::palette());
    EXPECT_EQ(noDot.spec.marks.size(), 2u);
    // With no readings there is no range, so even the band is not drawn.
    EXPECT_TRUE(BmiCharts::trend({}, QApplication::palette()).spec.marks.empty());
}

TEST(BmiCharts, SmallChartIsAPlainLineWithUnitTips) {
    const kit::TippedChart c =
        BmiCharts::small(series({70, 72.46}), QStringLiteral(" kg"), QApplication::palette());
    const auto y = std::get<kit::LinearScale>(c.spec.y);
    // The spread of 2.46 gives a margin of 0.615, so the scale runs from 69.385 to 73.075. The
    // tolerance allows for floating-point rounding.
    EXPECT_NEAR(y.lower, 70 - 2.46 / 4, 1e-9);
    EXPECT_NEAR(y.upper, 72.46 + 2.46 / 4, 1e-9);
    ASSERT_EQ(c.spec.marks.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<kit::LineMark>(c.spec.marks[0]));
    ASSERT_EQ(c.tips.size(), 2u);
    EXPECT_EQ(c.tips[1].lines, QStringList{QStringLiteral("72.5 kg")});
}
