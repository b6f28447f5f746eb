#include "common/LocalZone.h"
#include "common/Days.h"
#include "support/TestSupport.h"

#include "HealthTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace vitrel;
using test::qs;

namespace {

QDateTime zoneUtc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

// Every step from `from` for `hours`, compared with what QDateTime gives.
void expectSameWalls(const LocalZone& zone, const QDateTime& from, int hours, qint64 stepSecs,
                     const char* name) {
    for (qint64 s = 0; s <= hours * 3600; s += stepSecs) {
        const QDateTime t = from.addSecs(s);
        const QDateTime local = t.toLocalTime();
        const LocalZone::Wall wall = zone.wall(t);
        ASSERT_EQ(wall.date, local.date()) << name << " " << t.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(wall.time, local.time()) << name << " " << t.toString(Qt::ISODate).toStdString();
    }
}

} // namespace

// Both directions of the clock change, in zones that move forward and back by
// an hour, by half an hour, and not at all; walked in steps that land on and
// either side of each change.
TEST(LocalZone, AgreesWithToLocalTimeAcrossClockChanges) {
    struct Case {
        const char* zone;
        const char* forward; // about a day before the clock goes forward
        const char* back;    // about a day before it goes back
    } cases[] = {
        {"Europe/Warsaw", "2026-03-28T00:00:00Z", "2026-10-24T00:00:00Z"},
        {"America/Los_Angeles", "2026-03-07T10:00:00Z", "2026-10-31T09:00:00Z"},
        {"Australia/Lord_Howe", "2025-10-04T14:00:00Z", "2026-04-04T14:00:00Z"},
        {"Pacific/Kiritimati", "1994-12-30T00:00:00Z", "2026-01-01T00:00:00Z"},
        {"UTC", "2026-03-28T00:00:00Z", "2026-10-24T00:00:00Z"},
    };
    for (const Case& c : cases) {
        test::ZoneGuard guard(c.zone);
        const LocalZone zone;
        expectSameWalls(zone, zoneUtc(c.forward), 48, 450, c.zone);
        expectSameWalls(zone, zoneUtc(c.back), 48, 450, c.zone);
        // The last moment before each change and the first after.
        for (const QTimeZone::OffsetData& change : QTimeZone::systemTimeZone().transitions(
                 zoneUtc("2025-06-01T00:00:00Z"), zoneUtc("2027-06-01T00:00:00Z"))) {
            expectSameWalls(zone, change.atUtc.addMSecs(-1), 0, 1, c.zone);
            expectSameWalls(zone, change.atUtc, 0, 1, c.zone);
        }
    }
}

TEST(LocalZone, KeepsMillisecondsOffsetsAndFarInstants) {
    test::ZoneGuard guard("Europe/Warsaw");
    const LocalZone zone;
    const QDateTime cases[] = {
        zoneUtc("2026-03-29T00:59:59.999Z"),
        zoneUtc("2026-03-29T01:00:00.001Z"),
        QDateTime(QDate(2026, 10, 25), QTime(2, 30), Qt::OffsetFromUTC, 3600), // fixed offset, not UTC
        zoneUtc("1950-07-01T12:00:00Z"),                                           // before 1970
        zoneUtc("2090-07-01T12:00:00Z"),                                           // past 2037
        QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::LocalTime),
        QDateTime(),
    };
    for (const QDateTime& t : cases) {
        const QDateTime local = t.toLocalTime();
        EXPECT_EQ(zone.wall(t), (LocalZone::Wall{local.date(), local.time()}))
            << t.toString(Qt::ISODateWithMs).toStdString();
    }
}

// Noon of every day of two years, and of the day Kiritimati skipped whole:
// its date and its instant.
TEST(LocalZone, NoonDatesMatchLocalDateTimes) {
    for (const char* name : {"Europe/Warsaw", "America/Los_Angeles", "Pacific/Kiritimati", "UTC"}) {
        test::ZoneGuard guard(name);
        const LocalZone zone;
        auto expectSame = [&](const QDate& day) {
            const QDateTime noon(day, QTime(12, 0), Qt::LocalTime);
            const std::optional<QDate> want =
                noon.isValid() ? std::optional<QDate>(noon.date()) : std::nullopt;
            EXPECT_EQ(zone.noonDate(day), want) << name << " " << day.toString(Qt::ISODate).toStdString();
            const std::optional<qint64> instant =
                noon.isValid() ? std::optional<qint64>(noon.toMSecsSinceEpoch()) : std::nullopt;
            EXPECT_EQ(zone.noonMSecs(day), instant) << name << " " << day.toString(Qt::ISODate).toStdString();
        };
        for (QDate day(2025, 1, 1); day < QDate(2027, 1, 1); day = day.addDays(1))
            expectSame(day);
        for (QDate day(1994, 12, 28); day < QDate(1995, 1, 4); day = day.addDays(1))
            expectSame(day);
        expectSame(QDate(1901, 1, 1));
        expectSame(QDate(2200, 1, 1));
    }
}

TEST(LocalZone, ShiftAndDayKeysMatchTheZonelessHelpers) {
    for (const char* name : {"Europe/Warsaw", "Pacific/Kiritimati"}) {
        test::ZoneGuard guard(name);
        const LocalZone zone;
        for (const char* key : {"1994-12-30", "1994-12-31", "1995-01-01", "2026-03-29", "2026-10-25",
                                "2026-3-5", "2026-02-30", "0000-01-01", "x", ""}) {
            for (qint64 by : {-1, 0, 1, 2})
                EXPECT_EQ(Days::shift(qs(key), by, zone), Days::shift(qs(key), by))
                    << name << " " << key << " " << by;
        }
        for (const char* t : {"1994-12-31T10:00:00Z", "2026-03-29T00:30:00Z", "2026-10-25T00:30:00Z"})
            EXPECT_EQ(Days::dayKey(zoneUtc(t), zone), Days::dayKey(zoneUtc(t))) << name << " " << t;
        EXPECT_EQ(Days::dayKey(QDateTime(), zone), qs("0000-00-00"));
    }
}
