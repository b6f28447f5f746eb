// The rules behind the day view without a window: the live window of the
// rhythm board (across midnight and a clock change), the dial's scales, its
// hit spots and their hover and open state, the hub and summary texts, the
// dial detail's facts and the nights chart's texts.

#include "app/kit/format/ClockText.h"
#include "app/kit/symbols/SymbolShapes.h"
#include "app/pages/home/DialDetail.h"
#include "app/pages/home/DialRules.h"
#include "app/pages/home/MinuteTicker.h"
#include "app/pages/home/NightsChart.h"
#include "app/pages/home/RhythmLive.h"
#include "app/pages/home/RhythmSide.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace vitrel;
using namespace vitrel::test;
using Mark = RhythmBoard::Mark;
using MK = RhythmBoard::MarkKind;

namespace {

// The title repeats the id, so tests that expect a text see the id in it ("run at 18:00"). The
// detail and session id stay unset, and a test that needs them sets them on the returned mark.
Mark mark(const QString& id, double hour, MK kind, bool before = false, std::optional<double> minutes = {}) {
    Mark m;
    m.id = id;
    m.hour = hour;
    m.kind = kind;
    m.title = id;
    m.before = before;
    m.minutes = minutes;
    return m;
}

// Every hour of the board day holds 100 + h, of the day before 200 + h.
RhythmBoard board(const QString& date) {
    RhythmBoard b;
    b.date = date;
    // All three lists get the same numbers, so one expected count serves heart, steps and energy
    // alike. The hundreds tell the day and the rest tells the hour: 107 is seven o'clock on the
    // board day, 207 the same hour a day earlier.
    for (int h = 0; h < 24; ++h) {
        b.heart.push_back(100.0 + h);
        b.heartBefore.push_back(200.0 + h);
        b.steps.push_back(100.0 + h);
        b.stepsBefore.push_back(200.0 + h);
        b.energy.push_back(100.0 + h);
        b.energyBefore.push_back(200.0 + h);
    }
    // The order is deliberately not by time, so a list that was never sorted fails the comparison.
    // "asleep" at 23.2 is not flagged as the day before, yet it belongs to the evening before.
    // "early-beer" at 00:15 the day before is outside the window in all the cases below, the
    // earliest of which is at 00:30.
    b.marks = {mark("asleep", 23.2, MK::Asleep),
               mark("awake", 7.0, MK::Awake),
               mark("coffee", 10.0, MK::Caffeine),
               mark("late-run", 20.0, MK::Workout, true),
               mark("early-beer", 0.25, MK::Alcohol, true),
               mark("tea", 9.0, MK::Caffeine)};
    return b;
}

// The order is kept, so one comparison checks both which marks are in the window and how they are
// sorted.
QStringList ids(const std::vector<Mark>& marks) {
    QStringList out;
    for (const auto& m : marks)
        out.append(m.id);
    return out;
}

// How many of the 24 hours come from the board day (values below 200).
int fromBoardDay(const RhythmBoard::Hourly& list) {
    // Board-day values run from 100 to 123 and the day before's from 200 to 223, so 200 parts
    // them. The test of v comes first because an hour may be empty and must not be read.
    return int(std::count_if(list.begin(), list.end(), [](const auto& v) { return v && *v < 200; }));
}

} // namespace

