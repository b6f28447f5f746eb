/*
 * Checks how a home board is put together from a phone library, sleep nights and training
 * sessions. The early tests feed single functions: hourly curves, medians, clock texts, sleep arcs
 * and event marks. The later ones write daily rows and log events as JSON text under the library's
 * keys, call RhythmBoard::make and compare what comes out. Where instants become clock hours, a
 * ZoneGuard pins Warsaw first, so the expected hours don't depend on the machine.
 */
#include "home/RhythmBoard.h"
#include "home/Fmt.h"
#include "support/TestSupport.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using test::arrayText;
using test::at;
using test::event;
using test::jo;
using test::jv;
using test::qs;
using Arc = RhythmBoard::Arc;
using Mark = RhythmBoard::Mark;
using MarkKind = RhythmBoard::MarkKind;
using Hourly = RhythmBoard::Hourly;

namespace {

QJsonArray hours(double value, std::initializer_list<std::pair<int, double>> except = {}) {
    QJsonArray a;
    for (int h = 0; h < 24; ++h)
        a.append(value);
    for (const auto& [h, v] : except)
        a[h] = v;
    return a;
}

Hourly flat(std::optional<double> value) {
    return Hourly(24, value);
}

QStringList markIds(const RhythmBoard& board) {
    QStringList ids;
    for (const Mark& m : board.marks)
        ids << m.id;
    return ids;
}

} // namespace

// An array of 3, 23 or 25 entries, or an object, gives 24 empty hours rather than a partial curve.
// Within a full day, an unusable entry empties its own hour only.
TEST(RhythmCurves, HourlyKeepsOnlyPositiveNumbersOfAFullDay) {
    EXPECT_EQ(RhythmBoard::hourly(jv("[1,2,3]")), flat(std::nullopt));
    QJsonArray short_ = hours(72);
    short_.removeLast();
    EXPECT_EQ(RhythmBoard::hourly(QJsonValue(short_)), flat(std::nullopt));
    QJsonArray long_ = hours(72);
    long_.append(72);
    EXPECT_EQ(RhythmBoard::hourly(QJsonValue(long_)), flat(std::nullopt));
    EXPECT_EQ(RhythmBoard::hourly(jv("{}")), flat(std::nullopt));
    QJsonArray mixed = hours(72);
    mixed[1] = 0;
    mixed[2] = -3;
    mixed[3] = qs("72");
    mixed[4] = QJsonValue::Null;
    const Hourly got = RhythmBoard::hourly(QJsonValue(mixed));
    Hourly want = flat(72.0);
    want[1] = want[2] = want[3] = want[4] = std::nullopt;
    EXPECT_EQ(got, want);
}

TEST(RhythmCurves, UsualNeedsThreeValuesAnHour) {
    Hourly a = flat(60), b = flat(64), c = flat(90), d = flat(std::nullopt);
    d[5] = 70;
    b[0] = std::nullopt;
    // Series that aren't 24 long are skipped: if the twelve 1.0 values counted, hour 0 would have
    // three values and hour 1 would give 62 instead of 64.
    const Hourly usual = RhythmBoard::hourlyMedian({a, b, c, d, Hourly(12, 1.0)});
    EXPECT_EQ(usual[0], std::nullopt); // only 60 and 90
    EXPECT_EQ(usual[1], 64.0);
    EXPECT_EQ(usual[5], 67.0); // 60, 64, 70, 90
    EXPECT_EQ(RhythmBoard::hourlyMedian({}), flat(std::nullopt));
    EXPECT_EQ(RhythmBoard::median({}), std::nullopt);
    // An even count takes the mean of the middle two: sorted 60, 62, 66, 70 gives (62 + 66) / 2 =
    // 64.
    EXPECT_EQ(RhythmBoard::median({70, 60, 62, 66}), 64.0);
}

// The first two parts that read as numbers are hour and minute; other parts are passed over. So
// 7:x:30 gives 7 + 30 / 60 = 7.5, while x:30 leaves a single number and gives nothing.
TEST(RhythmCurves, ClockHours) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"07:30", 7.5},      {"7:30:15", 7.5},   {"23:45", 23.75},       {"::7::30", 7.5},
        {"7", std::nullopt}, {"", std::nullopt}, {"x:30", std::nullopt}, {"7:x:30", 7.5}};
    for (const auto& [text, want] : cases)
        EXPECT_EQ(RhythmBoard::clockHours(qs(text)), want) << text;
}

