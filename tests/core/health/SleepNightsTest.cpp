/*
 * Tests how sleep nights are put together from daily measures, the phone's nights entry and the
 * morning recovery entry. Small helpers turn JSON literals into days and a library,
 * SleepNights::make joins them, and the tests look at which dates become nights, which source wins
 * a field, and which recovery a night receives. Segments and recovery records are also read on
 * their own, to pin how malformed members are dropped. Tests that build nights fix the time zone
 * first, so that results do not depend on the machine.
 */
#include "health/SleepNights.h"
#include "support/TestSupport.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using test::jv;
using test::qs;

namespace {

// Each member must be a valid day, since value() is taken without a check; text that is not a JSON
// list gives no days.
std::vector<AdvisorDay> days(const char* json) {
    std::vector<AdvisorDay> out;
    for (const QJsonValue& v : jv(json).toArray())
        out.push_back(AdvisorDay::fromJson(v).value());
    return out;
}

// A null argument leaves its key out of the library, which is a different case from a key whose
// text is unreadable.
PhoneLibrary library(const char* nights, const char* recovery = nullptr) {
    PhoneLibrary lib;
    if (nights) lib[SleepNights::nightsKey] = qs(nights);
    if (recovery) lib[SleepNights::recoveryKey] = qs(recovery);
    return lib;
}

QStringList dates(const std::vector<SleepNight>& nights) {
    QStringList out;
    for (const SleepNight& n : nights)
        out << n.date;
    return out;
}

} // namespace

TEST(SleepNights, WhatMakesANight) {
    test::ZoneGuard zone("Europe/Warsaw");
    EXPECT_TRUE(SleepNights::make({}, PhoneLibrary{}).empty());
    // A night needs hours, a deep, REM or core value, or a segment; awake time and heart measures
    // are not enough. A stage of 0 minutes still counts because it is present. Keys are ordered as
    // text, newest first, so "odd" comes before the dates, while the non-object "bad" entry is
    // dropped.
    struct Case {
        const char* name;
        const char* days;
        const char* nights;
        QStringList want;
    } cases[] = {
        {"a day without sleep measures",
         R"([{"date":"2026-03-01","awakeMinutes":20,"hrv":40,"restingHeartRate":55}])",
         nullptr,
         {}},
        {"awake totals alone", "[]", R"({"nights":{"2026-03-01":{"totals":{"AWAKE":12}}}})", {}},
        {"segments alone",
         "[]",
         R"({"nights":{"2026-03-01":{"segments":[{"stage":"CORE","minutes":30}]}}})",
         {qs("2026-03-01")}},
        {"any one stage", R"([{"date":"2026-03-02","remMinutes":0}])", nullptr, {qs("2026-03-02")}},
        {"newest first, union of keys",
         R"([{"date":"2026-03-01","sleepHours":7},{"date":"2026-03-03","sleepHours":6}])",
         R"({"nights":{"2026-03-02":{"asleepMinutes":400},"2026-03-03":{"score":80},"odd":{"score":1,
            "totals":{"DEEP":50}},"bad":5}})",
         {qs("odd"), qs("2026-03-03"), qs("2026-03-02"), qs("2026-03-01")}},
        {"unreadable derived entry", R"([{"date":"2026-03-01","sleepHours":7}])", "{", {qs("2026-03-01")}},
        {"nights member of the wrong type",
         R"([{"date":"2026-03-01","sleepHours":7}])",
         R"({"nights":[]})",
         {qs("2026-03-01")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dates(SleepNights::make(days(c.days), library(c.nights))), c.want) << c.name;
}

