/*
 * Pins the text lines built from a list of AdvisorDay records: one fact line per metric, a VO2max
 * comparison with peers, and dated point lines that must fit a length budget. The helpers at the
 * top build days with a single field set, which the tests then pass to factLine, peerLine or
 * pointLines. The expected strings are exact, so a change of rounding, separator or date format
 * shows up here. Tests whose fact lines depend on the current day hold a UTC zone guard and pass
 * the time in themselves.
 */
#include "advisor/MetricSlices.h"

#include "support/TestSupport.h"

#include "AdvisorTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

using namespace vitrel;
using namespace vitrel::MetricSlice;
using M = MetricID;

namespace {

// A budget no text can reach, so pointLines neither folds weeks nor drops lines.
constexpr qint64 kUnlimited = std::numeric_limits<qint64>::max();

// The ISO form sorts as text in date order, and it is the form the day records carry.
QString key(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

AdvisorDay sliceDay(const QString& date) {
    AdvisorDay d;
    d.date = date;
    return d;
}

AdvisorDay hrvDay(const char* date, double hrv) {
    AdvisorDay d = sliceDay(QString::fromLatin1(date));
    d.hrv = hrv;
    return d;
}

// Consecutive days from `first`, one value each.
std::vector<AdvisorDay> series(const QDate& first, const std::vector<double>& values,
                               std::optional<double> AdvisorDay::*field) {
    // The member pointer picks which optional field gets the values, so one helper serves hrv,
    // weight, vo2 and the rest. The other fields stay empty, which makes their metrics count as
    // missing.
    std::vector<AdvisorDay> out;
    for (size_t i = 0; i < values.size(); ++i) {
        AdvisorDay d = sliceDay(key(first.addDays(qint64(i))));
        d.*field = values[i];
        out.push_back(d);
    }
    return out;
}

// Noon lies far from midnight, so the instant falls on the intended calendar day.
QDateTime noonUtc(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(12, 0), QTimeZone::utc());
}

// Counts the line breaks between lines but none after the last, the same measure the pointLines
// budgets below rely on.
qint64 length(const QStringList& lines) {
    return lines.join('\n').size(); // ASCII apart from the en dash: one unit each
}

} // namespace

TEST(MetricSlices, NumbersPartsAndShortDays) {
    // VO2max keeps its decimal on whole values, while weight drops it, hence "45.0" beside "72".
    EXPECT_EQ(number(M::vo2max, 45), "45.0");
    EXPECT_EQ(number(M::weight, 72), "72");
    EXPECT_EQ(number(M::weight, 72.35), "72.3"); // the binary value, one decimal
    // The value is not whole, so it keeps one decimal, and rounding -0.04 leaves a zero with its
    // minus sign.
    EXPECT_EQ(number(M::weight, -0.04), "-0.0");
    // A whole number far beyond any 64-bit integer. Only a non-empty text is asked for, since the
    // digits don't matter.
    EXPECT_FALSE(number(M::weight, 1e300).isEmpty());

    AdvisorDay d = sliceDay("2026-03-05");
    // Energy is printed without decimals and a half rounds away from zero: 450.5 becomes 451 and
    // 2100.5 becomes 2101. Rounding halves to even would give 450 and 2100.
    d.activeEnergy = 450.5;
    d.deepMinutes = 85;
    d.steps = 8423;
    d.sleepHours = 7.5;
    d.bodyFat = 18;
    d.vo2 = 45;
    d.nutrition = AdvisorNutrition{2100.5, 120.4};
    EXPECT_EQ(part(M::activeEnergy, d), "Active 451kcal");
    EXPECT_EQ(part(M::deep, d), "Deep 85m");
    EXPECT_EQ(part(M::steps, d), "Steps 8423");
    EXPECT_EQ(part(M::sleep, d), "Sleep 7.5h");
    EXPECT_EQ(part(M::bodyFat, d), "Fat 18%");
    EXPECT_EQ(part(M::vo2max, d), "VO2 45.0");
    EXPECT_EQ(part(M::foodKcal, d), "Food 2101kcal");
    EXPECT_EQ(part(M::protein, d), "Protein 120g");
    // A metric without a value has no part at all, rather than a zero or a dash.
    EXPECT_EQ(part(M::hrv, d), std::nullopt);
}