// The hour now running counts as the board day's, so boardHours is the whole hour of now plus one:
// 0.5 gives 1, 9.0 gives 10, 3.5 gives 4. The remaining hours up to 24 come from the day before. A
// stale board has no hand, shows its own 24 hours and drops the day before's marks.
TEST(RhythmLiveTest, TheWindowFollowsNowAcrossMidnightAndAClockChange) {
    // The hour is read on the computer's own clock, which is why the cases given in UTC expect
    // Warsaw hours.
    const ZoneGuard zone("Europe/Warsaw");
    const QTimeZone warsaw("Europe/Warsaw");
    struct Case {
        const char* name;
        QString date;
        QDateTime now;
        std::optional<double> nowHour;
        int boardHours;
        QStringList marks;
    };
    // The seconds are dropped: 23:59:59 gives 23 + 59/60. On the clock-change days the wall clock
    // counts, not the time since midnight. In spring 03:30 is 3.5 although only two and a half
    // hours have passed; in autumn 01:00 UTC is the second 02:00, three hours after midnight, and
    // still gives 2.0.
    const std::vector<Case> cases = {
        {"half past midnight",
         "2026-03-10",
         QDateTime(QDate(2026, 3, 10), QTime(0, 30), warsaw),
         0.5,
         1,
         {"late-run", "asleep"}},
        {"a minute to midnight",
         "2026-03-10",
         QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59), warsaw),
         23 + 59 / 60.0,
         24,
         {"asleep", "awake", "tea", "coffee"}},
        {"at nine, a mark of ten waits",
         "2026-03-10",
         QDateTime(QDate(2026, 3, 10), QTime(9, 0), warsaw),
         9.0,
         10,
         {"late-run", "asleep", "awake", "tea"}},
        {"the morning the clocks go forward",
         "2026-03-29",
         QDateTime(QDate(2026, 3, 29), QTime(3, 30), warsaw),
         3.5,
         4,
         {"late-run", "asleep"}},
        {"the same instant in UTC",
         "2026-03-29",
         QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone::utc()),
         3.5,
         4,
         {"late-run", "asleep"}},
        {"the night the clocks go back",
         "2026-10-25",
         QDateTime(QDate(2026, 10, 25), QTime(1, 0), QTimeZone::utc()),
         2.0,
         3,
         {"late-run", "asleep"}},
        {"a board of yesterday is stale",
         "2026-03-09",
         QDateTime(QDate(2026, 3, 10), QTime(8, 0), warsaw),
         std::nullopt,
         24,
         {"asleep", "awake", "tea", "coffee"}},
        {"a date with a time never counts as today",
         "2026-03-10T00:00",
         QDateTime(QDate(2026, 3, 10), QTime(8, 0), warsaw),
         std::nullopt,
         24,
         {"asleep", "awake", "tea", "coffee"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RhythmLive live = Rhythm::live(board(c.date), c.now);
        // This is an assertion that ends the test, because the line below dereferences
        // live.nowHour when the case expects an hour.
        ASSERT_EQ(live.nowHour.has_value(), c.nowHour.has_value());
        if (c.nowHour) {
            EXPECT_NEAR(*live.nowHour, *c.nowHour, 1e-9);
        }
        for (const auto* list : {&live.heart, &live.steps, &live.energy}) {
            // The size must hold as well as the count: a list that dropped the day before's hours
            // would still pass the count of board-day values.
            ASSERT_EQ(list->size(), 24u);
            EXPECT_EQ(fromBoardDay(*list), c.boardHours);
        }
        EXPECT_EQ(ids(live.marks), c.marks);
    }
}

TEST(RhythmLiveTest, EdgesOfTheWindow) {
    const ZoneGuard zone("UTC");
    const QDateTime nine(QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc());
    RhythmBoard b = board(QStringLiteral("2026-03-10"));
    // A mark at exactly now: the board day's stays, the day before's goes.
    b.marks = {mark("mine", 9.0, MK::Session), mark("old", 9.0, MK::Session, true)};
    EXPECT_EQ(ids(Rhythm::live(b, nine).marks), QStringList{"mine"});
    // The empty board: stale, 24 empty hours, no marks.
    const RhythmLive empty = Rhythm::live(RhythmBoard::empty(), nine);
    EXPECT_FALSE(empty.nowHour);
    // Hourly(24) holds 24 empty optionals, so this tells hours without a reading from hours that
    // read zero.
    EXPECT_EQ(empty.heart, RhythmBoard::Hourly(24));
    EXPECT_TRUE(empty.marks.empty());
    // Sorting keys: bedtime 22:00 (-2) before a day-before mark at 23:00 (-1);
    // an asleep mark at 01:00 and an awake mark at 13:00 keep their hours; ties keep their order.
    std::vector<Mark> marks = {mark("run", 7, MK::Workout), mark("b", 23, MK::Other, true),
                               mark("bed", 22, MK::Asleep), mark("nap", 1, MK::Asleep),
                               mark("up", 13, MK::Awake),   mark("run2", 7, MK::Workout)};
    // In the order given the keys are 7, -1, -2, 1, 13 and 7. Only a stable sort keeps "run"
    // before "run2", which share the key 7.
    Rhythm::sortMarks(marks);
    EXPECT_EQ(ids(marks), (QStringList{"bed", "b", "nap", "run", "run2", "up"}));
}

