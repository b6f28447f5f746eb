/*
 * Checks how sleep nights become rows measured in hours from their evening's noon, and what is
 * then read from those rows. On that axis 11 is 23:00 and 19 is 07:00 the next day, which keeps a
 * night in one unbroken stretch across midnight. The early tests call single steps; statsFor has
 * to fill board.stats before headlineFor, which draws on its warnings. The last test runs the
 * whole chain through RhythmBoard::make over a clock change.
 */
#include "common/Dates.h"
#include "home/RhythmBoard.h"
#include "support/TestSupport.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using test::arrayText;
using test::at;
using test::event;
using test::qs;
using NightRow = RhythmBoard::NightRow;
using Span = RhythmBoard::Span;
using Stat = RhythmBoard::Stat;
using Hourly = RhythmBoard::Hourly;

namespace {

// An instant at a local wall time of the pinned zone.
QString local(const char* day, int hour, int minute = 0) {
    // The wall time is read in the zone in force, so a ZoneGuard must be in place before the call;
    // otherwise the instant shifts with the machine.
    return utcStamp(localTime(QDate::fromString(qs(day), Qt::ISODate), QTime(hour, minute)));
}

SleepNight localNight(const char* date, const char* startDay, int startHour, int startMinute,
                      const char* endDay, int endHour, int endMinute = 0) {
    SleepNight n;
    n.date = qs(date);
    n.start = *Days::instant(local(startDay, startHour, startMinute));
    n.end = *Days::instant(local(endDay, endHour, endMinute));
    return n;
}

std::vector<EventLog::Timed> timed(const std::vector<QJsonObject>& events) {
    return EventLog::timed({{qs("@events/log_v1"), arrayText(events)}});
}

NightRow row(const char* id, double start, double end = 19) {
    NightRow r;
    r.id = qs(id);
    r.sleep = Span{start, end};
    return r;
}

} // namespace

// Rows come back sorted by evening, whatever the input order, and the night that ends before it
// starts is dropped. The nap from 14:00 to 15:00 stays, as 2 to 3. The fourth row ends at 13:00
// the next day, 25 hours after noon, and is cut to 24.
TEST(RhythmNights, EachNightFromItsEveningsNoon) {
    test::ZoneGuard zone("Europe/Warsaw");
    const std::vector<SleepNight> nights = {
        localNight("2026-09-10", "2026-09-10", 14, 0, "2026-09-10", 15), // a nap
        localNight("2026-09-08", "2026-09-09", 0, 30, "2026-09-09", 8),  // after midnight: the evening before
        localNight("2026-09-07", "2026-09-07", 23, 0, "2026-09-08", 7),
        localNight("2026-09-11", "2026-09-11", 23, 0, "2026-09-12", 13), // past the next noon
        localNight("2026-09-12", "2026-09-12", 23, 0, "2026-09-12", 22), // ends before it starts
    };
    const auto rows = RhythmBoard::nightRows(nights, {}, {});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, qs("2026-09-07"));
    EXPECT_EQ(rows[0].label, qs("Mon 7"));
    EXPECT_EQ(rows[0].sleep, (Span{11, 19}));
    EXPECT_EQ(rows[1].id, qs("2026-09-08"));
    EXPECT_EQ(rows[1].label, qs("Tue 8"));
    EXPECT_EQ(rows[1].sleep, (Span{12.5, 20}));
    EXPECT_EQ(rows[2].sleep, (Span{2, 3}));
    EXPECT_EQ(rows[3].sleep, (Span{11, 24}));
}

TEST(RhythmNights, TheLastFourteenCompleteNightsOldestFirst) {
    std::vector<SleepNight> nights;
    for (int i = 20; i >= 1; --i) { // newest first, as the health records give them
        const QString day = Days::shift(qs("2026-05-01"), i);
        SleepNight n;
        n.date = day;
        n.start = Days::date(day)->addSecs(11 * 3600);
        n.end = Days::date(day)->addSecs(19 * 3600);
        nights.push_back(n);
    }
    // A night without an end takes none of the fourteen places, so the 20 complete nights of 2 to
    // 21 May give 8 to 21 May.
    nights.insert(nights.begin(), test::night("2026-05-30", "2026-05-30T21:00:00Z", std::nullopt));
    const auto rows = RhythmBoard::nightRows(nights, {}, {});
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows.front().id, qs("2026-05-08"));
    EXPECT_EQ(rows.back().id, qs("2026-05-21"));
}