TEST(SleepNights, TheDayWinsFieldByField) {
    test::ZoneGuard zone("Europe/Warsaw");
    // Two days share 2026-03-01, and the first one stands for that date. Its missing hours are
    // filled from the entry, 450 / 60 = 7.5, and not from the second day's 9.
    const auto nights =
        SleepNights::make(days(R"([{"date":"2026-03-01","deepMinutes":60,"hrv":41.5,"restingHeartRate":54},
                 {"date":"2026-03-01","sleepHours":9},
                 {"date":"2026-03-02","sleepHours":6.9,"coreMinutes":200}])"),
                          library(R"({"nights":{
            "2026-03-01":{"totals":{"DEEP":75,"REM":90,"CORE":"210","AWAKE":14.5},"asleepMinutes":450,
              "score":81.5,"efficiency":"93","awakenings":2,"inBedMinutes":480.5,"latencyMinutes":11.4,
              "startIso":"2026-03-01T22:40:00Z","endIso":"2026-03-02T06:40:00.500+01:00",
              "source":"Apple\u00a0Watch","hrv":99},
            "2026-03-02":{"asleepMinutes":450,"totals":{"CORE":1},"score":1e300}}})"));
    ASSERT_EQ(nights.size(), 2u);
    const SleepNight& first = nights[1];
    EXPECT_EQ(first.date, qs("2026-03-01"));
    EXPECT_EQ(first.hours, 7.5); // the first day of that date lacks hours
    // The day's 60 beats the entry's DEEP total of 75; REM has no value in the day, so the entry's
    // 90 is used.
    EXPECT_EQ(first.deep, 60);
    EXPECT_EQ(first.rem, 90);
    EXPECT_FALSE(first.core); // "210" is text
    // Fractions round to the nearest whole number, with halves going up here: 14.5 gives 15, the
    // score 81.5 gives 82, and the latency 11.4 gives 11.
    EXPECT_EQ(first.awake, 15);
    EXPECT_EQ(first.hrv, 41.5);
    EXPECT_EQ(first.resting, 54.0);
    EXPECT_EQ(first.score, 82);
    // "93" is text, and text is not converted to a number.
    EXPECT_FALSE(first.efficiency);
    EXPECT_EQ(first.awakenings, 2);
    // Time in bed stays a fraction, unlike the rounded latency.
    EXPECT_EQ(first.inBedMinutes, 480.5);
    EXPECT_EQ(first.latencyMinutes, 11);
    EXPECT_EQ(first.start, QDateTime(QDate(2026, 3, 1), QTime(22, 40), Qt::UTC));
    // 06:40:00.500 at +01:00 is 05:40:00.500 in UTC; the milliseconds are kept.
    EXPECT_EQ(first.end, QDateTime(QDate(2026, 3, 2), QTime(5, 40, 0, 500), Qt::UTC));
    // The no-break space in the entry's source becomes a plain space.
    EXPECT_EQ(first.source, qs("Apple Watch"));
    const SleepNight& second = nights[0];
    EXPECT_EQ(second.hours, 6.9);
    EXPECT_EQ(second.core, 200);
    EXPECT_FALSE(second.score); // beyond 64 bits: absent
    EXPECT_FALSE(second.hrv);
}

// A night's segments as its record reads them.
std::vector<SleepSegment> segments(const char* json) {
    // The segments are wrapped as the only night, under the key "d". If the reader drops that
    // night, the answer is an empty list.
    const PhoneNights n = PhoneNights::read(qs(R"({"nights":{"d":{"segments":)") + qs(json) + qs("}}}"));
    return n.nights.contains(qs("d")) ? n.nights.at(qs("d")).segments : std::vector<SleepSegment>();
}

TEST(SleepNights, Segments) {
    const auto s = segments(R"([{"stage":"CORE","minutes":30,"t0":0},{"stage":"AWAKE","minutes":0},
        {"stage":"DEEP","minutes":45},{"stage":"","minutes":5},{"minutes":5},{"stage":"REM","minutes":"5"},
        {"stage":"rem","minutes":true,"t0":false}])");
    // The leading number is the place in the original list, so dropped members leave gaps: 0, 2,
    // 6. Zero minutes, an empty or missing stage and minutes given as text are dropped. Booleans
    // read as numbers, true as 1 minute and false as a start of 0, and the stage keeps its letter
    // case.
    const std::vector<SleepSegment> want{
        {0, qs("CORE"), 30, 0.0}, {2, qs("DEEP"), 45, std::nullopt}, {6, qs("rem"), 1, 0.0}};
    EXPECT_EQ(s, want);
    // A single member that is not an object empties the whole list, even beside a good segment,
    // whereas a bad field costs only its own segment.
    EXPECT_TRUE(segments(R"([5])").empty());
    EXPECT_TRUE(segments(R"([{"stage":"CORE","minutes":30},null])").empty());
    EXPECT_TRUE(segments(R"({"stage":"CORE","minutes":30})").empty());
}