TEST(MinuteTickerTest, TicksAtTheStartOfTheNextMinute) {
    const QTimeZone utc = QTimeZone::utc();
    // On an exact minute the wait is a whole minute, not 0, which would make a timer fire again at
    // once. In the last case 15.5 seconds have gone, so 60000 - 15500 = 44500 remain.
    EXPECT_EQ(MinuteTicker::msToNextMinute(QDateTime(QDate(2026, 1, 1), QTime(9, 30), utc)), 60000);
    EXPECT_EQ(MinuteTicker::msToNextMinute(QDateTime(QDate(2026, 1, 1), QTime(9, 30, 59, 999), utc)), 1);
    EXPECT_EQ(MinuteTicker::msToNextMinute(QDateTime(QDate(2026, 1, 1), QTime(9, 30, 15, 500), utc)), 44500);
}

// ---- The dial ----

TEST(DialRulesTest, BarsOpacitiesAndScales) {
    // The expected radii fit a straight line from 136 at 40 bpm to 200 at 170 bpm, held between
    // 140 and 200. 105 bpm is half-way, so 136 + 32 = 168; 48.125 bpm gives 136 + 4 = 140, where
    // the lower limit stops holding. A NaN must come out as a usable radius, here the upper limit.
    for (const auto& [bpm, outer] : std::vector<std::pair<double, double>>{
             {35, 140}, {48.125, 140}, {105, 136 + 32}, {170, 200}, {300, 200}, {std::nan(""), 200}})
        EXPECT_DOUBLE_EQ(Dial::barOuterRadius(bpm), outer) << bpm;
    EXPECT_EQ(Dial::todayBarOpacity(121, false), 1);
    EXPECT_EQ(Dial::todayBarOpacity(105, true), 0.75); // the 90 threshold comes before the sleep rule
    EXPECT_EQ(Dial::todayBarOpacity(60, true), 0.4);
    EXPECT_EQ(Dial::todayBarOpacity(60, false), 0.55);

    // An hour counts as slept as soon as an arc reaches into it: 23.5 to 24 lights hour 23, and 0
    // to 6.2 lights hours 0 to 6. The end at 24 must not reach for a slot after the last one, 23.
    const auto hours = Dial::sleepHours({{"DEEP", 23.5, 24}, {"CORE", 0, 6.2}});
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(hours[size_t(h)], h == 23 || h <= 6) << h;

    RhythmBoard::Hourly none(24), one(24);
    one[9] = 1200;
    // Lists without a value give 1, not 0, so a value divided by the scale stays finite. With
    // values, the largest in the lists passed is the scale.
    EXPECT_EQ(Dial::scaleOf(none, none), 1);
    EXPECT_EQ(Dial::scaleOf(one, none), 1200);
    one[9] = 0.5;
    EXPECT_EQ(Dial::scaleOf(one), 1); // raised to at least 1

    // The centre is at (320, 320), midnight points up and the hours run clockwise, so 6 is a
    // quarter turn: straight to the right by the radius of 100.
    const QPointF six = Dial::point(6, 100);
    EXPECT_NEAR(six.x(), 420, 1e-9);
    EXPECT_NEAR(six.y(), 320, 1e-9);
    // hourAt undoes point at a radius other than the one above: the hour depends on the direction
    // alone.
    EXPECT_NEAR(Dial::hourAt(Dial::point(18.25, 50)), 18.25, 1e-9);
}