TEST(RhythmNights, WorkoutsAndTheLastCaffeine) {
    test::ZoneGuard zone("Europe/Warsaw");
    const std::vector<SleepNight> nights = {localNight("2026-09-08", "2026-09-08", 23, 0, "2026-09-09", 7)};
    // Run at 18:00 is 6 to 6.75. Ride starts at 07:00 the next day, hour 19, and its 600 minutes
    // are cut at 24. Swim is before the evening's noon, Walk after the next one, and Yoga has no
    // readable clock, so none of these appears.
    const std::vector<TrainingSession> sessions = {
        test::session("2026-09-08", "18:00", "Run", 45), test::session("2026-09-08", "09:00", "Swim", 30),
        test::session("2026-09-09", "07:00", "Ride", 600), test::session("2026-09-09", "13:00", "Walk", 30),
        test::session("2026-09-08", "late", "Yoga", 30)};
    const auto withCaffeine = [&](std::vector<QJsonObject> events) {
        return RhythmBoard::nightRows(nights, sessions, timed(events)).at(0);
    };
    const QJsonObject coffee = event("2026-09-08T13:30:00Z", "event", R"({"subtype":"caffeine"})"); // 15:30
    // The other four must not displace coffee at hour 3.5. In Warsaw 09:00Z is 11:00, before noon,
    // and 21:30Z is 23:30, after sleep began. The last two, at 17:00, would be later than coffee,
    // but the subtype match is case-sensitive and a checkin isn't caffeine whatever its subtype.
    const NightRow r =
        withCaffeine({coffee, event("2026-09-08T09:00:00Z", "event", R"({"subtype":"caffeine"})"),
                      event("2026-09-08T21:30:00Z", "event", R"({"subtype":"caffeine"})"),
                      event("2026-09-08T15:00:00Z", "event", R"({"subtype":"Caffeine"})"),
                      event("2026-09-08T15:00:00Z", "checkin", R"({"subtype":"caffeine"})")});
    EXPECT_EQ(r.workouts, (std::vector<Span>{{6, 6.75}, {19, 24}}));
    EXPECT_EQ(r.lastCaffeine, 3.5);

    // The window runs from the evening's noon (included) to the night's start
    // (excluded), as instants: the offset a time is written in does not matter.
    const struct {
        const char* at;
        std::optional<double> hours;
    } edges[] = {
        {"2026-09-08T12:00:00+02:00", 0.0},       // noon in Warsaw
        {"2026-09-08T15:00:00+05:00", 0.0},       // the same instant elsewhere
        {"2026-09-08T11:59:59+02:00", std::nullopt},
        {"2026-09-09T02:00:00+05:00", std::nullopt}, // the night's start
        {"2026-09-08T20:30:00Z", 10.5},
    };
    for (const auto& e : edges)
        EXPECT_EQ(withCaffeine({event(e.at, "event", R"({"subtype":"caffeine"})")}).lastCaffeine, e.hours) << e.at;

    RhythmBoard board;
    // Sleep starts at hour 11, so caffeine at 3.5 is 7 h 30 m before it and does not warn, while
    // 18:00 below is hour 6, only 5 hours before, and does.
    board.nights = {r, r, r};
    board.stats = RhythmBoard::statsFor(board, std::nullopt, std::nullopt);
    EXPECT_EQ(board.stats.back(),
              (Stat{qs("Last caffeine"), qs("15:30"), qs("7 h 30 m before sleep"), false}));

    board.nights = {withCaffeine({event("2026-09-08T16:00:00Z", "event", R"({"subtype":"caffeine"})")})};
    board.stats = RhythmBoard::statsFor(board, std::nullopt, std::nullopt);
    EXPECT_EQ(board.stats.back(),
              (Stat{qs("Last caffeine"), qs("18:00"), qs("5 h 00 m before sleep"), true}));
}

