// The VO2max page's rules: the hero's change cells, the comparison with peers
// for fixture profiles (men and women, ages at the table's edges), the
// milestone, the fitness age, the tiles, the percentile scale and the chart.

#include "app/pages/vo2/Vo2Rules.h"
#include "app/model/Vo2Model.h"
#include "app/pages/vo2/Vo2Chart.h"
#include "common/Numbers.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <limits>

using namespace vitrel;
using namespace vitrel::Vo2Rules;

namespace {

// Feeds small fixed profiles and readings to Fitness, Vo2Model, Vo2Rules and Vo2Chart and compares
// the words, numbers and chart marks that come out. A Comparison from compared() goes into the
// text, milestone and scale checks; a list from readings() goes through Fitness::trend into the
// tiles and the chart. Some tests copy a valid Comparison or Trend and change one field, to reach
// states that are hard to get from real input. When there is no comparison, compared() records a
// failure and returns an empty one, so the caller never dereferences an empty optional.
Fitness::Comparison compared(double vo2, double age, const char* sex) {
    PersonProfile p;
    p.age = age;
    p.sex = QString::fromLatin1(sex);
    const auto c = Fitness::compare(vo2, p);
    EXPECT_TRUE(c.has_value());
    return c.value_or(Fitness::Comparison{});
}

// Keeps the order given and neither sorts nor checks the days; callers list them oldest first.
std::vector<MetricPoint> readings(const std::vector<std::pair<const char*, double>>& list) {
    std::vector<MetricPoint> out;
    for (const auto& [day, value] : list)
        out.push_back({QString::fromLatin1(day), value});
    return out;
}

} // namespace

TEST(Vo2Rules, ChangeCellsShowSignAndToneAndNeverMinusZero) {
    // The tone turns between 0.2, still flat, and 0.3, already up or down, although 0.2 keeps its
    // sign in the text. A delta of -0.04 rounds to zero and must lose its minus. -1.25 is an exact
    // tie in binary and is expected as -1.2, the even digit.
    struct Case {
        std::optional<double> delta;
        const char* text;
        DeltaTone tone;
    };
    const Case cases[] = {
        {0.3, "+0.3", DeltaTone::Up},     {-0.3, "-0.3", DeltaTone::Down},
        {0.2, "+0.2", DeltaTone::Flat},   {-0.2, "-0.2", DeltaTone::Flat},
        {0.0, "0.0", DeltaTone::Flat},    {-0.04, "0.0", DeltaTone::Flat},
        {0.04, "0.0", DeltaTone::Flat},   {2.5, "+2.5", DeltaTone::Up},
        {-1.25, "-1.2", DeltaTone::Down}, {std::nullopt, "\u2014", DeltaTone::Missing},
    };
    for (const Case& c : cases) {
        // The -99 only labels the missing delta in a failure message; it is not passed to the
        // rules.
        EXPECT_EQ(deltaText(c.delta), QString::fromUtf8(c.text)) << c.delta.value_or(-99);
        EXPECT_EQ(deltaTone(c.delta), c.tone) << c.delta.value_or(-99);
    }
    EXPECT_EQ(latestLine({QStringLiteral("2026-03-04"), 41}), QStringLiteral("Latest 4 Mar"));
}