TEST(DialRulesTest, ArrowEdgesFaceAwayFromTheCentre) {
    // The dial is cut into quarters centred on 0, 6, 12 and 18. A boundary hour belongs to the
    // quarter it starts: 2.9 is still top and 3 is trailing, while 21 is already top. An hour past
    // 24 wraps, so 30 acts as 6; a negative hour gives top.
    const std::vector<std::pair<double, Dial::Edge>> cases = {
        {6, Dial::Edge::trailing}, {12, Dial::Edge::bottom}, {18, Dial::Edge::leading},
        {21, Dial::Edge::top},     {2.9, Dial::Edge::top},   {3, Dial::Edge::trailing},
        {22.75, Dial::Edge::top},  {-6, Dial::Edge::top},    {30, Dial::Edge::trailing}};
    for (const auto& [hour, edge] : cases)
        EXPECT_EQ(Dial::arrowEdge(hour), edge) << hour;
}

TEST(DialRulesTest, HitSpotsOnTheRingsAndTheMarks) {
    RhythmBoard b;
    b.sleep = {{"DEEP", 22.0, 23.5}, {"REM", 23.5, 24}, {"CORE", 0, 6.5}};
    RhythmLive live;
    live.marks = {mark("run", 18.0, MK::Workout), mark("asleep", 22.0, MK::Asleep),
                  mark("tea", 18.2, MK::Caffeine)};
    // Positions are given as hour and radius, as the dial draws them. The two flags are the sleep
    // and logged layers; both are on unless a check switches one off.
    const auto at = [&](double hour, double radius, bool sleep = true, bool logged = true) {
        return Dial::spotAt(Dial::point(hour, radius), b, live, sleep, logged);
    };
    // A sleep spot's id is made of the stage and the arc's start with one decimal, so two arcs of
    // the same stage stay apart. The sleep ring is centred on 214 and reaches 15 to either side:
    // 200 and 228 hit, 230 misses.
    EXPECT_EQ(at(22.75, 214), QStringLiteral("sleep-DEEP-22.0"));
    EXPECT_EQ(at(23.75, 228), QStringLiteral("sleep-REM-23.5")); // inside the 30-wide band
    EXPECT_EQ(at(3, 200), QStringLiteral("sleep-CORE-0.0"));
    EXPECT_EQ(at(3, 230), std::nullopt);  // between the rings
    EXPECT_EQ(at(12, 214), std::nullopt); // no arc at noon
    EXPECT_EQ(at(3, 214, false), std::nullopt);
    // On the marks' ring, 0.2 hours is about 13 units, so both "run" at 18.0 and "tea" at 18.2
    // cover this point. At 17.8 "tea" is about 26 units away, out of reach, and "run" alone is
    // hit.
    EXPECT_EQ(at(18.0, 252), QStringLiteral("mark-tea")); // overlapping marks: the later one lies on top
    EXPECT_EQ(at(17.8, 252), QStringLiteral("mark-run"));
    EXPECT_EQ(at(22.0, 252), std::nullopt); // asleep and awake marks have no spot
    EXPECT_EQ(at(17.8, 252, true, false), std::nullopt);

    // An arc is anchored at its middle, (22.0 + 23.5) / 2 = 22.75, and the popover's edge is
    // chosen from that hour.
    const auto anchor = Dial::anchorOf(QStringLiteral("sleep-DEEP-22.0"), b, live);
    ASSERT_TRUE(anchor);
    EXPECT_DOUBLE_EQ(anchor->hour, 22.75);
    EXPECT_EQ(Dial::arrowEdge(anchor->hour), Dial::Edge::top);
    EXPECT_EQ(Dial::spotTip(QStringLiteral("mark-run"), live), QStringLiteral("run at 18:00"));
    EXPECT_EQ(Dial::spotTip(QStringLiteral("sleep-DEEP-22.0"), live),
              QStringLiteral("Last night – click for details"));
    EXPECT_EQ(Dial::markLabel(live.marks[0]), QStringLiteral("run, 18:00, "));
}

