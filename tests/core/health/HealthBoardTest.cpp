/*
 * Tests the board on small hand-written inputs, each aimed at one rule. Short JSON texts become
 * corpus days or a summaries entry, which are either merged day by day or run through the whole
 * board at a fixed time. The checks cover which source wins, how odd values are read, which dates
 * are kept, and the wording of trends and BMI bands. The clock is always passed in, so results do
 * not depend on the day the tests run.
 */
#include "health/HealthBoard.h"
#include "health/HealthRows.h"
#include "support/TestSupport.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

using namespace vitrel;
using test::jv;
using test::qs;

namespace {

// Builds a corpus from a JSON array of days, in the order written. A day that fromJson refuses
// makes value() throw, but text that does not parse at all comes through as an empty corpus,
// because jv then gives an undefined value.
AdvisorCorpus corpusOf(const char* days) {
    AdvisorCorpus corpus;
    for (const QJsonValue& v : jv(days).toArray())
        corpus.days.push_back(AdvisorDay::fromJson(v).value());
    return corpus;
}

// The rows stay as raw text under the summaries key, so parsing them is part of what each test
// exercises.
PhoneLibrary summaries(const char* rows) {
    return {{HealthRows::summariesKey, qs(rows)}};
}

// Keeps the order it is given, so comparing the result checks the sorting as well as the dates.
QStringList datesOf(const std::vector<AdvisorDay>& days) {
    QStringList out;
    for (const AdvisorDay& d : days)
        out << d.date;
    return out;
}

// Gives the values consecutive dates from 1 March. The day is padded to two digits, so 1 becomes
// 2026-03-01 and the keys also sort correctly as text.
std::vector<MetricPoint> boardPoints(std::initializer_list<double> values) {
    std::vector<MetricPoint> out;
    int day = 1;
    for (double v : values)
        out.push_back({QStringLiteral("2026-03-%1").arg(day++, 2, 10, QChar(u'0')), v});
    return out;
}

} // namespace

TEST(HealthBoard, RowsFillTheGapsOfTheCorpusDays) {
    const auto days = HealthBoard::mergedDaily(
        corpusOf(R"([{"date":"2026-03-01","weight":80,"hrv":40},{"date":"2026-03-03","steps":9000}])"),
        summaries(R"([{"date":"2026-03-01","weight":81,"bmi":24.5,"hrv":{"avg":45},"restingHeartRate":true},
                      {"date":"2026-03-02","weight":79,"steps":12000,"nutrition":{"kcal":2000}},
                      {"date":"","weight":70}])"));
    // The result is the union of both sources in date order, and the row with an empty date adds
    // no day.
    ASSERT_EQ(datesOf(days), (QStringList{qs("2026-03-01"), qs("2026-03-02"), qs("2026-03-03")}));
    const AdvisorDay& first = days[0];
    EXPECT_EQ(first.weight, 80); // the corpus wins
    EXPECT_EQ(first.bmi, 24.5);  // the row fills the gap
    EXPECT_EQ(first.hrv, 40);
    // A JSON true counts as the number 1, although a number written as a string is not read, as
    // the next test shows.
    EXPECT_EQ(first.restingHeartRate, 1);
    // A day made from a row alone has only the measures of the table.
    AdvisorDay second;
    // Comparing the whole day shows what was left behind: the row's 12000 steps and its nutrition
    // do not appear in it.
    second.date = qs("2026-03-02");
    second.weight = 79;
    EXPECT_EQ(days[1], second);
    EXPECT_EQ(days[2].steps, 9000);
}

