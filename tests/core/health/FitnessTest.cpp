/*
 * Checks how stored settings become a person's age, sex and height, how a VO2max reading is ranked
 * against the reference row for that person, and how dated readings turn into a trend. The tests
 * build on one another: profile, table row, rank, fitness age, then the comparison that joins
 * them. Many expected numbers derive from the same male rows, so a change to the table moves
 * several tests at once. The tests that depend on days set a zone before making dates.
 */
#include "health/Fitness.h"
#include "health/PersonProfile.h"
#include "support/TestSupport.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace vitrel;
using test::qs;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Local time follows the zone in force at the call, so the test's ZoneGuard must exist first.
QDateTime noon(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime);
}

std::vector<double> maleRow(size_t i) {
    const auto& r = Fitness::table().at(QStringLiteral("male")).at(i).row;
    return {r.begin(), r.end()};
}

} // namespace

// 13149 days are 36 times 365 plus nine leap days. The birth date after today expects a whole day,
// -1, although today is given at noon, so dates are subtracted and not instants.
TEST(PersonProfile, SettingsAreReadOneByOne) {
    test::ZoneGuard zone("Europe/Warsaw");
    const QDateTime today = noon(2026, 6, 15);
    struct Case {
        const char* name;
        PhoneLibrary library;
        PersonProfile want;
    } cases[] = {
        {"empty library", {}, {}},
        {"no settings keys", {{qs("@history/daily_v1"), qs("[]")}}, {}},
        {"quoted birth date, any case of sex, height",
         {{qs("@settings/birthDate"), qs("\"1990-06-15\"")},
          {qs("@settings/gender"), qs("\"Female\"\n")},
          {qs("@settings/userHeightCm"), qs("172.5")}},
         {13149.0 / 365.2425, qs("female"), 172.5}},
        {"only the date part of an instant counts",
         {{qs("@settings/birthDate"), qs("1990-06-15T08:00:00Z")}},
         {13149.0 / 365.2425, std::nullopt, std::nullopt}},
        {"unreadable values leave their own field absent",
         {{qs("@settings/birthDate"), qs("15/06/1990")},
          {qs("@settings/gender"), qs("F")},
          {qs("@settings/userHeightCm"), qs("172,5")}},
         {}},
        {"a unit spoils the height; other is no sex",
         {{qs("@settings/gender"), qs("other")}, {qs("@settings/userHeightCm"), qs("172.5 cm")}},
         {}},
        {"tabs are not trimmed", {{qs("@settings/gender"), qs("\tmale")}}, {}},
        {"no range check", {{qs("@settings/userHeightCm"), qs("-0")}}, {std::nullopt, std::nullopt, -0.0}},
        {"a birth date after today gives a negative age",
         {{qs("@settings/birthDate"), qs("\"2026-06-16\"")}},
         {-1.0 / 365.2425, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        const PersonProfile p = PersonProfile::from(c.library, today);
        EXPECT_EQ(p.sex, c.want.sex) << c.name;
        EXPECT_EQ(p.heightCm, c.want.heightCm) << c.name;
        // Must end the test before the dereferences below when one side has no age.
        ASSERT_EQ(p.age.has_value(), c.want.age.has_value()) << c.name;
        if (p.age) {
            EXPECT_NEAR(*p.age, *c.want.age, 1e-12) << c.name;
        }
    }
    // 36.0007 years, not 36: the mean Gregorian year.
    const auto age = PersonProfile::from({{qs("@settings/birthDate"), qs("\"1990-06-15\"")}}, today).age;
    // The tolerance tells the divisors apart: 13149 / 365.25 would be exactly 36, which is 0.0007
    // away.
    EXPECT_NEAR(*age, 36.0007, 5e-5);
}

TEST(Fitness, RowsInterpolateBetweenBandsAndClamp) {
    // Age 40 lies 0.55 of the way from the band midpoint 34.5 to 44.5. For the median that gives
    // 42.4 * 0.45 + 37.8 * 0.55 = 39.87.
    const std::vector<double> forty = Fitness::row(qs("male"), 40);
    const double want[] = {25.55, 28.33, 33.70, 39.87, 46.89, 54.08, 57.49};
    ASSERT_EQ(forty.size(), 7u);
    for (size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(forty[k], want[k], 1e-9) << k;
    // Outside the midpoints the end row is used as it stands, without extrapolation. An age on a
    // midpoint returns its row exactly, and NaN ends at the oldest band.
    EXPECT_EQ(Fitness::row(qs("male"), 20), maleRow(0));
    EXPECT_EQ(Fitness::row(qs("male"), 85), maleRow(5));
    EXPECT_EQ(Fitness::row(qs("male"), 34.5), maleRow(1));
    EXPECT_EQ(Fitness::row(qs("male"), kNaN), maleRow(5));
    EXPECT_TRUE(Fitness::row(qs("Male"), 40).empty());
    EXPECT_TRUE(Fitness::row(qs("other"), 40).empty());
    const auto& female = Fitness::table().at(qs("female"));
    EXPECT_EQ(female.front().row[3], 37.6);
    EXPECT_EQ(female.back().row[6], 24.1);
}

// Rank turns a reading into a percentile and value goes the other way over the same row, whose
// seven columns run from the 5th to the 95th percentile with the median at index 3.
TEST(Fitness, RankValueAndCategories) {
    const std::vector<double> r = maleRow(0); // 29.0 ... 66.3
    // At or beyond an end column the percentile is that column's and the flag, which marks a
    // precise rank, is false: 29.0 and 20.0 both give 5.
    EXPECT_EQ(Fitness::rank(29.0, r), (Fitness::Rank{5, false}));
    EXPECT_EQ(Fitness::rank(20.0, r), (Fitness::Rank{5, false}));
    EXPECT_EQ(Fitness::rank(66.3, r), (Fitness::Rank{95, false}));
    EXPECT_EQ(Fitness::rank(48.0, r), (Fitness::Rank{50, true}));
    EXPECT_EQ(Fitness::rank(kNaN, r), (Fitness::Rank{50, true}));
    EXPECT_EQ(Fitness::value(3, r), r[0]);
    EXPECT_EQ(Fitness::value(99, r), r[6]);
    EXPECT_EQ(Fitness::value(75, r), 55.2);
    EXPECT_EQ(Fitness::value(kNaN, r), r[3]);
    // Lower bounds are inclusive and nothing is rounded: 90 opens Superior, 89.9 is still
    // Excellent. NaN meets no bound and falls through to the lowest label.
    struct Case {
        double p;
        const char* label;
    } cases[] = {{95, "Superior"},    {90, "Superior"},  {89.9, "Excellent"}, {75, "Excellent"},
                 {50, "Good"},        {49.9, "Fair"},    {25, "Fair"},        {10, "Poor"},
                 {9.99, "Very poor"}, {-3, "Very poor"}, {kNaN, "Very poor"}};
    for (const Case& c : cases)
        EXPECT_EQ(Fitness::categoryLabel(c.p), qs(c.label)) << c.p;
}

// Fitness age is the age whose median equals the reading. Medians fall from 48.0 at age 24.5, and
// the flag marks a reading past an end or on the youngest median, so 48.0 and 60.0 both give 24.5.
TEST(Fitness, FitnessAgeFollowsTheMedians) {
    EXPECT_EQ(Fitness::fitnessAge(48.0, qs("male")), (Fitness::FitnessAge{24.5, true}));
    EXPECT_EQ(Fitness::fitnessAge(60.0, qs("male")), (Fitness::FitnessAge{24.5, true}));
    EXPECT_EQ(Fitness::fitnessAge(24.4, qs("male")), (Fitness::FitnessAge{74.5, true}));
    EXPECT_EQ(Fitness::fitnessAge(kNaN, qs("male")), (Fitness::FitnessAge{54.5, false}));
    EXPECT_EQ(Fitness::fitnessAge(40.0, qs("x")), (Fitness::FitnessAge{0, true}));
    const auto f = Fitness::fitnessAge(45.0, qs("male"));
    // 45.0 is 3.0 below the youngest median, on a drop of 5.6 to 42.4 at age 34.5, which places it
    // 5.36 years past 24.5.
    EXPECT_NEAR(f.age, 24.5 + 3.0 / 5.6 * 10, 1e-9);
    EXPECT_FALSE(f.saturated);
}

// Compare takes the row for the person's age and sex, ranks the reading in it, then adds the
// category, the next one to reach and the fitness age. Height is not needed: man40 has none.
TEST(Fitness, CompareWorkedExamples) {
    const PersonProfile man40{40.0, qs("male"), std::nullopt};
    const auto c = Fitness::compare(45.0, man40);
    ASSERT_TRUE(c);
    // The reading is 5.13 above the median, out of 7.02 up to the 75th percentile, so it gains
    // 18.27 of 25 points.
    EXPECT_NEAR(c->percentile, 50 + (45.0 - 39.87) / (46.89 - 39.87) * 25, 1e-9);
    EXPECT_NEAR(c->percentile, 68.27, 5e-3);
    EXPECT_TRUE(c->precise);
    EXPECT_EQ(c->category, qs("Good"));
    ASSERT_TRUE(c->next);
    EXPECT_EQ(c->next->label, qs("Excellent"));
    EXPECT_NEAR(c->next->needed, 46.89, 1e-9);
    EXPECT_NEAR(c->next->gap, 1.89, 1e-9);
    EXPECT_NEAR(c->fitnessAge, 29.857, 1e-3);
    EXPECT_FALSE(c->fitnessAgeSaturated);
    EXPECT_NEAR(c->median, 39.87, 1e-9);
    ASSERT_EQ(c->curve.size(), 7u);
    EXPECT_EQ(c->curve[0].percentile, 5);
    EXPECT_EQ(c->peerPhrase(), qs("Top 32% of men your age"));

    const auto young = Fitness::compare(48.0, {24.5, qs("male"), std::nullopt});
    ASSERT_TRUE(young);
    EXPECT_EQ(young->percentile, 50);
    EXPECT_EQ(young->category, qs("Good"));
    EXPECT_NEAR(young->next->needed, 55.2, 1e-12);
    EXPECT_NEAR(young->next->gap, 7.2, 1e-9);
    EXPECT_EQ(young->fitnessAge, 24.5);
    EXPECT_TRUE(young->fitnessAgeSaturated);
    EXPECT_EQ(young->peerPhrase(), qs("Top 50% of men your age"));

    const auto low = Fitness::compare(15.0, {30, qs("female"), 165.0});
    ASSERT_TRUE(low);
    EXPECT_EQ(low->percentile, 5);
    EXPECT_FALSE(low->precise);
    EXPECT_EQ(low->category, qs("Very poor"));
    EXPECT_EQ(low->next->label, qs("Poor"));
    EXPECT_GT(low->next->gap, 0);
    EXPECT_EQ(low->peerPhrase(), qs("Bottom 5% of women your age"));

    // Nothing lies above Superior, so next is empty and must be tested before use.
    const auto high = Fitness::compare(70.0, man40);
    ASSERT_TRUE(high);
    EXPECT_EQ(high->category, qs("Superior"));
    EXPECT_FALSE(high->next);
    EXPECT_EQ(high->peerPhrase(), qs("Top 5% of men your age"));

    EXPECT_FALSE(Fitness::compare(45.0, {40.0, std::nullopt, std::nullopt}));
    EXPECT_FALSE(Fitness::compare(45.0, {std::nullopt, qs("male"), std::nullopt}));
    EXPECT_FALSE(Fitness::compare(45.0, {40.0, qs("diverse"), std::nullopt}));
    // Equality looks at the reading and the person only.
    EXPECT_EQ(*c, *Fitness::compare(45.0, man40));
    EXPECT_FALSE(*c == *high);
}

TEST(Fitness, PeerPhraseRounding) {
    struct Case {
        double p;
        bool precise;
        const char* sex;
        const char* want;
    } cases[] = {
        {68.27, true, "male", "Top 32% of men your age"},
        {50, true, "male", "Top 50% of men your age"},
        {12.6, true, "female", "Bottom 13% of women your age"},
        {49.5, true, "male", "Top 50% of men your age"},
        {49.4, true, "male", "Bottom 49% of men your age"},
        {0.3, true, "male", "Bottom 1% of men your age"},
        {99.7, true, "female", "Top 1% of women your age"},
        {95, false, "male", "Top 5% of men your age"},
        {5, false, "male", "Bottom 5% of men your age"},
    };
    for (const Case& c : cases) {
        Fitness::Comparison cmp;
        cmp.percentile = c.p;
        cmp.precise = c.precise;
        cmp.sex = qs(c.sex);
        EXPECT_EQ(cmp.peerPhrase(), qs(c.want)) << c.p;
    }
    EXPECT_TRUE(Fitness::citation().endsWith(qs("Mayo Clin Proc. 2015;90(11):1515\u20131523.")));
}

namespace {

std::vector<MetricPoint> points(std::initializer_list<std::pair<const char*, double>> list) {
    std::vector<MetricPoint> out;
    for (const auto& [d, v] : list)
        out.push_back({qs(d), v});
    return out;
}

// The ASSERT leaves this helper, not the calling test, and keeps the dereference from reaching an
// empty optional. An absent value has to match an absent one.
void expectNear(const std::optional<double>& got, const std::optional<double>& want, const char* what) {
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (got) {
        EXPECT_NEAR(*got, *want, 1e-9) << what;
    }
}

} // namespace

// delta7 is 43.0 less the reading of 21 January, the newest that is at least 7 days older than the
// last. delta30 reaches back exactly 30 days to 40.0, and the series is too short for delta90.
TEST(FitnessTrend, RisingSeries) {
    test::ZoneGuard zone("UTC");
    const auto readings =
        points({{"2026-01-01", 40.0}, {"2026-01-11", 41.0}, {"2026-01-21", 42.0}, {"2026-01-31", 43.0}});
    const Fitness::Trend t = Fitness::trend(readings, noon(2026, 2, 2));
    expectNear(t.delta7, 1.0, "delta7");
    expectNear(t.delta30, 3.0, "delta30");
    expectNear(t.delta90, std::nullopt, "delta90");
    ASSERT_EQ(t.smoothed.size(), 4u);
    // The first reading has one neighbour within 15 days, so (40 + 41) / 2 = 40.5; the second has
    // one on either side, which gives 41.0.
    const double smoothed[] = {40.5, 41.0, 42.0, 42.5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.smoothed[i].date, readings[i].date);
        EXPECT_NEAR(t.smoothed[i].value, smoothed[i], 1e-12);
    }
    expectNear(t.band, 0.5, "band");
    EXPECT_EQ(t.sentence, qs("Your VO\u2082max is trending up: +3.0 mL/kg/min over 30 days."));
    EXPECT_EQ(t.best, (MetricPoint{qs("2026-01-31"), 43.0}));
    EXPECT_EQ(t.low, (MetricPoint{qs("2026-01-01"), 40.0}));
    expectNear(t.spread, 3.0, "spread");
    EXPECT_FALSE(t.stale);

    // 31 January to 10 March is 38 days. A stale trend drops what describes recent movement, while
    // the best reading and the spread describe the whole record and stay.
    const Fitness::Trend paused = Fitness::trend(readings, noon(2026, 3, 10));
    EXPECT_TRUE(paused.stale);
    EXPECT_EQ(paused.sentence,
              qs("Your latest reading is 38 days old. The trend is paused until a fresh one arrives."));
    EXPECT_FALSE(paused.delta7 || paused.delta30 || paused.delta90 || paused.band);
    EXPECT_TRUE(paused.smoothed.empty());
    EXPECT_EQ(paused.best, t.best);
    EXPECT_EQ(paused.spread, t.spread);
}

// The week's reference is 5 January, eight days back, since 9 January is just four: 43.5 - 44.0 =
// -0.5. The whole series spans 12 days, so every smoothed value is the mean of the four readings,
// 166.5 / 4 = 41.625.
TEST(FitnessTrend, FluctuatingSeries) {
    test::ZoneGuard zone("UTC");
    const auto readings =
        points({{"2026-01-01", 40.0}, {"2026-01-05", 44.0}, {"2026-01-09", 39.0}, {"2026-01-13", 43.5}});
    const Fitness::Trend t = Fitness::trend(readings, noon(2026, 1, 14));
    expectNear(t.delta7, -0.5, "delta7");
    expectNear(t.delta30, std::nullopt, "delta30");
    for (const MetricPoint& p : t.smoothed)
        EXPECT_NEAR(p.value, 41.625, 1e-12);
    expectNear(t.band, 3.2, "band");
    EXPECT_EQ(t.sentence,
              qs("Readings are fluctuating; look at the 30-day trend rather than individual values."));
}

TEST(FitnessTrend, FewOldAndDownwardSeries) {
    test::ZoneGuard zone("UTC");
    const Fitness::Trend empty = Fitness::trend({}, noon(2026, 1, 14));
    EXPECT_EQ(empty.sentence, qs("No VO\u2082max readings yet."));
    EXPECT_FALSE(empty.best || empty.low || empty.spread || empty.stale);

    const Fitness::Trend two =
        Fitness::trend(points({{"2026-01-08", 41}, {"2026-01-10", 41}}), noon(2026, 1, 14));
    EXPECT_EQ(two.sentence, qs("Not enough readings yet to describe a trend."));
    EXPECT_EQ(two.best, (MetricPoint{qs("2026-01-08"), 41})); // the earlier of equal highs
    EXPECT_EQ(two.low, (MetricPoint{qs("2026-01-08"), 41}));

    // One old reading gets the pause and not the message about too few readings, so age is checked
    // before count.
    const Fitness::Trend old = Fitness::trend(points({{"2025-12-14", 41}}), noon(2026, 1, 14));
    EXPECT_EQ(old.sentence,
              qs("Your latest reading is 31 days old. The trend is paused until a fresh one arrives."));

    // 25 days of span measure the 30-day change from the first reading; 23 do not.
    const Fitness::Trend span25 = Fitness::trend(
        points({{"2026-01-01", 45}, {"2026-01-10", 44.5}, {"2026-01-20", 44}, {"2026-01-26", 43.6}}),
        noon(2026, 1, 27));
    expectNear(span25.delta30, -1.4, "delta30 over 25 days");
    EXPECT_EQ(span25.sentence, qs("Your 30-day trend is down 1.4 mL/kg/min from your baseline."));
    const Fitness::Trend span23 = Fitness::trend(
        points({{"2026-01-03", 45}, {"2026-01-10", 44.5}, {"2026-01-26", 44.8}}), noon(2026, 1, 27));
    expectNear(span23.delta30, std::nullopt, "delta30 over 23 days");
    // delta7 speaks: -0.2 is inside the band with little noise.
    EXPECT_EQ(span23.sentence, qs("Your fitness has been stable recently."));
}

TEST(FitnessTrend, DaysAreElapsedTimeAcrossClockChanges) {
    test::ZoneGuard zone("Europe/Warsaw");
    // Noon of 2026-03-24 to noon of 2026-03-31 is seven days less the hour lost
    // on 29 March: not yet 7 days, so the week's reference is the 03-16 reading.
    const Fitness::Trend t = Fitness::trend(
        points({{"2026-03-01", 40}, {"2026-03-16", 41}, {"2026-03-24", 41.5}, {"2026-03-31", 42}}),
        noon(2026, 4, 1));
    // 42 - 41 = 1.0; counting calendar days would pick 24 March and give 0.5. The reading of 1
    // March is also an hour short of 30 days, yet serves as the 30-day reference because the span
    // is long enough.
    expectNear(t.delta7, 1.0, "delta7");
    expectNear(t.delta30, 2.0, "delta30");
    // A reading whose date does not read counts as now.
    const Fitness::Trend odd =
        Fitness::trend(points({{"2025-01-01", 40}, {"someday", 41}}), noon(2026, 4, 1));
    // Were the unreadable date skipped, the reading of January 2025 would be the latest and the
    // trend stale.
    EXPECT_FALSE(odd.stale);
    EXPECT_EQ(odd.sentence, qs("Not enough readings yet to describe a trend."));
}

// Every reading's trend value is the plain mean of the readings within 15 days
// of it, whether the readings come in date order or not, and a long daily
// history gives the same means as a pass over every pair.
TEST(FitnessTrend, SmoothingTakesEveryReadingWithinFifteenDaysInAnyOrder) {
    test::ZoneGuard zone("UTC");
    std::vector<MetricPoint> daily;
    const QDate first(2024, 1, 1);
    for (int i = 0; i < 400; ++i)
        daily.push_back({first.addDays(i).toString(Qt::ISODate), 38 + std::fmod(i * 7.3, 6.1)});
    // One day after the last reading, so the trend is not stale and the smoothed values are kept.
    const QDateTime today(first.addDays(400), QTime(9, 0), QTimeZone::utc());
    // The expected means by plain definition. A reading is always in its own window, so n is at
    // least 1, and one without neighbours keeps its value. UTC makes calendar days equal to
    // elapsed days.
    const auto brute = [](const std::vector<MetricPoint>& ps) {
        std::vector<double> out;
        for (const MetricPoint& a : ps) {
            double sum = 0;
            int n = 0;
            for (const MetricPoint& b : ps)
                if (std::abs(QDate::fromString(a.date, Qt::ISODate).daysTo(QDate::fromString(b.date, Qt::ISODate))) <=
                    15) {
                    sum += b.value;
                    ++n;
                }
            out.push_back(n < 2 ? a.value : sum / n);
        }
        return out;
    };
    for (bool shuffled : {false, true}) {
        std::vector<MetricPoint> ps = daily;
        // Puts two readings far from their place in date order and leaves the last entry alone. A
        // window that stops at the first reading out of range would miss them.
        if (shuffled) std::swap(ps[10], ps[300]);
        const Fitness::Trend t = Fitness::trend(ps, today);
        const std::vector<double> want = brute(ps);
        ASSERT_EQ(t.smoothed.size(), ps.size());
        for (size_t i = 0; i < ps.size(); ++i) {
            EXPECT_EQ(t.smoothed[i].date, ps[i].date);
            // Allows four units in the last place, so a running sum that gathers rounding error
            // over 400 readings can fail here.
            EXPECT_DOUBLE_EQ(t.smoothed[i].value, want[i]) << i << (shuffled ? " shuffled" : "");
        }
    }
}