TEST(DialRulesTest, HoverAndOpenFollowTheirOwnSpot) {
    Dial::SpotState s;
    // A leave clears the hover only if it names the spot now hovered. Without that check the late
    // leave of A would put out B, which the pointer is already on.
    s.enter("mark-a");
    s.enter("mark-b"); // straight from A onto B, A's leave comes late
    s.leave("mark-a");
    EXPECT_EQ(s.hovered, QStringLiteral("mark-b"));
    s.leave("mark-b");
    EXPECT_FALSE(s.hovered);
    s.enter("sleep-DEEP-22.0");
    EXPECT_TRUE(s.sleepLit());

    // The open spot changes by the same rule as the hover: setShown with false closes only the
    // spot it names, and with true it changes nothing here, since the click has already opened A.
    s.click("mark-a");
    s.setShown("mark-a", true); // only a click opens
    s.click("mark-b");          // moves the popover
    EXPECT_TRUE(s.shown("mark-b"));
    s.setShown("mark-a", false); // a stale close leaves B open
    EXPECT_EQ(s.open, QStringLiteral("mark-b"));
    s.setShown("mark-b", false);
    EXPECT_FALSE(s.open);
}

TEST(DialRulesTest, HubAndSummary) {
    RhythmBoard empty;
    empty.date = QStringLiteral("2026-12-14");
    EXPECT_EQ(Dial::hubDuration(empty), QStringLiteral("–"));
    EXPECT_FALSE(Dial::hubMidpoint(empty));
    EXPECT_FALSE(Dial::hubDaylight(empty));
    EXPECT_EQ(Dial::summary(empty), QStringLiteral("24-hour dial ending 14 Dec, 0 things logged"));

    RhythmBoard b = empty;
    RhythmBoard::NightRow old, last;
    // The last row is last night. The older row has 9 hours so that a fallback to an earlier night
    // would show up as "9 h 00" in place of the dash.
    old.sleep = {1, 2};
    old.asleepHours = 9;
    // A night row counts its hours from noon: 11 is 23:00 and 19 is 07:00. The middle, 15, is
    // therefore 03:00, with no special case at midnight.
    last.sleep = {11, 19};
    b.nights = {old, last};
    EXPECT_EQ(Dial::hubDuration(b),
              QStringLiteral("–")); // last night has no hours, the older one does not count
    EXPECT_EQ(Dial::hubMidpoint(b), QStringLiteral("midpoint 03:00"));
    b.nights.back().asleepHours = 7 + 5 / 60.0;
    EXPECT_EQ(Dial::hubDuration(b), QStringLiteral("7 h 05"));
    for (const auto& [span, text] : std::vector<std::pair<RhythmBoard::Span, QString>>{
             {{14, 22}, "midpoint 06:00"}, {{10, 11}, "midpoint 22:30"}}) {
        b.nights.back().sleep = span;
        EXPECT_EQ(Dial::hubMidpoint(b), text);
    }
    // Zero is a measured value and is shown, unlike a missing one, which gives no text at all.
    // 42.5 rounds up to 43. A NaN or a number too large to be minutes becomes a dash instead of
    // being cast to an integer.
    for (const auto& [minutes, text] :
         std::vector<std::pair<double, QString>>{{0, "0 min daylight"},
                                                 {42.5, "43 min daylight"},
                                                 {std::nan(""), "– min daylight"},
                                                 {1e300, "– min daylight"}}) {
        b.daylight = minutes;
        EXPECT_EQ(Dial::hubDaylight(b), text) << minutes;
    }
    // Asleep and awake marks are not counted as logged things, but a mark of the day before is, so
    // this makes two. With no awake mark yet, the sleep times are left out whole.
    b.marks = {mark("a", 1, MK::Session), mark("asleep", 23 + 10 / 60.0, MK::Asleep),
               mark("b", 2, MK::Other, true)};
    EXPECT_EQ(Dial::summary(b), QStringLiteral("24-hour dial ending 14 Dec, 2 things logged"));
    b.marks.push_back(mark("awake", 6 + 55 / 60.0, MK::Awake));
    b.marks.push_back(mark("asleep2", 1, MK::Asleep)); // the first of each kind counts
    EXPECT_EQ(Dial::summary(b),
              QStringLiteral("24-hour dial ending 14 Dec, asleep 23:10 to 06:55, 2 things logged"));
}

