// The days of a send read from simdjson's elements must be the days the Qt
// path read (golden outputs made from it): every reading rule of a day
// (numbers as text, rounding, lossy workouts, duplicate members, wrong types)
// on fixtures, generated days and a three-year send.
#include "../../../bench/BenchData.h"
#include "link/SessionCodec.h"
#include "support/Golden.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

QByteArray sendOf(const QByteArray& days) {
    return R"({"type":"days","days":)" + days + "}";
}

// The line decoded today against the Qt-only path, days compared one by one.
void expectSameDays(test::Golden& golden, const QByteArray& line, bool digest = false) {
    const auto ours = SessionCodec::Incoming::decode(line);
    const auto decoded = ours ? std::optional<SessionCodec::Incoming>(*ours) : std::nullopt;
    EXPECT_TRUE(digest ? golden.checkDigest(QStringLiteral("decoded"), decoded)
                       : golden.check(QStringLiteral("decoded"), decoded))
        << line.left(300).toStdString();
}

const char* const kDays[] = {
    // Numbers as text, rounding half away from zero.
    R"({"date":"2026-03-01","steps":"8421","hrv":"41.7","deepMinutes":52.5,"remMinutes":-0.5,"coreMinutes":0.49,)"
    R"("sleepHours":7,"activeEnergy":"7.25","awakeMinutes":"2.5","pushes":"-2.5"})",
    R"({"date":"d","steps":" 8421","hrv":"8,421","heartRate":"72 bpm","weight":"1e20","bmi":"nan","vo2":"inf",)"
    R"("spo2":"","temperature":"0x10","bodyFat":"+5","restingHeartRate":".5"})",
    // Numbers: huge, at and beyond the 64-bit edge, beyond 2^53, whole doubles.
    R"({"date":"d","steps":1e20,"pushes":9223372036854775807,"deepMinutes":-9223372036854775808,"hrv":1e300})",
    R"({"date":"d","steps":9223372036854775808,"pushes":18446744073709551615,"remMinutes":9007199254740993})",
    R"({"date":"d","steps":1.0,"pushes":2.5,"deepMinutes":-2.5,"coreMinutes":1e18,"awakeMinutes":9.2233720368547758e18})",
    R"({"date":"d","steps":"9223372036854775807","pushes":"9007199254740993","hrv":"1e-320","weight":5e-324})",
    // Wrong types.
    R"({"date":"d","steps":true,"pushes":false,"hrv":null,"heartRate":[1],"weight":{"v":1},"bmi":"x"})",
    R"({"date":"d","sleepHours":{},"deepMinutes":[],"remMinutes":null,"bloodPressure":true,"vo2":"48"})",
    // Dates: absent, of another type, twice.
    R"({"steps":1})",
    R"({"date":5,"steps":1})",
    R"({"date":"a","date":"b","steps":1})",
    R"({"date":"a","date":null})",
    R"({"date":null,"date":"b"})",
    R"({"date":"2026-03-01\u00e9 😀 \"q\" \n"})",
    R"({"d\u0061te":"escaped key","st\u0065ps":3})",
    // Duplicate members, the later of another type.
    R"({"date":"d","steps":1,"steps":"x","hrv":"5","hrv":6,"nutrition":{"kcal":1},"nutrition":5})",
    R"({"date":"d","workouts":[{"type":"Run"}],"workouts":"run","bloodPressure":"120/80","bloodPressure":120})",
    // Workouts: lossy, types as numbers, minutes as text and rounded, members twice.
    R"({"date":"d","workouts":[{"type":"Running","minutes":"30"},5,null,{"minutes":20.5},{"type":37},)"
    R"({"type":120.5,"minutes":-0.5},{"type":true,"minutes":true},{"type":"A","type":"B","minutes":1,"minutes":"2"}]})",
    R"({"date":"d","workouts":[]})",
    R"({"date":"d","workouts":{"type":"Run"}})",
    R"({"date":"d","workouts":[{"type":null,"minutes":1e300},{"type":[],"minutes":"1e3"},{"minutes":9223372036854775807}]})",
    // Blood pressure and nutrition.
    R"({"date":"d","bloodPressure":120})",
    R"({"date":"d","bloodPressure":120.5})",
    R"({"date":"d","bloodPressure":1e21})",
    R"({"date":"d","bloodPressure":[120]})",
    R"({"date":"d","nutrition":5})",
    R"({"date":"d","nutrition":{}})",
    R"({"date":"d","nutrition":{"kcal":"2100","protein":true}})",
    R"({"date":"d","nutrition":{"kcal":1,"kcal":"2","protein":3,"protein":null}})",
    R"({"date":"d","nutrition":[{"kcal":1}]})",
    // Elements that are no day.
    R"(5)",
    R"("d")",
    R"(null)",
    R"([{"date":"d"}])",
    // Unknown members, nested deep.
    R"({"date":"d","mood":7,"x":[[[[{"y":1}]]]],"steps":3})",
};