std::map<QString, MorningRecovery> recoveryRecords(const QString& text) {
    return SleepNights::recoveryRecordsOf(PhoneRecoveries::read(text));
}

TEST(SleepNights, RecoveryRecords) {
    const auto r = recoveryRecords(qs(R"({
        "2026-03-02":{"score":72.5,"label":"Good","components":{"spo2":97,"hrv":60,"other":1,"sleep":"80","rhr":55}},
        "2026-03-03":{"score":"70"},
        "2026-03-04":{"score":64},
        "2026-03-05":{},
        "2026-03-06":5,
        "2026-03-07":{"score":1e20,"label":"Huge"}})"));
    // Only records with a usable numeric score survive: text, a missing score, a non-object and
    // 1e20, which is beyond 64 bits, are dropped.
    ASSERT_EQ(r.size(), 2u);
    const MorningRecovery& a = r.at(qs("2026-03-02"));
    EXPECT_EQ(a.score, 73);
    EXPECT_EQ(a.label, qs("Good"));
    // The components follow a fixed order and not that of the JSON, where spo2 comes first. The
    // unknown "other" and the text value of "sleep" are left out.
    const std::vector<RecoveryComponent> parts{{qs("hrv"), 60}, {qs("rhr"), 55}, {qs("spo2"), 97}};
    EXPECT_EQ(a.components, parts);
    const MorningRecovery& b = r.at(qs("2026-03-04"));
    EXPECT_EQ(b.label, qs(""));
    EXPECT_TRUE(b.components.empty());
    // Equality ignores the components.
    EXPECT_EQ(a, (MorningRecovery{73, qs("Good"), {}}));
    EXPECT_TRUE(recoveryRecords(QString()).empty());
    EXPECT_TRUE(recoveryRecords(qs("[]")).empty());
    EXPECT_TRUE(recoveryRecords(qs("not json")).empty());
}

TEST(SleepNights, EachNightTakesTheNextMorningsRecovery) {
    test::ZoneGuard zone("Europe/Warsaw");
    // The dates cross a month end, the spring clock change and a year end, where a wrong step of
    // one day would show. 2026-01-31 also has a record of its own with score 1, which must not be
    // taken in place of the next morning's 61.
    const auto nights =
        SleepNights::make(days(R"([{"date":"2026-01-31","sleepHours":7},{"date":"2026-03-28","sleepHours":7},
                 {"date":"2026-12-31","sleepHours":7},{"date":"2027-01-01","sleepHours":7}])"),
                          library(R"({"nights":{"x":{"asleepMinutes":400}}})", R"({
            "2026-02-01":{"score":61},"2026-03-29":{"score":62},"2027-01-01":{"score":63},"x":{"score":64},
            "2026-01-31":{"score":1}})"));
    ASSERT_EQ(nights.size(), 5u);
    EXPECT_EQ(dates(nights),
              (QStringList{qs("x"), qs("2027-01-01"), qs("2026-12-31"), qs("2026-03-28"), qs("2026-01-31")}));
    EXPECT_EQ(nights[0].recovery->score, 64); // a key that is no date takes its own record
    EXPECT_FALSE(nights[1].recovery);         // the latest night has no morning yet
    EXPECT_EQ(nights[2].recovery->score, 63);
    EXPECT_EQ(nights[3].recovery->score, 62); // across the spring clock change
    EXPECT_EQ(nights[4].recovery->score, 61);
    // 2026 is not a leap year, so the day after 28 February is 1 March.
    EXPECT_EQ(SleepNights::nextDay(qs("2026-02-28")), qs("2026-03-01"));
    EXPECT_EQ(SleepNights::nextDay(qs("x")), qs("x"));
}