TEST(HealthBoard, MeasuresReadThroughNestedObjects) {
    // Each row holds the measures at, or just beside, the path they are read from. A bare number
    // or an array where an object belongs gives nothing. Minutes are rounded with halves away from
    // zero, so 62.5 becomes 63 and -0.5 becomes -1, and 1e300 is dropped because it does not fit
    // 64 bits.
    struct Case {
        const char* row;
        std::optional<double> hrv;
        std::optional<double> hours;
        std::optional<qint64> deep;
        std::optional<qint64> awake;
    } cases[] = {
        {R"({"hrv":45})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({"hrv":{"avg":45}})", 45, std::nullopt, std::nullopt, std::nullopt},
        {R"({"hrv":{"avg":"45"}})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({"sleep":{"totalHours":7.5,"phases":{"deepMinutes":62.5,"awakeMinutes":-0.5}}})", std::nullopt,
         7.5, 63, -1},
        {R"({"sleep":{"totalHours":7.5,"phases":[60]}})", std::nullopt, 7.5, std::nullopt, std::nullopt},
        {R"({"sleep":7.5,"phases":{"deepMinutes":60}})", std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {R"({"sleep":{"phases":{"deepMinutes":1e300}}})", std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Splices a date into the case's object by cutting its opening brace: {"hrv":45} becomes
        // [{"date":"2026-03-01","hrv":45}]. Each case therefore has to begin with the brace and
        // hold at least one member.
        const QString rows = qs(R"([{"date":"2026-03-01",)") + qs(c.row).mid(1) + u']';
        const auto days = HealthBoard::mergedDaily({}, {{HealthRows::summariesKey, rows}});
        // The day is there even when none of its measures could be read.
        ASSERT_EQ(days.size(), 1u) << c.row;
        EXPECT_EQ(days[0].hrv, c.hrv) << c.row;
        EXPECT_EQ(days[0].sleepHours, c.hours) << c.row;
        EXPECT_EQ(days[0].deepMinutes, c.deep) << c.row;
        EXPECT_EQ(days[0].awakeMinutes, c.awake) << c.row;
    }
}

TEST(HealthBoard, TheLaterOfTwoCorpusDaysOfOneDateIsKept) {
    const auto days = HealthBoard::mergedDaily(
        corpusOf(R"([{"date":"2026-03-01","weight":80},{"date":"2026-03-01","weight":82}])"), {});
    // Later means later in the list, since both entries carry the same date.
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].weight, 82);
}

TEST(HealthBoard, SeriesKeepEveryValueInDateOrder) {
    const HealthBoard board = HealthBoard::make(
        corpusOf(R"([{"date":"2026-03-03","weight":0,"vo2":41},{"date":"2026-03-01","weight":-2}])"),
        summaries(R"([{"date":"2026-03-02","weight":79,"bodyFatPercentage":21,"bmi":24.4}])"),
        QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    // Zero and negative weights are kept as they are, because the series does not judge values.
    // The corpus lists the 3rd before the 1st, so the order comes from the merge.
    EXPECT_EQ(board.weight, (std::vector<MetricPoint>{
                                {qs("2026-03-01"), -2}, {qs("2026-03-02"), 79}, {qs("2026-03-03"), 0}}));
    EXPECT_EQ(board.vo2, (std::vector<MetricPoint>{{qs("2026-03-03"), 41}}));
    EXPECT_EQ(board.bodyFat, (std::vector<MetricPoint>{{qs("2026-03-02"), 21}}));
    EXPECT_EQ(board.bmi, (std::vector<MetricPoint>{{qs("2026-03-02"), 24.4}}));
}

// A record keyed past tomorrow stays in the store but out of the board the
// pages read: the day reader takes years such as 20260 and 999999. Tomorrow
// still counts (the phone may be a zone ahead); a date that does not read
// stays as it did.
TEST(HealthBoard, RecordsKeyedPastTomorrowAreLeftOut) {
    const HealthBoard board =
        HealthBoard::make(corpusOf(R"([{"date":"2026-03-03","weight":80,"vo2":41,"sleepHours":7},
                     {"date":"2026-03-05","weight":81,"sleepHours":7.5},
                     {"date":"2026-03-06","weight":82,"vo2":43,"sleepHours":8},
                     {"date":"20260-3-23","weight":83,"sleepHours":6},
                     {"date":"999999-1-1","weight":84,"vo2":44,"sleepHours":6.5}])"),
                          PhoneLibrary{}, QDateTime(QDate(2026, 3, 4), QTime(23, 30)));
    // With the clock at 4 March, the 5th is the last date let through and the 6th is the first to
    // go.
    EXPECT_EQ(board.weight, (std::vector<MetricPoint>{{qs("2026-03-03"), 80}, {qs("2026-03-05"), 81}}));
    EXPECT_EQ(board.vo2, (std::vector<MetricPoint>{{qs("2026-03-03"), 41}}));
    QStringList nights;
    for (const SleepNight& n : board.nights)
        nights << n.date;
    // Nights are filtered by the same limit but run newest first, the reverse of the series.
    EXPECT_EQ(nights, (QStringList{qs("2026-03-05"), qs("2026-03-03")}));
}