TEST(CorpusDaysDifferential, HostileDaysReadAsTheQtPath) {
    test::Golden golden;
    for (const char* day : kDays) {
        expectSameDays(golden, sendOf("[" + QByteArray(day) + "]"));
        // Beside an ordinary day, so one bad day does not spoil the list.
        expectSameDays(golden, sendOf(R"([{"date":"x","steps":1},)" + QByteArray(day) + "]"));
    }
    QByteArray all = "[";
    for (const char* day : kDays)
        all += QByteArray(day) + ",";
    all += "{\"date\":\"last\"}]";
    expectSameDays(golden, sendOf(all));
}

// Lines the simdjson path hands to Qt still give the Qt path's days.
TEST(CorpusDaysDifferential, LinesLeftToQtReadAsBefore) {
    test::Golden golden;
    for (const char* days : {R"([{"date":"d","hrv":0.0}])", R"([{"date":"d","hrv":-0.0,"steps":0e5}])",
                             R"([{"date":"d","hrv":1e-400}])", R"([{"date":"d","steps":1.}])",
                             R"([{"date":"\ud800","steps":1}])", R"([{"date":"d","steps":123456789012345678901234}])"})
        expectSameDays(golden, sendOf(days));
}

// Days made of values drawn from every kind a member can hold.
TEST(CorpusDaysDifferential, GeneratedDaysReadAsTheQtPath) {
    test::Golden golden;
    const char* const values[] = {
        "1", "-1", "0", "2.5", "-2.5", "0.49", "7.25", "1e18", "1e20", "9223372036854775807", "-9223372036854775808",
        "18446744073709551615", "9007199254740993", "\"12\"", "\"12.5\"", "\"-0.5\"", "\" 1\"", "\"x\"", "\"\"",
        "\"1e400\"", "true", "false", "null", "[]", "[1]", "{}", "{\"kcal\":\"3\",\"protein\":4}",
        "[{\"type\":\"Run\",\"minutes\":\"2.5\"},3,{\"type\":5}]", "\"120/80\"", "\"\\u00e9\""};
    const char* const names[] = {"date",      "sleepHours",       "deepMinutes",  "remMinutes", "coreMinutes",
                                 "awakeMinutes", "hrv",           "restingHeartRate", "heartRate", "steps",
                                 "pushes",    "activeEnergy",     "workouts",     "weight",     "bmi",
                                 "bodyFat",   "bloodPressure",    "spo2",         "temperature", "vo2",
                                 "nutrition", "other"};
    QRandomGenerator random(20261214);
    QByteArray days = "[";
    for (int i = 0; i < 3000; ++i) {
        if (i) days += ',';
        days += "{\"date\":\"" + QByteArray::number(i) + "\"";
        const int members = int(random.bounded(12));
        for (int m = 0; m < members; ++m) {
            days += ",\"" + QByteArray(names[random.bounded(int(std::size(names)))]) + "\":";
            days += values[random.bounded(int(std::size(values)))];
        }
        days += '}';
    }
    days += ']';
    expectSameDays(golden, sendOf(days), true);
}

TEST(CorpusDaysDifferential, SlowAThreeYearSendReadsAsTheQtPath) {
    test::Golden golden;
    QJsonArray days;
    for (const AdvisorDay& d : bench::years(QDate(2026, 12, 12)))
        days.append(d.toJson());
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("corpus")},
                              {QStringLiteral("schema"), 1},
                              {QStringLiteral("profile"), QStringLiteral("42, runner, sleeps late")},
                              {QStringLiteral("days"), days}};
    const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    expectSameDays(golden, line, true);
    const auto ours = SessionCodec::Incoming::decode(line);
    ASSERT_TRUE(ours && ours->days);
    EXPECT_EQ(*ours->days, bench::years(QDate(2026, 12, 12)));
}

} // namespace
