/*
 * Pins the shared JSON and date helpers to literal inputs and results. The JSON tests cover
 * parsing, compact writing and the reading of numbers; the date tests cover instants, day keys,
 * calendar arithmetic, local times and short day texts. Where the zone decides the result, a
 * ZoneGuard sets it for the scope, so the machine's own zone does not matter.
 */
#include "common/Dates.h"
#include "common/Json.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>
#include <cmath>

using namespace vitrel;

TEST(Json, ParseRefusesScalarsAndOutOfRangeNumbers) {
    EXPECT_FALSE(json::parse("5"));
    // 1e400 is beyond the largest double, and one such number refuses the whole document.
    EXPECT_FALSE(json::parse("[1e400]"));
    EXPECT_TRUE(json::parse("[]"));
    auto dup = json::parseObject(R"({"a":1,"a":2})");
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->value(QStringLiteral("a")).toInt(), 2);
    auto bad = json::parse("{");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().startsWith(QStringLiteral("not valid JSON (")));
}

TEST(Json, WriteCompactSortsKeysAndRefusesNonFinite) {
    const auto doc = json::parseObject(R"({"b":1,"a":{"d":2.0,"c":"é"}})");
    ASSERT_TRUE(doc);
    // Keys sort at both depths, 2.0 comes out as 2, and é stays raw UTF-8 instead of an escape.
    EXPECT_EQ(*json::writeCompact(*doc), QByteArray(R"({"a":{"c":"é","d":2},"b":1})"));
    QJsonObject withNan{{QStringLiteral("x"), std::nan("")}};
    EXPECT_FALSE(json::writeCompact(withNan));
    EXPECT_EQ(json::escapeSlashes(R"({"l":"a/b"})"), QByteArray(R"({"l":"a\/b"})"));
}

TEST(Json, LooseAndStrictNumbers) {
    EXPECT_EQ(json::looseNumber(QJsonValue(72)), 72.0);
    // The loose reading takes a Bool as 1 or 0, which the strict one refuses; a numeric text gives
    // nothing even here.
    EXPECT_EQ(json::looseNumber(QJsonValue(true)), 1.0);
    EXPECT_EQ(json::looseNumber(QJsonValue(false)), 0.0);
    EXPECT_FALSE(json::looseNumber(QJsonValue(QStringLiteral("72"))));
    EXPECT_FALSE(json::looseNumber(QJsonValue()));
    EXPECT_EQ(json::strictInteger(QJsonValue(2.0)), 2);
    EXPECT_FALSE(json::strictInteger(QJsonValue(2.5)));
    // 1e20 is whole but beyond a signed 64-bit integer, which ends near 9.2e18. The 3000000000
    // below is past 32 bits and must still read.
    EXPECT_FALSE(json::strictInteger(QJsonValue(1e20)));
    EXPECT_FALSE(json::strictInteger(QJsonValue(true)));
    EXPECT_EQ(json::strictInteger(QJsonValue(3000000000.0)), 3000000000LL);
}

TEST(Dates, ParseInstantIsStrict) {
    const auto a = parseInstant(u"2026-03-05T08:30:00+01:00", Fraction::Refused);
    ASSERT_TRUE(a);
    EXPECT_EQ(utcStamp(*a), QStringLiteral("2026-03-05T07:30:00Z"));
    const auto b = parseInstant(u"2026-03-05T07:30:00.250+02:00", Fraction::Allowed);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->toMSecsSinceEpoch() % 1000, 250);
    EXPECT_EQ(b->toUTC().time().hour(), 5);
    EXPECT_FALSE(parseInstant(u"2026-03-05T07:30:00.250+02:00", Fraction::Refused));
    // Each text breaks one rule: no time, a space for the T, no zone, a day February lacks, a
    // small t, hour 24, an offset of a whole day, a point with no digits after it, second 60.
    for (const char16_t* bad :
         {u"2026-03-05", u"2026-03-05 07:30:00Z", u"2026-03-05T07:30:00", u"2026-02-30T10:00:00Z",
          u"2026-03-05t07:30:00Z", u"2026-03-05T24:00:00Z", u"2026-03-05T07:30:00+24:00",
          u"2026-03-05T07:30:00.Z", u"2026-03-05T07:30:60Z"})
        EXPECT_FALSE(parseInstant(QStringView(bad), Fraction::Allowed))
            << QString::fromUtf16(bad).toStdString();
}

// Offsets up to fourteen hours either way read; beyond, no zone has them.
TEST(Dates, ParseInstantOffsetsAtTheEdges) {
    struct Case {
        const char16_t* text;
        // A null want marks a text that must not parse. An offset behind UTC is added: 20:00 at
        // -14:00 is 10:00 the next day.
        const char* want;
    } cases[] = {
        {u"2026-03-05T20:00:00+14:00", "2026-03-05T06:00:00Z"},
        {u"2026-03-05T20:00:00-14:00", "2026-03-06T10:00:00Z"},
        {u"2026-03-05T20:00:00+05:45", "2026-03-05T14:15:00Z"},
        {u"2026-03-05T20:00:00-00:00", "2026-03-05T20:00:00Z"},
        {u"2026-03-05T20:00:00+14:01", nullptr},
        {u"2026-03-05T20:00:00-15:00", nullptr},
    };
    for (const Case& c : cases) {
        const auto t = parseInstant(QStringView(c.text), Fraction::Allowed);
        const QString text = QString::fromUtf16(c.text);
        if (!c.want) {
            EXPECT_FALSE(t) << text.toStdString();
            continue;
        }
        ASSERT_TRUE(t) << text.toStdString();
        EXPECT_EQ(t->timeSpec(), Qt::UTC);
        EXPECT_EQ(utcStamp(*t), QString::fromLatin1(c.want)) << text.toStdString();
    }
}