// ---- The detail ----

TEST(DialDetailTest, AWorkoutMarkListsItsSessionAndOffersTraining) {
    HealthBoard health;
    TrainingSession s;
    s.id = QStringLiteral("S1");
    s.minutes = 45;
    s.distanceKm = 5.24;
    s.avgHr = 142;
    s.maxHr = 171;
    s.activeKcal = 410;
    s.rpe = 7;
    health.sessions = {s};
    // The 45 minutes set the end of the time range: 18:05 plus 45 minutes is 18:50.
    Mark run = mark("w-S1", 18 + 5 / 60.0, MK::Workout, false, 45);
    run.title = QStringLiteral("Evening Run");
    run.sessionID = QStringLiteral("S1");
    const std::optional<Mark> m = run;
    const TrainingSession* session = DialDetail::sessionOf(health, m);
    // The addresses are compared: sessionOf returns a pointer into the board's own list, not a
    // copy, so the pointer lasts only as long as that list stays unchanged.
    ASSERT_EQ(session, &health.sessions.front());
    EXPECT_EQ(DialDetail::when({}, m), QStringLiteral("18:05–18:50"));
    EXPECT_EQ(DialDetail::facts(m, session, nullptr),
              (std::vector<DialDetail::Fact>{{"Duration", "45 min"},
                                             {"Distance", "5.2 km"},
                                             {"Average heart rate", "142 bpm · max 171"},
                                             {"Active energy", "410 kcal"},
                                             {"Effort", "7 of 10"}}));
    EXPECT_EQ(DialDetail::link(m, session, nullptr, true),
              (DialDetail::Link{QStringLiteral("Training"), DialDetail::Target::training}));
    // The title is lower-cased to sit inside the sentence: "Evening Run" becomes "evening run".
    EXPECT_EQ(DialDetail::question(m),
              QStringLiteral("How did my evening run at 18:05 go, and how does it fit my week?"));

    // Short distance, no max, no session at all.
    s.distanceKm = 0.1;
    // s is separate from the copy stored in health, so these changes reach facts only through the
    // pointer passed to it. Each value that is missing drops its row, or only its part of the row,
    // as with the maximum here.
    s.maxHr.reset();
    s.activeKcal.reset();
    s.rpe.reset();
    EXPECT_EQ(DialDetail::facts(m, &s, nullptr),
              (std::vector<DialDetail::Fact>{{"Duration", "45 min"}, {"Average heart rate", "142 bpm"}}));
    // A maximum without an average gives no heart-rate row, which leaves the duration alone.
    s.avgHr.reset();
    s.maxHr = 170;
    EXPECT_EQ(DialDetail::facts(m, &s, nullptr).size(), 1u);
    // With a session id that finds nothing, the mark's own detail stands in as a single fact
    // labelled by its kind, and there is no Training link because there is no session to show.
    Mark lost = run;
    lost.sessionID = QStringLiteral("gone");
    lost.detail = QStringLiteral("5.2 km");
    EXPECT_EQ(DialDetail::sessionOf(health, lost), nullptr);
    EXPECT_EQ(DialDetail::facts(lost, nullptr, nullptr),
              (std::vector<DialDetail::Fact>{{"Workout", "5.2 km"}}));
    EXPECT_EQ(DialDetail::link(lost, nullptr, nullptr, true), std::nullopt);
}