TEST(MetricSlices, FactLineOfOneReading) {
    test::ZoneGuard zone("UTC");
    // One reading is latest, best and lowest at once. The count is in the singular, the range
    // still names both ends, and no change parts appear because there is no span to measure.
    EXPECT_EQ(
        factLine(M::hrv, {hrvDay("2026-03-05", 52)}, noonUtc(2026, 3, 6)),
        "HRV facts | latest 52 (5 Mar) | best 52 (5 Mar) | lowest 52 (5 Mar) | 1 reading, 5 Mar\u20135 Mar");
    // A day that lacks the metric counts for nothing, so this list gives the same result as the
    // empty one below.
    EXPECT_EQ(factLine(M::hrv, {sliceDay("2026-03-05")}, noonUtc(2026, 3, 6)), std::nullopt);
    EXPECT_EQ(factLine(M::hrv, {}, noonUtc(2026, 3, 6)), std::nullopt);
}

TEST(MetricSlices, FactLineWithChanges) {
    test::ZoneGuard zone("UTC");
    // The values rise by 0.1 a day from 40 on 1 January to 49.9 on 10 April, the hundredth day.
    // Thirty days before the end stands 46.9, giving +3.0, and ninety days before it stands 40.9,
    // giving +9.0.
    std::vector<double> values;
    for (int i = 0; i < 100; ++i)
        values.push_back(40 + i / 10.0);
    std::vector<AdvisorDay> days = series(QDate(2026, 1, 1), values, &AdvisorDay::hrv);
    std::reverse(days.begin(), days.end()); // any order
    EXPECT_EQ(
        factLine(M::hrv, days, noonUtc(2026, 4, 11)),
        "HRV facts | latest 49.9 (10 Apr) | best 49.9 (10 Apr) | lowest 40 (1 Jan) | 30-day change +3.0 | "
        "90-day change +9.0 | 100 readings, 1 Jan\u201310 Apr");
}

TEST(MetricSlices, BestHighestAndTies) {
    test::ZoneGuard zone("UTC");
    const QDateTime today = noonUtc(2026, 3, 10);
    // Both extremes occur twice: 60 on 1 and 3 March, 48 on 2 and 4 March. The earlier date must
    // win each tie.
    std::vector<AdvisorDay> days =
        series(QDate(2026, 3, 1), {60, 48, 60, 48, 55}, &AdvisorDay::restingHeartRate);
    // For resting heart rate lower is better, so best and lowest name the same reading.
    EXPECT_EQ(factLine(M::restingHeartRate, days, today),
              "RESTING HR facts | latest 55 (5 Mar) | best 48 (2 Mar) | lowest 48 (2 Mar) | 5 readings, 1 "
              "Mar\u20135 Mar");
    // The same numbers as plain heart rate have no good direction, so the word is "highest"
    // instead of "best", and it points at the maximum.
    days = series(QDate(2026, 3, 1), {60, 48, 60, 48, 55}, &AdvisorDay::heartRate);
    EXPECT_EQ(factLine(M::heartRate, days, today),
              "HEART RATE facts | latest 55 (5 Mar) | highest 60 (1 Mar) | lowest 48 (2 Mar) | 5 readings, "
              "1 Mar\u20135 Mar");
    days = series(QDate(2026, 3, 1), {97, 98.5}, &AdvisorDay::spo2);
    EXPECT_TRUE(
        factLine(M::spo2, days, today)->startsWith("SPO\u2082 facts | latest 98.5 (2 Mar) | highest 98.5"));
}