TEST(RhythmNights, SpreadAndTheWeekendNote) {
    // Two bedtimes are too few for a spread. It is the standard deviation over the full count: 11,
    // 11.5 and 12 give sqrt(0.5 / 3) = 0.408 hours, 24 minutes; dividing by n - 1 would give 30.
    EXPECT_EQ(RhythmBoard::spreadMinutes({11, 12}), std::nullopt);
    EXPECT_EQ(RhythmBoard::spreadMinutes({11, 11.5, 12}), 24);

    // 2026-09-04 is a Friday, 09-05 a Saturday.
    const auto weekdays =
        std::vector<NightRow>{row("2026-09-07", 11), row("2026-09-08", 11.5), row("2026-09-09", 12),
                              row("2026-09-10", 11), row("2026-09-01", 11.5)};
    // Friday and Saturday evenings are the weekend. Four nights are too few, five are enough. The
    // groups are compared by their means: 12 against 11.33 is 40 min later, while 29 minutes
    // counts as the same time. The last case has only two weekday nights, too few for the weekday
    // sentence, and weekend nights alone leave the note empty.
    struct Case {
        std::vector<NightRow> rows;
        const char* want;
    } cases[] = {
        {{row("2026-09-07", 11), row("2026-09-08", 11), row("2026-09-04", 13), row("2026-09-05", 13)},
         "A few more nights are needed to compare weekdays and weekends."},
        {weekdays, "Bedtimes line up within 22 minutes."},
        {{row("2026-09-04", 11), row("2026-09-05", 11.5), row("2026-09-11", 12), row("2026-09-12", 11),
          row("2026-09-18", 11)},
         ""},
        {{row("2026-09-04", 12), row("2026-09-05", 12), row("2026-09-07", 12 - 2 / 3.0 - 0.3),
          row("2026-09-08", 12 - 2 / 3.0 - 0.3), row("2026-09-09", 12 - 2 / 3.0 + 0.3),
          row("2026-09-10", 12 - 2 / 3.0 + 0.3)},
         "Weekend nights start about 40 min later. Weekdays line up within 18 minutes."},
        {{row("2026-09-04", 11 + 29 / 60.0), row("2026-09-05", 11 + 29 / 60.0), row("2026-09-07", 11),
          row("2026-09-08", 11), row("2026-09-09", 11)},
         "Weekend and weekday nights start at about the same time. Weekdays line up within 0 minutes."},
        {{row("2026-09-04", 10), row("2026-09-05", 10), row("2026-09-07", 11.25), row("2026-09-08", 11.25),
          row("2026-09-09", 11.25)},
         "Weekend nights start about 1 h 15 m earlier. Weekdays line up within 0 minutes."},
        {{row("2026-09-04", 10), row("2026-09-05", 10), row("2026-09-11", 10), row("2026-09-07", 11.25),
          row("2026-09-08", 11.25)},
         "Weekend nights start about 1 h 15 m earlier."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RhythmBoard::nightsNoteFor(c.rows), qs(c.want)) << c.want;
}

TEST(RhythmNights, StatsAndHeadlines) {
    RhythmBoard board;
    board.heart = Hourly(24);
    // Hours 4 and 5 tie at 58, and the earlier one is reported.
    board.heart[4] = 58;
    board.heart[5] = 58;
    board.heart[7] = 60.5;
    board.heart[11] = 40; // after ten in the morning: never the lowest
    // The last row is the latest night: its midpoint is (12 + 20) / 2 = 16 hours after noon, shown
    // as 04:00. Half an hour from the usual 15.5 does not warn.
    board.nights = {row("2026-09-07", 11, 19), row("2026-09-08", 11.5, 19), row("2026-09-09", 12, 20)};
    board.usualMidpoint = 15.5;
    board.stats = RhythmBoard::statsFor(board, 20, 30);
    EXPECT_EQ(board.stats,
              (std::vector<Stat>{
                  {qs("Sleep midpoint"), qs("04:00"), qs("usual 03:30"), false},
                  {qs("Bedtime spread"), qs("\u00B1 24 min"), qs("over 3 nights"), false},
                  {qs("Lowest heart rate"), qs("58 bpm"), qs("around 04:00, hourly average"), false},
                  {qs("Time in daylight"), qs("20 min"), qs("usual 30 min \u00B7 watch estimate"), true},
              }));
    EXPECT_EQ(
        RhythmBoard::headlineFor(board),
        qs("Your body clock is steady. Daylight reads low, though a sleeve can hide the watch's sensor."));
    // 20 of a usual 30 warns, 25 of 30 does not.
    EXPECT_FALSE(RhythmBoard::statsFor(board, 25, 30)[3].warn);

    // 57.5 is shown rounded up, as 58.
    board.heart[4] = 57.5;
    EXPECT_EQ(RhythmBoard::statsFor(board, std::nullopt, std::nullopt)[2].value, qs("58 bpm"));
    board.usualMidpoint = 14.7; // 0.8 hours off
    board.stats = RhythmBoard::statsFor(board, std::nullopt, std::nullopt);
    EXPECT_TRUE(board.stats[0].warn);
    EXPECT_EQ(RhythmBoard::headlineFor(board), qs("Your sleep timing moved around this week."));

    // Two nights are left. The stats are not refilled, so the headline itself must look at the
    // number of nights before it speaks of timing.
    board.nights.pop_back();
    EXPECT_EQ(RhythmBoard::headlineFor(board), qs("A few more nights are needed to read your rhythm."));
}

TEST(RhythmNights, AWeekAcrossTheClockChange) {
    test::ZoneGuard zone("Europe/Warsaw"); // clocks go forward at 02:00 on 29 March 2026
    std::vector<QJsonObject> rows;
    for (int i = 14; i >= 0; --i) {
        const QString day = Days::shift(qs("2026-03-31"), -i);
        QJsonObject r{{qs("date"), day}, {qs("timeInDaylight"), i == 0 ? 20 : 30}};
        // The latest day alone has a varied curve: 58 at hours 4 and 5, and a 40 at hour 11 that
        // must be ignored. The 14 earlier days are flat at 60, so before and usual both come out
        // at 60.
        r.insert(qs("heartRateHourly"), i == 0 ? [] {
            QJsonArray a;
            for (int h = 0; h < 24; ++h)
                a.append(h == 4 || h == 5 ? 58 : h == 11 ? 40 : 62);
            return a;
        }()
                                               : QJsonArray(QJsonArray::fromVariantList(QVariantList(24, 60))));
        rows.push_back(r);
    }
    PhoneLibrary library{{qs("@history/daily_v1"), arrayText(rows)}};
    library[qs("@events/log_v1")] =
        arrayText({event(local("2026-03-30", 18).toUtf8().constData(), "event",
                         R"({"id":"coffee","subtype":"caffeine","quantity":95,"unit":"mg"})")});
    // Evenings of 24 to 30 March; Saturday night starts at 00:30 and ends after the change.
    std::vector<SleepNight> nights;
    for (const char* evening :
         {"2026-03-30", "2026-03-29", "2026-03-27", "2026-03-26", "2026-03-25", "2026-03-24"}) {
        const QString morning = Days::shift(qs(evening), 1);
        nights.push_back(localNight(evening, evening, 23, 0, morning.toUtf8().constData(), 7));
    }
    nights.insert(nights.begin() + 2, localNight("2026-03-28", "2026-03-29", 0, 30, "2026-03-29", 7));
    nights.front().hours = 7.5;

    const RhythmBoard board = RhythmBoard::make(library, nights, {});
    EXPECT_EQ(board.date, qs("2026-03-31"));
    ASSERT_EQ(board.nights.size(), 7u);
    EXPECT_EQ(board.nights[4].id, qs("2026-03-28"));
    EXPECT_EQ(board.nights[4].label, qs("Sat 28"));
    // From 00:30 to 07:00 is six and a half hours on the clock, but the hour from 02:00 is
    // skipped, so the end is 12.5 + 5.5 = 18.
    EXPECT_EQ(board.nights[4].sleep, (Span{12.5, 18})); // an hour shorter on the clock change
    EXPECT_EQ(board.nights[5].sleep, (Span{11, 19}));
    EXPECT_EQ(board.nights[6].lastCaffeine, 6.0);
    // Six midpoints are 15 and Saturday's is (12.5 + 18) / 2 = 15.25. The median is exactly 15,
    // where a mean would be about 15.04.
    EXPECT_EQ(board.usualMidpoint, 15.0);
    EXPECT_EQ(board.heartUsual, RhythmBoard::Hourly(24, 60.0));
    EXPECT_EQ(board.heartBefore, RhythmBoard::Hourly(24, 60.0));
    // Six starts at 11 and one at 12.5 have a deviation of 0.525 hours, hence the 31 min.
    EXPECT_EQ(board.stats,
              (std::vector<Stat>{
                  {qs("Sleep midpoint"), qs("03:00"), qs("usual 03:00"), false},
                  {qs("Bedtime spread"), qs("\u00B1 31 min"), qs("over 7 nights"), false},
                  {qs("Lowest heart rate"), qs("58 bpm"), qs("around 04:00, hourly average"), false},
                  {qs("Time in daylight"), qs("20 min"), qs("usual 30 min \u00B7 watch estimate"), true},
                  {qs("Last caffeine"), qs("18:00"), qs("5 h 00 m before sleep"), true},
              }));
    // Daylight and caffeine both warn, and caffeine takes the headline.
    EXPECT_EQ(board.headline, qs("Your body clock is steady. Late caffeine is the one thing to watch."));
    // Friday at 11 and Saturday at 12.5 average 11.75, which is 45 min after the weekday 11.
    EXPECT_EQ(board.nightsNote,
              qs("Weekend nights start about 45 min later. Weekdays line up within 0 minutes."));
    ASSERT_EQ(board.marks.size(), 3u);
    // The flag true is before: the coffee was on 30 March and the board's day is the 31st.
    EXPECT_EQ(board.marks[2],
              (RhythmBoard::Mark{qs("coffee"), 18, RhythmBoard::MarkKind::Caffeine, qs("Caffeine"),
                                 qs("95 mg"), std::nullopt, true, std::nullopt}));

    // A malformed date sorting after the last day changes nothing.
    for (const char* bad : {"2026-04-1", "2026-03-32", "x"}) {
        std::vector<QJsonObject> more = rows;
        // Each bad date sorts after 2026-03-31 as text, so simply taking the last row would bring
        // its 90 bpm curve onto the board.
        more.push_back(
            QJsonObject{{qs("date"), qs(bad)},
                        {qs("heartRateHourly"), QJsonArray::fromVariantList(QVariantList(24, 90))}});
        library[qs("@history/daily_v1")] = arrayText(more);
        EXPECT_EQ(RhythmBoard::make(library, nights, {}), board) << bad;
    }
}