TEST(Vo2Rules, ComparisonAtTheTablesEdgesForMenAndWomen) {
    // A young man exactly at his median: at or above the youngest median, so
    // the fitness age stops at the young end.
    const auto young = compared(48.0, 24.5, "male");
    // The title drops the fraction of the age: 24.5 reads as 24, not 25.
    EXPECT_EQ(benchmarkTitle(young), QStringLiteral("Men aged 24 \u00B7 FRIEND reference"));
    EXPECT_EQ(young.category, QStringLiteral("Good"));
    // A value equal to the median counts as above it, and the gap keeps its plus sign even at
    // zero, unlike deltaText, which writes a plain 0.0.
    EXPECT_EQ(medianGap(young), (MedianGap{QStringLiteral("+0.0"), true,
                                           QStringLiteral("above the median for your age and sex (48.0)")}));
    // At the edge of the table the words are open-ended, "or younger", instead of a difference in
    // years, since the true fitness age could lie anywhere beyond it.
    EXPECT_EQ(fitnessAge(young).figure, QStringLiteral("25"));
    EXPECT_EQ(fitnessAge(young).words, QStringLiteral("or younger"));
    EXPECT_TRUE(fitnessAge(young).note.startsWith(QStringLiteral("Your value is past the edge")));
    EXPECT_EQ(longevityLine(young), QStringLiteral("Your fitness is above average for your age group."));
    ASSERT_TRUE(young.next);
    EXPECT_EQ(young.next->label, QStringLiteral("Excellent"));
    EXPECT_DOUBLE_EQ(Vo2Model::milestoneProgress(young), 0); // at the floor of "Good"

    // An older woman below her median, past the oldest band: the old end.
    const auto old = compared(15.0, 79, "female");
    EXPECT_EQ(benchmarkTitle(old), QStringLiteral("Women aged 79 \u00B7 FRIEND reference"));
    EXPECT_EQ(old.median, 18.3); // held to the oldest row
    // 15.0 - 18.3 = -3.3, and the flag turns false with the sign.
    EXPECT_EQ(medianGap(old), (MedianGap{QStringLiteral("-3.3"), false,
                                         QStringLiteral("below the median for your age and sex (18.3)")}));
    // Both ends of the table share one note, so it is taken from the young man's result.
    EXPECT_EQ(fitnessAge(old),
              (FitnessAgeText{QStringLiteral("75"), QStringLiteral("or older"), fitnessAge(young).note}));
    EXPECT_EQ(longevityLine(old), QStringLiteral("Your fitness is below average for your age group."));

    // Any sex but "male" reads the women's norms and title.
    PersonProfile other;
    other.age = 41.9;
    other.sex = QStringLiteral("female");
    EXPECT_EQ(benchmarkTitle(*Fitness::compare(30, other)),
              QStringLiteral("Women aged 41 \u00B7 FRIEND reference"));
    // Without a sex there are no norms to choose, so the result is empty even though the age is
    // set.
    other.sex.reset();
    EXPECT_EQ(Fitness::compare(30, other), std::nullopt);
}

TEST(Vo2Rules, FitnessAgeBetweenRowsAndItsWords) {
    // Between the medians of 34.5 (42.4) and 44.5 (37.8): about 39.7, so 40.
    const auto man = compared(40.0, 41.9, "male");
    // 34.5 + 10 * (42.4 - 40.0) / (42.4 - 37.8) gives about 39.7, inside the table, so the fitness
    // age is not held to an edge.
    EXPECT_FALSE(man.fitnessAgeSaturated);
    EXPECT_EQ(fitnessAge(man).figure, QStringLiteral("40"));
    // The difference is taken between whole ages: 41.9 is cut to 41, 39.7 is rounded to 40, and 41
    // - 40 leaves 1.
    EXPECT_EQ(fitnessAge(man).words, QStringLiteral("1 years younger than you"));
    EXPECT_TRUE(fitnessAge(man).note.startsWith(QStringLiteral("The age at which your VO\u2082max matches")));

    Fitness::Comparison c = man;
    // A half rounds up, so 37.5 becomes 38 and the difference is 41 - 38 = 3. Subtracting before
    // rounding would give 4.4 and another text.
    c.fitnessAge = 37.5;
    EXPECT_EQ(fitnessAge(c).figure, QStringLiteral("38"));
    EXPECT_EQ(fitnessAge(c).words, QStringLiteral("3 years younger than you"));
    // 41.2 rounds to 41, the same whole age; a difference of zero takes the "younger" wording.
    c.fitnessAge = 41.2;
    EXPECT_EQ(fitnessAge(c).words, QStringLiteral("0 years younger than you"));
    // 42.5 rounds to 43, which is 2 above 41, so the wording turns to "older".
    c.fitnessAge = 42.5;
    EXPECT_EQ(fitnessAge(c).words, QStringLiteral("2 years older than you"));
    // Not a number cannot be rounded to an age, so the figure becomes an en dash.
    c.fitnessAge = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(fitnessAge(c).figure, QStringLiteral("\u2013"));
}