// 23:30 UTC is already 01:30 the next day in Athens, two hours ahead in March, so one instant has
// two day keys.
TEST(Dates, DayKeysFollowTheLocalZone) {
    const QDateTime t = *parseInstant(u"2026-03-05T23:30:00Z", Fraction::Refused);
    {
        test::ZoneGuard zone("Europe/Athens");
        EXPECT_EQ(dayKey(t), QStringLiteral("2026-03-06"));
    }
    {
        test::ZoneGuard zone("UTC");
        EXPECT_EQ(dayKey(t), QStringLiteral("2026-03-05"));
    }
}

// The year is padded to four characters with the sign counted, so -5 gives -005, and a longer year
// is not cut. The null date gives zeros, not an empty text.
TEST(Dates, DayKeysOfDatesAreZeroPaddedLikePrintf) {
    struct Case {
        QDate date;
        const char* want;
    } cases[] = {{QDate(2026, 3, 5), "2026-03-05"}, {QDate(2026, 12, 31), "2026-12-31"},
                 {QDate(5, 1, 2), "0005-01-02"},    {QDate(12345, 6, 7), "12345-06-07"},
                 {QDate(-5, 3, 4), "-005-03-04"},   {QDate(), "0000-00-00"}};
    for (const Case& c : cases)
        EXPECT_EQ(dayKey(c.date), QString::fromLatin1(c.want)) << c.want;
}

// Overflow carries on: 30 February 2026 is two days past the 28th, so 2 March; month 13 is the
// next January; day 0 is the last day of the month before. Weekdays run from Sunday as 1 to
// Saturday as 7, unlike QDate's own, which start on Monday.
TEST(Dates, ComposeCarriesOverflowAndWeekdays) {
    EXPECT_EQ(composeDay(2026, 2, 30), QDate(2026, 3, 2));
    EXPECT_EQ(composeDay(2026, 13, 5), QDate(2027, 1, 5));
    EXPECT_EQ(composeDay(2026, 3, 0), QDate(2026, 2, 28));
    EXPECT_EQ(calendarWeekday(QDate(2026, 3, 8)), 1);
    EXPECT_EQ(calendarWeekday(QDate(2026, 3, 9)), 2);
    EXPECT_EQ(calendarWeekday(QDate(2026, 3, 14)), 7);
}

TEST(Dates, LocalTimeAcrossClockChanges) {
    test::ZoneGuard zone("Europe/Warsaw");
    // Clocks jump from 2:00 to 3:00 that night, so 2:30 does not exist; the result is the end of
    // the gap, already at the summer offset.
    const QDateTime skipped = localTime(QDate(2026, 3, 29), QTime(2, 30));
    EXPECT_EQ(skipped.time(), QTime(3, 0));
    EXPECT_EQ(skipped.offsetFromUtc(), 7200);
    // 2:30 happens twice that night; the earlier one, still at the summer offset of two hours, is
    // taken.
    const QDateTime repeated = localTime(QDate(2026, 10, 25), QTime(2, 30));
    EXPECT_EQ(repeated.time(), QTime(2, 30));
    EXPECT_EQ(repeated.offsetFromUtc(), 7200);
    const QDateTime plain = localTime(QDate(2026, 6, 1), QTime(12, 0));
    EXPECT_EQ(plain.offsetFromUtc(), 7200);
    QDateTime t(QDate(2026, 3, 5), QTime(7, 30, 45, 900), Qt::LocalTime);
    // Seconds count but the 900 milliseconds do not: 7:30:45 gives 7.5125.
    EXPECT_DOUBLE_EQ(fractionalHour(t), 7 + 30 / 60.0 + 45 / 3600.0);
}

TEST(Dates, ShortDayNamesTheMonthOrKeepsTheText) {
    EXPECT_EQ(shortDay("2026-03-05"), "5 Mar");
    EXPECT_EQ(shortDay("2026-09-30"), "30 Sep");
    EXPECT_EQ(shortDay("2026-13-01"), "2026-13-01");
    EXPECT_EQ(shortDay("yesterday"), "yesterday");
    EXPECT_EQ(shortDay("2026-03"), "2026-03");
    EXPECT_EQ(shortDay("2026-03-05T10:00"), "2026-03-05T10:00");
    // U+0665 is a digit in Unicode but not in ASCII, so the text is no day and comes back
    // unchanged.
    EXPECT_EQ(shortDay("2026-03-\u0665"), "2026-03-\u0665");
    EXPECT_EQ(monthAbbreviation(1), "Jan");
    EXPECT_EQ(monthAbbreviation(12), "Dec");
    EXPECT_EQ(monthAbbreviation(0), "");
    EXPECT_EQ(monthAbbreviation(13), "");
}

TEST(Dates, BritishDayTakesTheLocaleMonthNames) {
    EXPECT_EQ(britishDay(QDate(2026, 3, 5)), "5 Mar");
    // The British locale writes Sept, where shortDay writes Sep.
    EXPECT_EQ(britishDay(QDate(2026, 9, 8)), "8 Sept");
    EXPECT_EQ(britishDay(QDate(2026, 12, 31)), "31 Dec");
    // Every day of a leap year as the locale writes "d MMM"; no day, no text.
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    for (QDate d(2028, 1, 1); d.year() == 2028; d = d.addDays(1))
        ASSERT_EQ(britishDay(d), british.toString(d, QStringLiteral("d MMM")))
            << d.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(britishDay(QDate()), QString());
}
