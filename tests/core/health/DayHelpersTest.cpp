/*
 * Checks how texts and loose JSON values become days, instants, clock times and numbers, and then
 * how day rows from two stored arrays are merged into one sorted list. The first half calls Days
 * and HealthBoard with single values, setting a ZoneGuard where the local time zone matters. The
 * second half builds a small library with library(), runs HealthRows::daily on it and compares
 * whole rows. Input that can't be read gets a quiet answer, such as no value or the same text
 * back.
 */
#include "common/Days.h"
#include "health/HealthBoard.h"
#include "health/HealthRows.h"
#include "support/TestSupport.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

#include <limits>

using namespace vitrel;
using test::jo;
using test::jv;
using test::qs;

namespace {

// Writes the instant in UTC with milliseconds, so inputs with different offsets compare as text
// and a lost fraction shows up.
std::optional<QString> utc(const std::optional<QDateTime>& t) {
    if (!t) return std::nullopt;
    return t->toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// Undefined is what Qt returns for a key that isn't in an object, which is a different case from a
// JSON null.
QJsonValue none() {
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

TEST(DayHelpers, InstantsAreStrictInternetDateTimes) {
    struct Case {
        // An instant needs a "T", a zone and a real date. 30 February is refused here, while
        // Days::date carries it over into March.
        QJsonValue value;
        std::optional<QString> want;
    } cases[] = {
        {QJsonValue(qs("2026-03-05T07:30:00Z")), qs("2026-03-05T07:30:00.000")},
        {QJsonValue(qs("2026-03-05T07:30:00.250Z")), qs("2026-03-05T07:30:00.250")},
        {QJsonValue(qs("2026-03-05T08:30:00+01:00")), qs("2026-03-05T07:30:00.000")},
        {QJsonValue(qs("2026-03-05T07:30:00.250+02:00")), qs("2026-03-05T05:30:00.250")},
        {QJsonValue(qs("2026-03-05")), std::nullopt},
        {QJsonValue(qs("2026-03-05 07:30:00Z")), std::nullopt},
        {QJsonValue(qs("2026-03-05T07:30:00")), std::nullopt},
        {QJsonValue(qs("2026-02-30T10:00:00Z")), std::nullopt},
        {QJsonValue(1772695800.0), std::nullopt}, // seconds since 1970 are no instant
        {QJsonValue(QJsonValue::Null), std::nullopt},
        {none(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utc(Days::instant(c.value)), c.want) << c.value.toString().toStdString();
}

TEST(DayHelpers, DayKeysFollowTheLocalZone) {
    // The instant is fixed before a zone is set, so a different key can only come from dayKey.
    // Each guard has its own block and ends before the next one starts.
    const QDateTime t = *Days::instant(qs("2026-03-05T23:30:00Z"));
    {
        test::ZoneGuard zone("Europe/Warsaw"); // one hour ahead in March
        EXPECT_EQ(Days::dayKey(t), qs("2026-03-06"));
    }
    {
        test::ZoneGuard zone("UTC");
        EXPECT_EQ(Days::dayKey(t), qs("2026-03-05"));
    }
    EXPECT_EQ(Days::dayKey(QDateTime()), qs("0000-00-00"));
}

TEST(DayHelpers, DateReadsThreeNumbersAsNoonOfThatDay) {
    struct Case {
        const char* text;
        // February 2026 has 28 days, so day 30 becomes 2 March. Month 13 becomes January 2027, and
        // day 0 the last day of the month before.
        std::optional<QDate> want;
    } cases[] = {
        {"2026-03-05", QDate(2026, 3, 5)},
        {"2026-3-5", QDate(2026, 3, 5)},
        {"2026-03-05T23:59:00Z", QDate(2026, 3, 5)}, // the date part, whatever the zone
        {"2026-03-05-01", QDate(2026, 3, 5)},        // only ten characters count
        {"2026-02-30", QDate(2026, 3, 2)},           // carried over by the calendar
        {"2026-13-05", QDate(2027, 1, 5)},
        {"2026-03-00", QDate(2026, 2, 28)},
        {"2026--3-05", QDate(2026, 3, 5)}, // empty pieces dropped
        {"20260305", std::nullopt},
        {"2026-03", std::nullopt},
        {"2026-03-0x", std::nullopt},
        {"", std::nullopt},
        {"2026-03-05.5", QDate(2026, 3, 5)}, // ".5" is past the tenth character
        {"2026-03-5.5", std::nullopt},
        {"2026-03-٠٥", std::nullopt}, // digits of other scripts do not read
        {"0000-01-01", std::nullopt},
        {"999999999-1-1", std::nullopt},
    };
    // These zones lie on both sides of UTC. Noon in Kiritimati, 14 hours ahead, is still the day
    // before in UTC, so a date taken from the UTC side would fail there.
    for (const char* zone : {"Europe/Warsaw", "UTC", "Pacific/Kiritimati", "America/Los_Angeles"}) {
        test::ZoneGuard guard(zone);
        for (const Case& c : cases) {
            const auto d = Days::date(qs(c.text));
            EXPECT_EQ(Days::day(qs(c.text)), c.want) << zone << " " << c.text; // the same day, without the clock
            // An ASSERT, because the lines below read *d and *c.want and rely on both being set or
            // both being empty.
            ASSERT_EQ(d.has_value(), c.want.has_value()) << zone << " " << c.text;
            if (!d) continue;
            EXPECT_EQ(d->date(), *c.want) << zone << " " << c.text;
            EXPECT_EQ(d->time(), QTime(12, 0)) << zone << " " << c.text;
            EXPECT_EQ(d->timeSpec(), Qt::LocalTime);
        }
    }
}

TEST(DayHelpers, ShiftMovesWholeDaysAcrossClockChanges) {
    // In 2026 Warsaw has a 23-hour day on 29 March and a 25-hour day on 25 October; the cases step
    // into, out of and over them.
    test::ZoneGuard zone("Europe/Warsaw");
    struct Case {
        const char* key;
        // A shift of 0 still rewrites a readable key, so "2026-3-5" comes back padded, while keys
        // that don't read as a date come back untouched.
        qint64 by;
        const char* want;
    } cases[] = {
        {"2026-03-01", -1, "2026-02-28"},
        {"2028-02-28", 1, "2028-02-29"},
        {"2026-03-28", 1, "2026-03-29"},
        {"2026-03-29", 1, "2026-03-30"},
        {"2026-10-25", -1, "2026-10-24"},
        {"2026-10-24", 2, "2026-10-26"},
        {"2026-12-31", 1, "2027-01-01"},
        {"2026-3-5", 0, "2026-03-05"},
        {"x", 1, "x"},
        {"", -3, ""},
        {"2026-03", 1, "2026-03"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Days::shift(qs(c.key), c.by), qs(c.want)) << c.key << " by " << c.by;
    // A shift that leaves the calendar gives the key back.
    EXPECT_EQ(Days::shift(qs("2026-03-05"), std::numeric_limits<qint64>::max()), qs("2026-03-05"));
}

TEST(DayHelpers, HourIsLocalAndDropsFractionsOfASecond) {
    test::ZoneGuard zone("Europe/Warsaw");
    // 05:30:45 UTC is 07:30:45 in summer: 7 + 30/60 + 45/3600 = 7.5125. The dropped 0.9 seconds
    // would have added 0.00025.
    EXPECT_DOUBLE_EQ(Days::hour(*Days::instant(qs("2026-07-01T05:30:45.900Z"))), 7.5125);
    EXPECT_DOUBLE_EQ(Days::hour(*Days::instant(qs("2026-01-01T05:30:45Z"))), 6.5125);
}

TEST(DayHelpers, LooseNumbersNeverParseTexts) {
    struct Case {
        QJsonValue value;
        // j is for Days::num and board for HealthBoard::num. They differ on infinity, which the
        // first refuses and the second lets through, so one can't simply replace the other.
        std::optional<double> j, board;
    } cases[] = {
        {jv("72"), 72.0, 72.0},
        {jv("72.5"), 72.5, 72.5},
        {jv("\"72\""), std::nullopt, std::nullopt},
        {jv("true"), 1.0, 1.0},
        {jv("false"), 0.0, 0.0},
        {jv("null"), std::nullopt, std::nullopt},
        {jv("[1]"), std::nullopt, std::nullopt},
        {jv("{\"v\":1}"), std::nullopt, std::nullopt},
        {none(), std::nullopt, std::nullopt},
        {QJsonValue(std::numeric_limits<double>::infinity()), std::nullopt,
         std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Days::num(c.value), c.j);
        EXPECT_EQ(HealthBoard::num(c.value), c.board);
    }
}

TEST(DayHelpers, WholeNumbersRoundHalfAwayAndStayInRange) {
    struct Case {
        QJsonValue value;
        // 1e19 is past the largest qint64, about 9.22e18, so it gives no value instead of
        // overflowing; NaN and infinity are refused too.
        std::optional<qint64> want;
    } cases[] = {
        {jv("62.5"), 63},
        {jv("-0.5"), -1},
        {jv("2.4"), 2},
        {jv("-2.5"), -3},
        {jv("true"), 1},
        {jv("\"3\""), std::nullopt},
        {jv("1e19"), std::nullopt},
        {jv("9.2e18"), qint64(9200000000000000000)},
        {QJsonValue(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {QJsonValue(-std::numeric_limits<double>::infinity()), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HealthBoard::integer(c.value), c.want);
    // The number is read from "value" inside an object and rounded. An object without it gives
    // nothing, and so does a bare number.
    EXPECT_EQ(HealthBoard::hrr(jv("{\"value\":31.6}")), 32);
    EXPECT_EQ(HealthBoard::hrr(jv("{\"reason\":\"no_tail\"}")), std::nullopt);
    EXPECT_EQ(HealthBoard::hrr(jv("31")), std::nullopt);
}

TEST(DayHelpers, ClockAndLocalStamp) {
    test::ZoneGuard zone("Europe/Warsaw");
    struct Case {
        const char* text;
        // Seconds are cut, not rounded, so 01:59:59.999 stays 01:59. A text that is no instant is
        // handled as plain text: clock takes up to five characters after the "T", and localStamp
        // puts a blank in place of the "T" and drops the seconds.
        const char* clock;
        const char* stamp;
    } cases[] = {
        {"2026-03-05T07:30:00Z", "08:30", "2026-03-05 08:30"},
        {"2026-07-05T07:30:00Z", "09:30", "2026-07-05 09:30"}, // summer time
        {"2026-03-05T23:30:00Z", "00:30", "2026-03-06 00:30"},
        {"2026-03-29T00:59:59.999Z", "01:59", "2026-03-29 01:59"},
        {"2026-03-29T01:00:00Z", "03:00", "2026-03-29 03:00"}, // the clock jumps an hour
        {"2026-03-05T07:30:00", "07:30", "2026-03-05 07:30"},  // no zone: as written
        {"2026-03-05T07:3", "07:3", "2026-03-05 07:3"},
        {"2026-03-05", "", "2026-03-05"},
        {"", "", ""},
        {"morning run", "", "morning run"},
        {"xT", "", "x "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HealthBoard::clock(qs(c.text)), qs(c.clock)) << c.text;
        EXPECT_EQ(HealthBoard::localStamp(qs(c.text)), qs(c.stamp)) << c.text;
    }
}

namespace {

// A null pointer leaves the key out of the library, which is not the same as storing an empty
// text.
PhoneLibrary library(const char* history, const char* summaries) {
    PhoneLibrary lib;
    if (history) lib[HealthRows::historyKey] = qs(history);
    if (summaries) lib[HealthRows::summariesKey] = qs(summaries);
    return lib;
}

QStringList dates(const std::vector<DayRow>& rows) {
    QStringList out;
    for (const DayRow& r : rows)
        out << r.date;
    return out;
}

} // namespace

TEST(DayRows, SummariesWinMemberByMember) {
    const auto rows =
        HealthRows::daily(library(R"([{"date":"2026-03-01","steps":10,"sleep":{"totalHours":7}}])",
                                  R"([{"date":"2026-03-01","steps":12,"weight":80}])"));
    ASSERT_EQ(rows.size(), 1u);
    // The steps come from the summaries, and the sleep survives from the history because the
    // summaries have no such member.
    EXPECT_EQ(rows[0], PhoneDayRows::row(jo(R"({"date":"2026-03-01","steps":12,"weight":80,"sleep":{"totalHours":7}})")));
    EXPECT_EQ(rows[0].steps, 12);
    EXPECT_EQ(rows[0].weight.loose, 80);
    EXPECT_EQ(rows[0].sleep.totalHours, 7);
}

TEST(DayRows, MergeRulesAndOrder) {
    struct Case {
        const char* name;
        const char* history;
        // A null element drops the whole array it stands in, so the steps stay 10, while an object
        // without a text date costs only itself. A null member is a value like others and replaces
        // the weight.
        const char* summaries;
        const char* want; // the rows as one JSON array
    } cases[] = {
        {"empty library", nullptr, nullptr, "[]"},
        {"a null in summaries spoils that key only", R"([{"date":"2026-03-01","steps":10}])",
         R"([{"date":"2026-03-01","steps":12},null])", R"([{"date":"2026-03-01","steps":10}])"},
        {"null replaces like any value", R"([{"date":"2026-03-01","weight":80}])",
         R"([{"date":"2026-03-01","weight":null}])", R"([{"date":"2026-03-01","weight":null}])"},
        {"sorted by date text", R"([{"date":"2026-03-10"},{"date":"2026-03-02"},{"date":"2026-02-28"}])",
         nullptr, R"([{"date":"2026-02-28"},{"date":"2026-03-02"},{"date":"2026-03-10"}])"},
        {"later element wins within one array", R"([{"date":"d","steps":1,"bmi":1},{"date":"d","steps":2}])", nullptr,
         R"([{"date":"d","steps":2,"bmi":1}])"},
        {"nested objects replace whole", R"([{"date":"d","sleep":{"totalHours":7,"phases":{"deepMinutes":50}}}])",
         R"([{"date":"d","sleep":{"totalHours":6}}])", R"([{"date":"d","sleep":{"totalHours":6}}])"},
        {"objects without a text date are skipped", R"([{"steps":1},{"date":5},{"date":"d"}])", nullptr,
         R"([{"date":"d"}])"},
        {"empty date stays and sorts first", R"([{"date":"2026-03-01"},{"date":""}])", nullptr,
         R"([{"date":""},{"date":"2026-03-01"}])"},
        {"an object at the top is ignored", R"({"date":"d"})", R"([{"date":"e"}])", R"([{"date":"e"}])"},
        {"text that is not JSON is ignored", "[{", R"([{"date":"e"}])", R"([{"date":"e"}])"},
        {"dates are not normalised", R"([{"date":"2026-3-1"},{"date":"2026-03-01"}])", nullptr,
         R"([{"date":"2026-03-01"},{"date":"2026-3-1"}])"},
    };
    for (const Case& c : cases) {
        const auto rows = HealthRows::daily(library(c.history, c.summaries));
        std::vector<DayRow> want;
        // The expected rows go through PhoneDayRows::row as well, so these cases check merging,
        // skipping and order, not how a single row is read.
        for (const QJsonValue& v : jv(c.want).toArray())
            want.push_back(PhoneDayRows::row(v.toObject()));
        EXPECT_EQ(rows, want) << c.name;
    }
}

TEST(DayRows, CanonicallyEqualDatesShareOneRow) {
    // "é" precomposed and decomposed name the same text on the phone.
    const auto rows =
        HealthRows::daily(library(R"([{"date":"caf\u00e9","steps":1}])", R"([{"date":"cafe\u0301","vo2Max":2}])"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].steps, 1);
    EXPECT_EQ(rows[0].vo2Max, 2);
    // The date is merged like the other members, so the spelling from the summaries is kept.
    // QString compares code units, which makes the two spellings differ here.
    EXPECT_EQ(dates(rows), QStringList{qs("cafe\u0301")});
}