TEST(Vo2Rules, MilestoneProgressFromTheFloorOfTheCategory) {
    const auto good = compared(50.0, 24.5, "male"); // "Good": floor 48.0, next 55.2
    // Progress is the way covered from the category's floor to the next one: (50.0 - 48.0) / (55.2
    // - 48.0), about 0.28.
    EXPECT_NEAR(Vo2Model::milestoneProgress(good), 2.0 / 7.2, 1e-9);
    const auto top = compared(70.0, 24.5, "male");
    EXPECT_EQ(top.category, QStringLiteral("Superior"));
    EXPECT_FALSE(top.next); // no milestone card

    Fitness::Comparison unknown = good;
    unknown.category = QStringLiteral("Legendary"); // not a category: floor at percentile 0 (held to 5: 29.0)
    // With the lower floor the same value has covered 21.0 of 26.2, about 0.80.
    EXPECT_NEAR(Vo2Model::milestoneProgress(unknown), (50.0 - 29.0) / (55.2 - 29.0), 1e-9);
    Fitness::Comparison above = good;
    // The goal of 40 lies under the floor of 48.0, so the span is negative; the progress is given
    // as full instead of being divided by it.
    above.next->needed = 40; // the floor is not below it
    EXPECT_EQ(Vo2Model::milestoneProgress(above), 1);
    Fitness::Comparison below = good;
    // Only the value changes, the category stays "Good": (30 - 48.0) / 7.2 is -2.5, which is held
    // at 0.
    below.vo2 = 30;
    EXPECT_EQ(Vo2Model::milestoneProgress(below), 0);
}

TEST(Vo2Rules, TilesFromTheTrend) {
    const QDateTime now(QDate(2026, 3, 20), QTime(9, 0));
    const auto points = readings({{"2026-03-01", 40.0}, {"2026-03-08", 43.5}, {"2026-03-15", 41.0}});
    // The best is found by value, not by date: 43.5 on 8 March beats the later 41.0. The "since"
    // day is that of the first reading.
    const auto t = tiles(points, Fitness::trend(points, now));
    EXPECT_EQ(t[0], (Tile{QStringLiteral("Personal best"), QStringLiteral("43.5"), QStringLiteral("8 Mar")}));
    EXPECT_EQ(t[1], (Tile{QStringLiteral("Readings"), QStringLiteral("3"), QStringLiteral("since 1 Mar")}));
    EXPECT_EQ(t[2], (Tile{QStringLiteral("Range"), QStringLiteral("\u00B11.8"),
                          QStringLiteral("between readings")}));

    const auto one =
        tiles(readings({{"2026-03-15", 41.0}}), Fitness::trend(readings({{"2026-03-15", 41.0}}), now));
    EXPECT_EQ(one[1].detail, QStringLiteral("since 15 Mar"));
    // With no readings there is no first or best day to name: the details stay empty, the count is
    // 0, and the best and the range show a dash.
    const auto none = tiles({}, Fitness::trend({}, now));
    EXPECT_EQ(none[0], (Tile{QStringLiteral("Personal best"), QStringLiteral("\u2014"), QString()}));
    EXPECT_EQ(none[1], (Tile{QStringLiteral("Readings"), QStringLiteral("0"), QString()}));
    EXPECT_EQ(none[2].value, QStringLiteral("\u2014"));
}