TEST(HealthBoard, NoDataGivesTheEmptyBoard) {
    // With nothing to show, the time passed in must leave no trace, or this equality would fail.
    EXPECT_EQ(HealthBoard::make(AdvisorCorpus::empty(), PhoneLibrary{}, QDateTime(QDate(2026, 3, 4), QTime(9, 0))),
              HealthBoard::empty());
    const HealthBoard empty = HealthBoard::empty();
    EXPECT_TRUE(empty.sessions.empty());
    EXPECT_FALSE(empty.body);
    EXPECT_EQ(empty.profile, PersonProfile{});
    EXPECT_EQ(empty.nutrition, NutritionBoard::empty());
}

TEST(HealthBoard, Trend) {
    const QString kg = qs("kg");
    struct Case {
        // Only the first and last points decide the change: 80, 79, 80.1 is steady because 0.1 is
        // below the limit, whatever lies between. Fewer than two points give no text.
        std::vector<MetricPoint> points;
        // The size of change below which the text says steady. From 80 to 80.2 the difference in
        // doubles comes out a hair above 0.2, so it already reads as up.
        double flat;
        // The change is rounded to one decimal, and a whole result loses its decimal: 2.96 reads
        // 3kg, while 2.34 reads 2.3kg.
        std::optional<QString> want;
    } cases[] = {
        {boardPoints({80}), 0.2, std::nullopt},
        {{}, 0.2, std::nullopt},
        {boardPoints({80, 79, 80.1}), 0.2, qs("Steady across 3 readings")},
        {boardPoints({80, 78.96}), 0.2, qs("Down 1kg across 2 readings")},
        {boardPoints({80, 81.5}), 0.2, qs("Up 1.5kg across 2 readings")},
        {boardPoints({80, 82.96}), 0.2, qs("Up 3kg across 2 readings")},
        {boardPoints({80, 84.04}), 0.2, qs("Up 4kg across 2 readings")},
        {boardPoints({80, 82.34}), 0.2, qs("Up 2.3kg across 2 readings")},
        {boardPoints({80, 80.2}), 0.2, qs("Up 0.2kg across 2 readings")},
        // Taken in the order given, not sorted.
        {{{qs("2026-03-05"), 70}, {qs("2026-03-01"), 72}}, 0.2, qs("Up 2kg across 2 readings")},
        // Beyond 64 bits the one-decimal text stands in for the whole number.
        {boardPoints({0, 1e20}), 0.2, qs("Up 100000000000000000000.0kg across 2 readings")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HealthBoard::trend(c.points, c.flat, kg), c.want)
            << (c.want ? c.want->toStdString() : "none");
}

TEST(HealthBoard, BmiBand) {
    // Each band includes its lower edge: 18.5 is healthy, 25 overweight and 30 obese. There is no
    // lower limit, so even a negative value counts as underweight.
    struct Case {
        double bmi;
        const char* want;
    } cases[] = {{18.49, "Underweight"}, {18.5, "Healthy"}, {24.99, "Healthy"}, {25, "Overweight"},
                 {29.9, "Overweight"},   {30, "Obese"},     {-1, "Underweight"}};
    for (const Case& c : cases)
        EXPECT_EQ(HealthBoard::band(c.bmi), qs(c.want)) << c.bmi;
}