TEST(DialDetailTest, LastNightListsTheNightAndOffersSleep) {
    RhythmBoard rhythm;
    rhythm.nightDate = QStringLiteral("2026-12-14");
    rhythm.marks = {mark("asleep", 23 + 40 / 60.0, MK::Asleep), mark("awake", 7 + 5 / 60.0, MK::Awake)};
    HealthBoard health;
    SleepNight night;
    night.date = QStringLiteral("2026-12-14");
    night.hours = 7 + 5 / 60.0;
    night.deep = 62;
    night.rem = 95;
    night.awakenings = 2;
    night.resting = 57.5;
    night.recovery = MorningRecovery{81, QStringLiteral("Ready")};
    health.nights = {night};
    // The night is found by its date matching the rhythm board's nightDate, and again the pointer
    // leads into the health board's list.
    const SleepNight* found = DialDetail::nightOf(health, rhythm);
    ASSERT_EQ(found, &health.nights.front());
    // An empty mark stands for last night throughout DialDetail; its times come from the asleep
    // and awake marks.
    EXPECT_EQ(DialDetail::when(rhythm, std::nullopt), QStringLiteral("23:40–07:05"));
    EXPECT_EQ(DialDetail::facts(std::nullopt, nullptr, found),
              (std::vector<DialDetail::Fact>{{"Asleep", "7 h 05"},
                                             {"Deep", "62 min"},
                                             {"REM", "95 min"},
                                             {"Awakenings", "2"},
                                             {"Resting heart rate", "58 bpm"},
                                             {"Recovery", "81 · Ready"}}));
    // Index 4 is the resting heart rate, after Asleep, Deep, REM and Awakenings, so a new row
    // before it would shift this check. 57.4 rounds down where 57.5 above rounds up, and values
    // that are not finite give a dash.
    for (const auto& [resting, text] : std::vector<std::pair<double, QString>>{
             {57.4, "57 bpm"}, {std::nan(""), "– bpm"}, {std::numeric_limits<double>::infinity(), "– bpm"}}) {
        night.resting = resting;
        EXPECT_EQ(DialDetail::sleepFacts(&night)[4].value, text);
    }
    EXPECT_EQ(DialDetail::link(std::nullopt, nullptr, found, true)->name, QStringLiteral("Sleep"));
    // No night drawn, yet nights exist: Open Sleep without facts; no nights at all: no link.
    EXPECT_EQ(DialDetail::link(std::nullopt, nullptr, nullptr, true)->target, DialDetail::Target::sleep);
    EXPECT_EQ(DialDetail::link(std::nullopt, nullptr, nullptr, false), std::nullopt);
    EXPECT_TRUE(DialDetail::facts(std::nullopt, nullptr, nullptr).empty());
    EXPECT_EQ(DialDetail::question(std::nullopt),
              QStringLiteral("How did I sleep last night, and what shaped it?"));
    // This removes the awake mark. With one end of the night unknown, no time range is shown at
    // all.
    rhythm.marks.pop_back();
    EXPECT_EQ(DialDetail::when(rhythm, std::nullopt), QString());
}

TEST(DialDetailTest, OtherMarks) {
    // 23:30 plus 90 minutes passes midnight, so the end wraps to 01:00. "yesterday" comes from the
    // day-before flag, not from that wrap.
    const std::optional<Mark> beer = mark("beer", 23.5, MK::Alcohol, true, 90);
    EXPECT_EQ(DialDetail::when({}, beer), QStringLiteral("23:30–01:00 · yesterday"));
    EXPECT_EQ(DialDetail::link(beer, nullptr, nullptr, true)->name, QStringLiteral("Nutrition"));
    EXPECT_EQ(DialDetail::question(beer),
              QStringLiteral("I logged beer at 23:30. How might it affect my day and sleep?"));
    // Half a minute is too short for a range, so only the start is shown.
    const std::optional<Mark> mood = mark("mood", 18 + 5 / 60.0, MK::Checkin, false, 0.5);
    EXPECT_EQ(DialDetail::when({}, mood), QStringLiteral("18:05"));
    EXPECT_TRUE(DialDetail::facts(mood, nullptr, nullptr).empty());
    // These kinds have no page to open, and the last argument, true for nights that exist, must
    // not lend them the Sleep link.
    for (MK kind : {MK::Session, MK::Checkin, MK::Sunlight, MK::Other})
        EXPECT_EQ(DialDetail::link(mark("x", 1, kind), nullptr, nullptr, true), std::nullopt);
    EXPECT_EQ(DialDetail::factLabel(MK::Sunlight), QStringLiteral("Daylight"));
    EXPECT_EQ(DialDetail::symbol(std::nullopt), QStringLiteral("moon.fill"));
}