TEST(MetricSlices, ChangeNeedsEnoughHistory) {
    test::ZoneGuard zone("UTC");
    // Readings on consecutive days from 1 January, all 50 except the last. The span in days is
    // therefore one less than the count.
    auto points = [](int count, double last) {
        std::vector<Reading> p;
        for (int i = 0; i < count; ++i)
            p.push_back({key(QDate(2026, 1, 1).addDays(i)), i + 1 == count ? last : 50.0});
        return p;
    };
    EXPECT_EQ(change(points(20, 52), 30), std::nullopt); // span 19 < 24
    // The latest reading has no partner 30 days earlier, so the first one stands in: 52 - 50 =
    // 2.0. A span of 24 days is just enough for a 30-day window.
    EXPECT_EQ(change(points(25, 52), 30), 2.0);          // span 24: the first reading
    EXPECT_EQ(change(points(1, 52), 30), std::nullopt);
    // "yesterday" is not a date, so no span can be worked out and there is no change to report.
    EXPECT_EQ(change({{"2026-01-01", 50}, {"yesterday", 52}}, 0), std::nullopt);

    // The reference is the reading closest to 30 days before the latest.
    const std::vector<Reading> p{
        {"2026-01-01", 40}, {"2026-01-20", 45}, {"2026-01-30", 47}, {"2026-02-28", 50}};
    // 30 January lies at offset 29, only one day from the target but after it, so it is passed
    // over. Taking it would give 50 - 47 = 3.0 instead of 50 - 45 = 5.0.
    EXPECT_EQ(change(p, 30), 5.0); // 58 days: target offset 28; 20 Jan (19) is the nearest at or before it

    // A fall of 0.04 rounds to minus zero and keeps its sign.
    const std::vector<AdvisorDay> days = series(QDate(2026, 1, 1), {50.04, 50.02, 50.0}, &AdvisorDay::weight);
    // Leaves out the middle day and moves the last one to 31 January, so exactly 30 days separate
    // 50.04 from 50.0.
    std::vector<AdvisorDay> spread{days[0], days[2]};
    spread[1].date = "2026-01-31";
    const auto line = factLine(M::weight, spread, noonUtc(2026, 2, 1));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->contains(" | 30-day change -0.0 | ")) << line->toStdString();
    // A span of 30 days is too short for the 90-day part, which is left out rather than estimated.
    EXPECT_FALSE(line->contains("90-day change"));
}

TEST(MetricSlices, Vo2maxUsesItsTrend) {
    test::ZoneGuard zone("UTC");
    const std::vector<AdvisorDay> days = series(QDate(2026, 3, 1), {45, 47, 46}, &AdvisorDay::vo2);
    const auto line = factLine(M::vo2max, days, noonUtc(2026, 3, 4));
    ASSERT_TRUE(line);
    // Only the start and the end of the line are compared, so the text between the lowest value
    // and the reading count is free to vary.
    EXPECT_TRUE(
        line->startsWith("VO2MAX facts | latest 46.0 (3 Mar) | best 47.0 (2 Mar) | lowest 45.0 (1 Mar)"))
        << line->toStdString();
    EXPECT_TRUE(line->endsWith(" | 3 readings, 1 Mar\u20133 Mar"));
}

TEST(MetricSlices, PeerLine) {
    PersonProfile profile;
    profile.age = 40;
    profile.sex = QStringLiteral("male");
    // The latest reading decides the rank, not the best or the first: 30 then 75 must land at the
    // top, and the reversed trend of 75 then 12 below at the bottom.
    const auto high = peerLine(series(QDate(2026, 3, 1), {30, 75}, &AdvisorDay::vo2), profile);
    ASSERT_TRUE(high);
    EXPECT_TRUE(high->startsWith("VO2MAX peers | Top ")) << high->toStdString();
    EXPECT_TRUE(high->endsWith(" | fitness age 25 or younger")) << high->toStdString(); // no next milestone

    const auto low = peerLine(series(QDate(2026, 3, 1), {75, 12}, &AdvisorDay::vo2), profile);
    ASSERT_TRUE(low);
    EXPECT_TRUE(low->startsWith("VO2MAX peers | Bottom ")) << low->toStdString();
    EXPECT_TRUE(low->contains(" | fitness age 75 or older | next milestone ")) << low->toStdString();

    // An empty profile gives no peers to compare with, and days without a VO2max value give
    // nothing to compare. Either way there is no line.
    EXPECT_EQ(peerLine(series(QDate(2026, 3, 1), {45}, &AdvisorDay::vo2), PersonProfile{}), std::nullopt);
    EXPECT_EQ(peerLine(series(QDate(2026, 3, 1), {45}, &AdvisorDay::hrv), profile), std::nullopt);
}