TEST(RhythmArcs, StagesLaidOnTheClockFace) {
    test::ZoneGuard zone("Europe/Warsaw");
    SleepNight n =
        test::night("2026-03-10", "2026-03-10T22:30:00Z", "2026-03-11T05:00:00Z"); // 23:30 to 06:00
    // A segment without a start follows the one before it: DEEP fills 23:30 to 00:30 and CORE runs
    // on to 01:00. REM starts 360 minutes after the night began, at 05:30. DEEP crosses midnight,
    // so it is split into two arcs, each within 0 to 24.
    n.segments = {test::segment("DEEP", 60), test::segment("CORE", 30), test::segment("REM", 30, 360)};
    EXPECT_EQ(RhythmBoard::arcs(n),
              (std::vector<Arc>{
                  {qs("DEEP"), 23.5, 24}, {qs("DEEP"), 0, 0.5}, {qs("CORE"), 0.5, 1}, {qs("REM"), 5.5, 6}}));
    // The id joins stage and start hour, which keeps the two halves of the split DEEP segment
    // apart.
    EXPECT_EQ(RhythmBoard::arcs(n)[1].id(), qs("DEEP-0.0"));
    EXPECT_EQ(RhythmBoard::arcs(n)[0].id(), qs("DEEP-23.5"));

    n.segments = {test::segment("REM", 30)}; // ends exactly at midnight
    EXPECT_EQ(RhythmBoard::arcs(n), (std::vector<Arc>{{qs("REM"), 23.5, 24}}));

    // Without segments the whole night becomes ASLEEP arcs, which needs both ends.
    n.segments.clear();
    EXPECT_EQ(RhythmBoard::arcs(n), (std::vector<Arc>{{qs("ASLEEP"), 23.5, 24}, {qs("ASLEEP"), 0, 6}}));
    n.end.reset();
    EXPECT_TRUE(RhythmBoard::arcs(n).empty());
    n.segments = {test::segment("CORE", 90)};
    n.start.reset();
    EXPECT_TRUE(RhythmBoard::arcs(n).empty());
}