// ---- The side card and the nights chart ----

TEST(DayTextsTest, ListTitleAndNightSummaries) {
    RhythmBoard b;
    b.date = QStringLiteral("2026-10-07");
    RhythmLive live;
    EXPECT_EQ(RhythmSide::listTitle(b, live), QStringLiteral("On 7 Oct"));
    // A date that cannot be parsed is shown as it stands. Once nowHour is set, the title no longer
    // looks at the date, which is still "someday" in the last check.
    b.date = QStringLiteral("someday");
    EXPECT_EQ(RhythmSide::listTitle(b, live), QStringLiteral("On someday"));
    live.nowHour = 9;
    EXPECT_EQ(RhythmSide::listTitle(b, live), QStringLiteral("Last 24 hours"));

    RhythmBoard::NightRow n;
    n.label = QStringLiteral("Mon 3");
    // Hours count from noon here too: 11 h 10 after noon is 23:10, and 19 h 05 is 07:05. Likewise
    // the workout at 6 to 7 reads 18:00–19:00 and the caffeine at 2.5 reads 14:30. Parts without a
    // value are left out along with their separator.
    n.sleep = {11 + 10 / 60.0, 19 + 5 / 60.0};
    EXPECT_EQ(NightsChart::summary(n), QStringLiteral("Mon 3: asleep 23:10 to 07:05"));
    n.asleepHours = 7.5;
    n.workouts = {{6, 7}};
    n.lastCaffeine = 2.5;
    EXPECT_EQ(
        NightsChart::summary(n),
        QStringLiteral("Mon 3: asleep 23:10 to 07:05 · 7 h 30 · workout 18:00–19:00 · last caffeine 14:30"));
    EXPECT_EQ(NightsChart::title(b), QStringLiteral("Last 0 nights, noon to noon"));
    // The chart spans 24 hours from noon to noon, so hour 24 lies on its right edge.
    EXPECT_DOUBLE_EQ(NightsChart::x(24, 480), 480);
    EXPECT_EQ(kit::ClockText::clock(24 + 12), QStringLiteral("12:00"));
}

TEST(DaySymbolsTest, EveryMarkKindHasADrawnSymbol) {
    // The kinds are listed by hand, with the empty one for last night, so a new mark kind has to
    // be added here to be covered.
    std::vector<std::optional<MK>> kinds = {std::nullopt};
    for (MK k : {MK::Workout, MK::Session, MK::Caffeine, MK::Alcohol, MK::Checkin, MK::Sunlight, MK::Other,
                 MK::Asleep, MK::Awake})
        kinds.push_back(k);
    for (const auto& kind : kinds) {
        const QString name = DialDetail::symbol(kind);
        // A fresh path for each kind keeps an earlier shape from hiding that this one drew
        // nothing.
        QPainterPath path;
        EXPECT_TRUE(kit::symbolShape(name, path)) << name.toStdString();
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
    }
    QPainterPath path;
    EXPECT_TRUE(kit::symbolShape(QStringLiteral("sun.max"), path));
    EXPECT_TRUE(kit::symbolShape(QStringLiteral("arrow.up.right"), path));
    // An unknown name must be refused, or the checks above would pass for a misspelt symbol.
    EXPECT_FALSE(kit::symbolShape(QStringLiteral("no.such.symbol.fill"), path));
}