TEST(Vo2Rules, ScaleBandsTicksAndTheValueLabel) {
    const auto c = compared(40.0, 41.9, "male");
    const Scale::Bounds b = Scale::bounds(c);
    ASSERT_EQ(c.curve.size(), 7u);
    // The scale reaches 3 beyond both ends of the percentile curve as long as the value lies
    // within it.
    EXPECT_DOUBLE_EQ(b.lo, c.curve.front().vo2 - 3);
    EXPECT_DOUBLE_EQ(b.hi, c.curve.back().vo2 + 3);

    const auto wide = Scale::bands(c, 800);
    ASSERT_EQ(wide.size(), 6u);
    // The outer bands run to the scale's bounds and not just to the curve's ends, so the extra 3
    // on either side is coloured too.
    EXPECT_EQ(wide[0].start, b.lo);
    EXPECT_EQ(wide[5].end, b.hi);
    EXPECT_NEAR(wide[0].opacity, 0.12, 1e-12);
    EXPECT_NEAR(wide[5].opacity, 0.77, 1e-12);
    for (const auto& band : wide) {
        EXPECT_GE(band.width, 0);
        // A label shows only if it fits, reckoned at 6.2 per character; a width exactly equal is
        // not enough.
        EXPECT_EQ(band.showsLabel, band.label.size() * 6.2 < band.width) << band.label.toStdString();
    }
    EXPECT_TRUE(wide[4].showsLabel); // "Excellent" needs more than 55.8
    // The same categories on a quarter of the width: the bands shrink but the labels do not, so
    // fewer of them fit.
    const auto narrow = Scale::bands(c, 200);
    EXPECT_LT(std::count_if(narrow.begin(), narrow.end(), [](const auto& x) { return x.showsLabel; }),
              std::count_if(wide.begin(), wide.end(), [](const auto& x) { return x.showsLabel; }));

    const auto ticks = Scale::ticks(c, 800);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0].label, QStringLiteral("Median"));
    EXPECT_EQ(ticks[0].valueText, fixed(c.median, 1));
    EXPECT_EQ(ticks[2].label, QStringLiteral("Elite"));

    // The label stays inside the scale; the marker is not held.
    EXPECT_EQ(Scale::valueLabelLeft(compared(10, 41.9, "male"), 200), 0);
    // 120 is the furthest left edge allowed at width 200, which leaves 80 for the label.
    EXPECT_EQ(Scale::valueLabelLeft(compared(90, 41.9, "male"), 200), 120);
    // A label of 80 held at 120 has its centre at 160; the marker goes further, so it still points
    // at the true value.
    EXPECT_GT(Scale::x(90, Scale::bounds(compared(90, 41.9, "male")), 200), 160);
    // A reading below the 5th percentile moves the scale down with it.
    const auto low = compared(10, 41.9, "male");
    // 10 - 3 = 7: the margin is measured from the reading once that is lower than the curve.
    EXPECT_EQ(Scale::bounds(low).lo, 7);
    EXPECT_EQ(Scale::bands(low, 800)[0].start, 7);
}

TEST(Vo2Chart, TwoFreshReadingsDrawDotsAndTheBestRuleOnly) {
    const QDateTime now(QDate(2026, 3, 20), QTime(9, 0));
    const auto points = readings({{"2026-03-10", 40.0}, {"2026-03-18", 42.0}});
    const Fitness::Trend trend = Fitness::trend(points, now);
    EXPECT_EQ(trend.sentence, QStringLiteral("Not enough readings yet to describe a trend."));
    const kit::TippedChart c = Vo2Chart::trend(points, trend, QApplication::palette());
    EXPECT_EQ(std::get<kit::LinearScale>(c.spec.y), (kit::LinearScale{40 - 1.3, 42 + 1.3}));
    // Two dots and the rule, with no band or line, because two readings are not enough for a
    // trend. The marks follow the order of the readings, with the rule last.
    ASSERT_EQ(c.spec.marks.size(), 3u);
    const auto& first = std::get<kit::PointMark>(c.spec.marks[0]);
    const auto& last = std::get<kit::PointMark>(c.spec.marks[1]);
    // Earlier readings are small and faded; the latest stands out by its size of 60, which the
    // next test uses to count the latest dots.
    EXPECT_EQ(first.size, 26);
    EXPECT_EQ(first.opacity, 0.55);
    EXPECT_EQ(last.size, 60);
    const auto& rule = std::get<kit::RuleMark>(c.spec.marks[2]);
    EXPECT_EQ(rule.value, 42);
    EXPECT_EQ(rule.label, QStringLiteral("Best 42.0"));
    EXPECT_EQ(rule.dash, (QList<qreal>{3, 3}));
    ASSERT_EQ(c.tips.size(), 2u);
    // The tip has one line here; the second, with the trend, appears only when there is a smoothed
    // line to read from.
    EXPECT_EQ(c.tips[1].lines, QStringList{QStringLiteral("42.0 ml/kg/min")});
    EXPECT_EQ(c.tips[1].title, QStringLiteral("18 Mar"));
}