TEST(MetricSlices, PointLinesNewestFirst) {
    std::vector<AdvisorDay> days = series(QDate(2026, 3, 1), {7.5, 6}, &AdvisorDay::sleepHours);
    days[1].hrv = 52;
    days.push_back(sliceDay("2026-03-03")); // no value: no line
    // Parts follow the order of the requested metrics, as the swapped request below shows. On 1
    // March hrv is missing, so its part is skipped without leaving a gap.
    EXPECT_EQ(pointLines({M::sleep, M::hrv}, days, kUnlimited),
              (QStringList{"2026-03-02 | Sleep 6h | HRV 52", "2026-03-01 | Sleep 7.5h"}));
    EXPECT_EQ(pointLines({M::hrv, M::sleep}, days, kUnlimited),
              (QStringList{"2026-03-02 | HRV 52 | Sleep 6h", "2026-03-01 | Sleep 7.5h"}));
    EXPECT_TRUE(pointLines({M::steps}, days, kUnlimited).isEmpty());
}

TEST(MetricSlices, PointLinesFoldWeeksThenDropOldestFirst) {
    // 20 nights of 6, 6.5, 7 and 7.5 hours in turn (1 March is 6.5).
    std::vector<double> hours;
    for (int d = 1; d <= 20; ++d)
        hours.push_back(6 + (d % 4) * 0.5);
    // Twenty lines hold two full weeks counted from the oldest day, plus six days, 15 to 20 March,
    // that are too few to fold.
    const std::vector<AdvisorDay> days = series(QDate(2026, 3, 1), hours, &AdvisorDay::sleepHours);

    const QStringList all = pointLines({M::sleep}, days, kUnlimited);
    ASSERT_EQ(all.size(), 20);
    EXPECT_EQ(all.front(), "2026-03-20 | Sleep 6h");
    EXPECT_EQ(all.back(), "2026-03-01 | Sleep 6.5h");

    // Seven nights from 1 March sum to 48 hours, a mean of 6.857 shown as 6.9. The next seven sum
    // to 46.5, a mean of 6.643 shown as 6.6.
    const QString week1 = "week 1 Mar\u20137 Mar | Sleep mean 6.9 low 6 high 7.5";
    const QString week2 = "week 8 Mar\u201314 Mar | Sleep mean 6.6 low 6 high 7.5";

    // The budget is exactly the length of the expected text, so this also proves that a text of
    // just the allowed length is accepted. The thirteen newest days stay as they are and the
    // oldest week becomes one line.
    QStringList oneFold = all.mid(0, 13);
    oneFold << week1;
    EXPECT_EQ(pointLines({M::sleep}, days, length(oneFold)), oneFold);

    QStringList twoFolds = all.mid(0, 6);
    twoFolds << week2 << week1;
    EXPECT_EQ(pointLines({M::sleep}, days, length(twoFolds)), twoFolds);

    QStringList weekDropped = all.mid(0, 6);
    weekDropped << week2;
    // One unit less than both weeks need: with nothing left to fold, the oldest line goes, which
    // is the first week.
    EXPECT_EQ(pointLines({M::sleep}, days, length(twoFolds) - 1), weekDropped);

    // Room for three day lines: both weeks are gone by then, and the days 15 to 17 March follow
    // them.
    EXPECT_EQ(pointLines({M::sleep}, days, length(all.mid(0, 3))), all.mid(0, 3));
    EXPECT_EQ(pointLines({M::sleep}, days, 0), all.mid(0, 1)); // the newest line always stays
}

TEST(MetricSlices, AFoldedWeekCoversItsSevenDaysWithData) {
    // Nine days, 3 March without sleep: the oldest seven lines run from 1 to 8 March.
    std::vector<AdvisorDay> days =
        series(QDate(2026, 3, 1), {7, 7, 7, 7, 7, 7, 7, 7, 8}, &AdvisorDay::sleepHours);
    // The steps keep 3 March from being an empty day, yet it has no sleep line and so must not
    // take one of the seven places in the week.
    days[2].sleepHours.reset();
    days[2].steps = 4000;
    const QStringList expected{"2026-03-09 | Sleep 8h", "week 1 Mar\u20138 Mar | Sleep mean 7 low 7 high 7"};
    EXPECT_EQ(pointLines({M::sleep}, days, length(expected)), expected);
    // The newest line alone has 21 characters and stays although the budget is 10, while the
    // folded week is dropped.
    EXPECT_EQ(pointLines({M::sleep}, days, 10), QStringList{"2026-03-09 | Sleep 8h"});
}