TEST(RhythmMarks, EventsBecomeMarks) {
    // Shown numbers are cut, not rounded: 4.9 reads 4 min while the mark keeps 4.9, and mood 7.8
    // reads 7. Mood is preferred to energy. An empty label falls back to the subtype, and a
    // quantity given as a string yields no detail. An unknown subtype becomes Other, but an
    // unknown or missing kind yields no mark.
    struct Case {
        const char* event;
        std::optional<Mark> want;
    } cases[] = {
        {R"({"id":"e1","kind":"session","subtype":"cold_plunge","durationMinutes":4.9})",
         Mark{qs("e1"), 9, MarkKind::Session, qs("Cold plunge"), qs("4 min"), 4.9, false, std::nullopt}},
        {R"({"kind":"session"})",
         Mark{qs(""), 9, MarkKind::Session, qs("Event"), qs(""), std::nullopt, false, {}}},
        {R"({"id":"c","kind":"checkin","ratings":{"mood":7.8,"energy":3}})",
         Mark{qs("c"), 9, MarkKind::Checkin, qs("Check-in"), qs("mood 7 of 10"), std::nullopt, false, {}}},
        {R"({"id":"c","kind":"checkin","ratings":{"energy":6}})",
         Mark{qs("c"), 9, MarkKind::Checkin, qs("Check-in"), qs("energy 6 of 10"), std::nullopt, false, {}}},
        {R"({"id":"c","kind":"checkin","ratings":5})",
         Mark{qs("c"), 9, MarkKind::Checkin, qs("Check-in"), qs(""), std::nullopt, false, {}}},
        {R"({"id":"x","kind":"event","subtype":"caffeine","label":"Espresso","quantity":80,"unit":"mg"})",
         Mark{qs("x"), 9, MarkKind::Caffeine, qs("Espresso"), qs("80 mg"), std::nullopt, false, {}}},
        {R"({"id":"x","kind":"event","subtype":"alcohol","label":"","quantity":2})",
         Mark{qs("x"), 9, MarkKind::Alcohol, qs("Alcohol"), qs("2"), std::nullopt, false, {}}},
        {R"({"id":"x","kind":"event","subtype":"sunlight","quantity":"20"})",
         Mark{qs("x"), 9, MarkKind::Sunlight, qs("Sunlight"), qs(""), std::nullopt, false, {}}},
        {R"({"id":"x","kind":"event","subtype":"cold_plunge"})",
         Mark{qs("x"), 9, MarkKind::Other, qs("Cold plunge"), qs(""), std::nullopt, false, {}}},
        {R"({"id":"x","kind":"meal"})", std::nullopt},
        {R"({"id":"x"})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RhythmBoard::mark(jo(c.event), 9), c.want) << c.event;
    EXPECT_EQ(RhythmBoard::id(MarkKind::Checkin), qs("checkin"));
}

// The row of 12 March is the newest, but its arrays hold two entries and none, so no hour can be
// read and the board takes 11 March, with that day's daylight of 50.
TEST(RhythmBoard, TheLatestDayWithHourlyDataAndItsMarks) {
    test::ZoneGuard zone("Europe/Warsaw");
    PhoneLibrary library;
    library[qs("@history/daily_v1")] = arrayText({
        jo(R"({"date":"2026-03-09","heartRateHourly":[]})"),
        QJsonObject{{qs("date"), qs("2026-03-10")}, {qs("stepsHourly"), hours(100)}},
        QJsonObject{
            {qs("date"), qs("2026-03-11")}, {qs("stepsHourly"), hours(200)}, {qs("timeInDaylight"), 50}},
        jo(R"({"date":"2026-03-12","activeEnergyHourly":[1,2],"heartRateHourly":[],"timeInDaylight":10})"),
    });
    // Warsaw is an hour ahead of UTC here, so coffee lands at 07:00 and late at 21:00 on the 10th.
    // The 12th is past the board's day, and a bare date has no hour to place a mark at.
    library[qs("@events/log_v1")] = arrayText({
        event("2026-03-11T06:00:00Z", "event", R"({"id":"coffee","subtype":"caffeine"})"),
        event("2026-03-10T20:00:00Z", "checkin",
              R"({"id":"late","ratings":{"mood":6}})"), // 21:00 the day before
        event("2026-03-12T09:00:00Z", "checkin", R"({"id":"next"})"),
        event("2026-03-11", "checkin", R"({"id":"undated"})"),
    });
    // The Swim clock is the single number 7, which clockHours can't read, so no mark comes of it.
    std::vector<TrainingSession> sessions = {test::session("2026-03-11", "17:30", "Run", 42),
                                             test::session("2026-03-11", "7", "Swim", 30),
                                             test::session("2026-03-11", "12:00", "Walk", 20)};
    sessions[0].distanceKm = 8;
    sessions[2].distanceKm = 0.1;
    SleepNight n = test::night("2026-03-10", "2026-03-10T22:10:00Z", "2026-03-11T05:40:00Z", 7.2);
    n.recovery = MorningRecovery{64, qs("good"), {}};
    // The newest night has no end, so the board passes over it to the night of 10 March, which
    // ends on the morning shown.
    const std::vector<SleepNight> nights = {test::night("2026-03-11", "2026-03-11T22:00:00Z", std::nullopt),
                                            n};

    const RhythmBoard board = RhythmBoard::make(library, nights, sessions);
    EXPECT_EQ(board.date, qs("2026-03-11"));
    EXPECT_EQ(board.nightDate, qs("2026-03-10"));
    EXPECT_EQ(board.sleep,
              (std::vector<Arc>{{qs("ASLEEP"), 23 + 10 / 60.0, 24}, {qs("ASLEEP"), 0, 6 + 40 / 60.0}}));
    EXPECT_EQ(board.steps, flat(200));
    EXPECT_EQ(board.stepsBefore, flat(100));
    EXPECT_EQ(board.heartBefore, flat(std::nullopt));
    EXPECT_EQ(board.stepsUsual, flat(std::nullopt)); // one earlier day only
    EXPECT_EQ(board.daylight, 50.0);
    // Asleep leads although its hour is 23.17, because it belongs to the evening before. The rest
    // go by hour, even late, which happened the day before but is drawn at 21:00 with before set.
    EXPECT_EQ(markIds(board), (QStringList{qs("asleep"), qs("awake"), qs("coffee"), qs("w-2026-03-11-12:00"),
                                           qs("w-2026-03-11-17:30"), qs("late")}));
    // The detail comes from the night's hours, 7.2 = 7 h 12 m, not from the 7 h 30 m between start
    // and end.
    EXPECT_EQ(board.marks[0], (Mark{qs("asleep"), 23 + 10 / 60.0, MarkKind::Asleep, qs("Asleep"),
                                    qs("7 h 12 m asleep"), std::nullopt, false, std::nullopt}));
    EXPECT_EQ(board.marks[1].detail, qs("recovery 64"));
    EXPECT_EQ(board.marks[2].hour, 7.0);
    EXPECT_EQ(board.marks[3].detail, qs("20 min"));
    EXPECT_EQ(board.marks[4], (Mark{qs("w-2026-03-11-17:30"), 17.5, MarkKind::Workout, qs("Run"),
                                    qs("8.0 km \u00B7 42 min"), 42, false, qs("2026-03-11-17:30")}));
    EXPECT_EQ(board.marks[5].hour, 21.0);
    EXPECT_TRUE(board.marks[5].before);
}

// Here sleep starts after midnight, so asleep is sorted at its own 01:30, after the 01:00 tea, and
// not moved to the front.
TEST(RhythmBoard, AnEarlyAsleepMarkKeepsItsHour) {
    test::ZoneGuard zone("Europe/Warsaw");
    PhoneLibrary library{{qs("@history/daily_v1"), arrayText({jo(R"({"date":"2026-03-11"})")})}};
    library[qs("@events/log_v1")] = arrayText({event("2026-03-11T00:00:00Z", "event", R"({"id":"tea"})")});
    const std::vector<SleepNight> nights = {
        test::night("2026-03-10", "2026-03-11T00:30:00Z", "2026-03-11T07:00:00Z")}; // 01:30 to 08:00
    EXPECT_EQ(markIds(RhythmBoard::make(library, nights, {})),
              (QStringList{qs("tea"), qs("asleep"), qs("awake")}));
}

TEST(RhythmBoard, EmptyBoardsAndTheUsualDaylight) {
    EXPECT_EQ(RhythmBoard::make({}, {}, {}), RhythmBoard::empty());
    EXPECT_TRUE(RhythmBoard::empty().isEmpty());

    test::ZoneGuard zone("Europe/Warsaw");
    // One row: no usual daylight, so no warning however dark the day.
    PhoneLibrary one{
        {qs("@history/daily_v1"), arrayText({jo(R"({"date":"2026-03-11","timeInDaylight":5})")})}};
    const RhythmBoard single = RhythmBoard::make(one, {}, {});
    ASSERT_EQ(single.stats.size(), 1u);
    EXPECT_EQ(single.stats[0],
              (RhythmBoard::Stat{qs("Time in daylight"), qs("5 min"), qs("watch estimate"), false}));
    EXPECT_EQ(single.heart, flat(std::nullopt));
    EXPECT_EQ(single.headline, qs("A few more nights are needed to read your rhythm."));

    // 40 rows: the usual is the mean of rows 10 to 39, never the last.
    std::vector<QJsonObject> rows;
    for (int i = 1; i <= 40; ++i) {
        QJsonObject r{{qs("date"), Days::shift(qs("2026-01-01"), i - 1)}};
        // Rows 2 to 9 hold 1000, so a window reaching back too far would show up at once. The 0 of
        // row 39 counts: 1160 / 30 is about 38.7 minutes, and 10 minutes against that warns.
        if (i >= 2) r.insert(qs("timeInDaylight"), i <= 9 ? 1000 : i == 40 ? 10 : i == 39 ? 0 : 40);
        rows.push_back(r);
    }
    const RhythmBoard board = RhythmBoard::make({{qs("@history/daily_v1"), arrayText(rows)}}, {}, {});
    const double usual = (40.0 * 29 + 0) / 30; // rows 10 to 38 at 40, row 39 at 0
    EXPECT_EQ(board.stats[0],
              (RhythmBoard::Stat{qs("Time in daylight"), qs("10 min"),
                                 qs("usual ") + Fmt::minutes(usual) + qs(" \u00B7 watch estimate"), true}));
}