TEST(Vo2Chart, AFreshTrendAddsItsBandAndLineAndTipsShowIt) {
    const QDateTime now(QDate(2026, 3, 20), QTime(9, 0));
    auto points =
        readings({{"2026-02-01", 40.0}, {"2026-02-20", 41.0}, {"2026-03-05", 43.0}, {"2026-03-18", 42.0}});
    Fitness::Trend trend = Fitness::trend(points, now);
    ASSERT_FALSE(trend.smoothed.empty());
    // Set by hand so that the numbers below do not hang on how the band is worked out: it is 2 *
    // 0.7 = 1.4 high, and the axis reaches 1.5 past the lowest and highest reading.
    trend.band = 0.7;
    const kit::TippedChart c = Vo2Chart::trend(points, trend, QApplication::palette());
    const auto y = std::get<kit::LinearScale>(c.spec.y);
    EXPECT_DOUBLE_EQ(y.lower, 40 - 1.5);
    EXPECT_DOUBLE_EQ(y.upper, 43 + 1.5);
    // std::get throws if the mark is of another kind, so these two lines also check that the band
    // comes first in the list and the line second.
    const auto& band = std::get<kit::AreaMark>(c.spec.marks[0]);
    const auto& line = std::get<kit::LineMark>(c.spec.marks[1]);
    ASSERT_EQ(band.points.size(), trend.smoothed.size());
    EXPECT_NEAR(band.points[0].yHigh - band.points[0].yLow, 1.4, 1e-9);
    // Band and line must bend alike, or the line would drift from the middle of its band between
    // the points.
    EXPECT_EQ(band.curve, kit::kSharedCurve);
    EXPECT_EQ(line.curve, kit::kSharedCurve);
    EXPECT_EQ(line.lineWidth, 2.4);
    ASSERT_EQ(c.tips.size(), 4u);
    EXPECT_EQ(c.tips[0].lines.size(), 2);
    EXPECT_TRUE(c.tips[0].lines[1].startsWith(QStringLiteral("Trend ")));

    // Two readings on the last reading's day both count as the latest; a
    // reading whose day does not read draws nothing but keeps its place in the range.
    points.insert(points.begin() + 1, {QStringLiteral("2026-03-18"), 39.0});
    points.insert(points.begin(), {QStringLiteral("someday"), 30.0});
    const kit::TippedChart d = Vo2Chart::trend(points, Fitness::trend(points, now), QApplication::palette());
    int latest = 0;
    // Counts by size, as the latest dots can stand anywhere in the list: one of the two was
    // inserted among the earlier readings.
    for (const auto& m : d.spec.marks)
        if (const auto* dot = std::get_if<kit::PointMark>(&m); dot && dot->size == 60) ++latest;
    EXPECT_EQ(latest, 2);
    // Six readings go in, and the one dated "someday" gets no tip.
    EXPECT_EQ(d.tips.size(), 5u);
    // The lowest value, 30, belongs to that undrawn reading, so a lower bound under 30 shows that
    // it still counts towards the range.
    EXPECT_LT(std::get<kit::LinearScale>(d.spec.y).lower, 30);
}
