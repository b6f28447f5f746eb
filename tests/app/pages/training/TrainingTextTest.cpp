// The rules of the Training page without a window: the list's kinds, filter,
// month groups and selection; the hero's number, facts and time; the zones;
// the cost, recovery, comparison and week texts; the two charts' specs.

#include "app/pages/training/TrainingText.h"
#include "app/kit/chart/AxisMarks.h"
#include "app/model/TrainingModel.h"
#include "app/pages/training/TrainingCharts.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace vitrel;
namespace Text = vitrel::TrainingText;

namespace {

// An empty clock means no start time. Tests that name neither minutes nor clock get 45 minutes and
// a session whose time of day is left out of its texts.
TrainingSession session(QString id, QString name, QString date, qint64 minutes = 45, QString clock = {}) {
    TrainingSession s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.date = std::move(date);
    s.minutes = minutes;
    s.clock = std::move(clock);
    return s;
}

// The list holds pointers into the vector it was filtered from, so that vector must still be alive
// here. Copying out the ids lets a test compare with a plain list of names.
std::vector<QString> ids(const std::vector<const TrainingSession*>& list) {
    std::vector<QString> out;
    for (const TrainingSession* s : list)
        out.push_back(s->id);
    return out;
}

// Newest first, as the board keeps them: two kinds over two Marches.
std::vector<TrainingSession> board() {
    // Minutes are chosen so that both Marches add up to 75: 45 + 30 in 2026 and 40 + 35 in 2025.
    // Only their keys and titles tell the two groups apart.
    return {session("r3", "Running", "2026-03-20", 45), session("s2", "Strength", "2026-03-12", 30),
            session("r2", "Running", "2026-02-10", 50), session("s1", "Strength", "2025-03-30", 40),
            session("r1", "Running", "2025-03-02", 35)};
}

// A fixed locale keeps weekday and month names the same on every machine.
const QLocale kBritish(QLocale::English, QLocale::UnitedKingdom);

} // namespace

// ---- The list ----

TEST(TrainingListRules, KindsComeInOrderOfFirstAppearance) {
    // r3 brings Running first and s2 brings Strength; the three older sessions repeat those kinds
    // and add nothing.
    EXPECT_EQ(TrainingModel::types(board()), (QStringList{"Running", "Strength"}));
    EXPECT_EQ(TrainingModel::types({}), QStringList());
}

TEST(TrainingListRules, FilterTable) {
    // Kept in a named variable because shown() returns pointers into it; a temporary board() would
    // leave them dangling.
    const auto sessions = board();
    const QStringList types = TrainingModel::types(sessions);
    struct Case {
        QString filter;
        QString effective;
        std::vector<QString> shown;
    };
    const std::vector<Case> cases = {
        {"All", "All", {"r3", "s2", "r2", "s1", "r1"}},
        {"Strength", "Strength", {"s2", "s1"}},
        {"Running", "Running", {"r3", "r2", "r1"}},
        // A kind the last send no longer has reads as every kind.
        {"Cycling", "All", {"r3", "s2", "r2", "s1", "r1"}},
        {"running", "All", {"r3", "s2", "r2", "s1", "r1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        // Two steps, as the filter is kept by name while the kinds can change: first the name is
        // checked against the kinds at hand, then the result picks the rows. The match is exact,
        // so "running" does not find "Running" and falls back to every kind.
        const QString effective = TrainingModel::effectiveFilter(c.filter, types);
        EXPECT_EQ(effective, c.effective);
        EXPECT_EQ(ids(TrainingModel::shown(sessions, effective)), c.shown);
    }
}

TEST(TrainingListRules, MonthsGroupNewestFirstAndTheSameMonthOfTwoYearsApart) {
    const auto sessions = board();
    // Grouping works on the list already filtered and keeps its order, so months and the sessions
    // within them both stay newest first.
    const auto months = TrainingModel::months(TrainingModel::shown(sessions, "All"));
    ASSERT_EQ(months.size(), 3u);
    struct Expect {
        QString key;
        QString title;
        QString detail;
        std::vector<QString> ids;
    };
    // The key holds the year as well as the month, which keeps March 2026 from merging with March
    // 2025. The detail is the count and the summed time: 45 + 30 = 75 minutes reads 1h 15m, while
    // 50 stays below the hour and reads 50 min.
    const std::vector<Expect> expected = {
        {"2026-03", "Mar 2026", "2 · 1h 15m", {"r3", "s2"}},
        {"2026-02", "Feb 2026", "1 · 50 min", {"r2"}},
        {"2025-03", "Mar 2025", "2 · 1h 15m", {"s1", "r1"}},
    };
    for (size_t i = 0; i < months.size(); ++i) {
        EXPECT_EQ(months[i].key, expected[i].key);
        EXPECT_EQ(Text::monthTitle(months[i].key), expected[i].title);
        EXPECT_EQ(Text::monthDetail(months[i]), expected[i].detail);
        EXPECT_EQ(ids(months[i].sessions), expected[i].ids);
    }
    // No sessions give no groups at all, not one empty month.
    EXPECT_TRUE(TrainingModel::months({}).empty());
}

TEST(TrainingListRules, SelectionRepairTable) {
    const auto sessions = board();
    const auto strength = TrainingModel::shown(sessions, "Strength");
    const auto all = TrainingModel::shown(sessions, "All");
    struct Case {
        const char* what;
        const std::vector<const TrainingSession*>* shown;
        std::optional<QString> selected;
        std::optional<QString> kept;
    };
    // The cases hold pointers to these lists, so the lists are declared first and outlive the
    // table.
    const std::vector<const TrainingSession*> none;
    const std::vector<Case> cases = {
        {"a listed selection stays", &all, "r2", "r2"},
        {"back to all keeps it", &all, "s1", "s1"},
        {"another kind moves to the newest shown", &strength, "r2", "s2"},
        {"an id that is gone moves too", &all, "gone", "r3"},
        {"nothing selected takes the newest", &strength, std::nullopt, "s2"},
        {"nothing shown selects nothing", &none, "r2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule looks only at the rows shown. r2 still exists on the board, but under Strength
        // it is not listed, so the selection moves to s2, the first row there.
        EXPECT_EQ(TrainingModel::keptSelection(*c.shown, c.selected), c.kept);
    }
}

TEST(TrainingListRules, SubtitleLeavesOutWhatIsMissing) {
    TrainingSession full = session("a", "Running", "2026-03-05", 45, "07:30");
    full.avgHr = 142;
    EXPECT_EQ(Text::subtitle(full), "5 Mar · 07:30 · 142 bpm");
    // No clock and no heart rate leave just the day, with no separator hanging at its end.
    EXPECT_EQ(Text::subtitle(session("b", "Running", "2026-03-05")), "5 Mar");
    TrainingSession hr = session("c", "Yoga", "2026-09-08");
    hr.avgHr = 98;
    // Written "8 Sep" here, whereas the hero's line takes a locale and gives "8 Sept" in British
    // English.
    EXPECT_EQ(Text::subtitle(hr), "8 Sep · 98 bpm");
    EXPECT_EQ(Text::filterTitle("All"), "All workouts");
    EXPECT_EQ(Text::filterTitle("Running"), "Running");
}

// ---- The hero ----

TEST(TrainingHero, PrimaryAndFactsTable) {
    struct Case {
        QString name;
        std::optional<double> km;
        qint64 minutes;
        Text::Primary primary;
        std::vector<Text::Fact> facts;
    };
    using F = Text::Fact;
    // Distance leads only for a run or ride that is long enough; rowing, and a run of 0.4 km, lead
    // with time and move the distance into the facts. Decimals are picked before rounding: 9.999
    // is below 10, keeps two and reads 10.00, while 10.0 gets one. From 60 minutes the time turns
    // into hours, so 125 reads 2:05.
    const std::vector<Case> cases = {
        {"Running", 10.0, 50, {"10.0", "km"}, {F{"TIME", "50 min", {}}, F{"AVG PACE", "5:00", "/km"}}},
        {"Running", 0.4, 30, {"30", "min"}, {F{"DISTANCE", "0.40", "km"}}},
        {"Cycling", 20, 60, {"20.0", "km"}, {F{"TIME", "1h", {}}, F{"AVG SPEED", "20.0", "km/h"}}},
        {"Rowing", 5, 40, {"40", "min"}, {F{"DISTANCE", "5.00", "km"}}},
        {"Running", 9.999, 52, {"10.00", "km"}, {F{"TIME", "52 min", {}}, F{"AVG PACE", "5:12", "/km"}}},
        {"Strength", std::nullopt, 59, {"59", "min"}, {}},
        {"Strength", std::nullopt, 60, {"1:00", "h"}, {}},
        {"Strength", std::nullopt, 125, {"2:05", "h"}, {}},
        // A distance with no time has no pace or speed to show.
        {"Running", 5, 0, {"5.00", "km"}, {F{"TIME", "0 min", {}}}},
        {"Cycling", 5, 0, {"5.00", "km"}, {F{"TIME", "0 min", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.name).arg(c.minutes).toStdString());
        TrainingSession s = session("x", c.name, "2026-03-05", c.minutes);
        // Set for every case, also when it is empty, which stands for a session with no distance.
        s.distanceKm = c.km;
        EXPECT_EQ(Text::primary(s), c.primary);
        EXPECT_EQ(Text::heroFacts(s), c.facts);
    }
}

TEST(TrainingHero, HeartRateIntensityAndEnergyFacts) {
    TrainingSession s = session("x", "Strength", "2026-03-05", 40);
    s.maxHr = 170; // without an average: no heart-rate fact
    // 0.6 would round to 1 minute but gives no fact, so being above zero is not enough. The 1.5
    // set below does count and rounds up to 2 min.
    s.highIntensityMinutes = 0.6;
    EXPECT_TRUE(Text::heroFacts(s).empty());
    s.avgHr = 131;
    s.highIntensityMinutes = 1.5;
    s.activeKcal = 320;
    using F = Text::Fact;
    EXPECT_EQ(Text::heroFacts(s), (std::vector<F>{F{"AVG HR", "131", "max 170"}, F{"IN Z4+", "2 min", {}},
                                                  F{"ACTIVE", "320", "kcal"}}));
    // The peak is only an addition to the average: without it the fact stays and its last part is
    // empty, whereas a peak without an average gave no fact at all.
    s.maxHr.reset();
    EXPECT_EQ(Text::heroFacts(s).front(), (F{"AVG HR", "131", {}}));
}

TEST(TrainingHero, WhenTable) {
    struct Case {
        QString date;
        QString clock;
        qint64 minutes;
        QString when;
    };
    // The end is the clock plus the minutes: 06:05 and 125 give 08:10, and 23:30 and 45 run past
    // midnight to 00:15 without naming a second day. A clock that is not plain hours and minutes
    // is shown as it stands with no end. A date that cannot be read is shown alone, even when
    // there is a clock.
    const std::vector<Case> cases = {
        {"2025-03-04", "07:30", 45, "Tue 4 Mar · 07:30–08:15"},
        {"2025-03-04", "23:30", 45, "Tue 4 Mar · 23:30–00:15"},
        {"2025-03-04", "", 45, "Tue 4 Mar"},
        {"2025-03-04", "7h30", 45, "Tue 4 Mar · 7h30"},
        {"2025-03-04", "7:30:15", 45, "Tue 4 Mar · 7:30:15"},
        {"2026-09-08", "06:05", 125, "Tue 8 Sept · 06:05–08:10"},
        {"not a day", "07:30", 45, "not a day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when.toStdString());
        EXPECT_EQ(Text::when(session("x", "Running", c.date, c.minutes, c.clock), kBritish), c.when);
    }
}

TEST(TrainingHero, BadgeSourceQuestionAndFelt) {
    TrainingSession s = session("x", "Running", "2026-03-04", 45);
    EXPECT_EQ(Text::loadBadge(s), std::nullopt);
    // Rounded to a whole number, so 84.96 reads 85.
    s.load = 84.96;
    EXPECT_EQ(Text::loadBadge(s), "LOAD 85");
    s.loadEstimated = true;
    EXPECT_EQ(Text::loadBadge(s), "LOAD 85 · EST");
    EXPECT_EQ(Text::source(s), "Logged by you");
    s.fromHealth = true;
    EXPECT_EQ(Text::source(s), "Apple Health");
    // The kind is put in lower case to fit inside the sentence.
    EXPECT_EQ(Text::question(s), "Tell me about my running on 4 Mar: how hard was it and how did I recover?");

    EXPECT_FALSE(Text::showsFelt(s));
    // The field is set but holds a null string, which counts as no notes; having a value is not
    // enough.
    s.notes = QString();
    EXPECT_FALSE(Text::showsFelt(s));
    s.notes = QStringLiteral("   "); // blank but not empty: shown
    EXPECT_TRUE(Text::showsFelt(s));
    // Notes are cleared so that only the rating can bring up the card. A rating of 0 is still an
    // answer, so the test is whether one was given, not whether it is above zero.
    s.notes.reset();
    s.rpe = 0;
    EXPECT_TRUE(Text::showsFelt(s));
    EXPECT_EQ(Text::effortText(0), "Effort 0/10");
}

// ---- Effort and zones ----

TEST(TrainingZones, RangesAndLinesForAgeThirty) {
    PersonProfile profile;
    profile.age = 30;
    const auto zones = TrainingCharts::zonesFor(profile);
    ASSERT_TRUE(zones);
    EXPECT_EQ(zones->maximum, 187);
    // Four floors divide five zones. They match 60, 70, 80 and 90 percent of 187 after rounding:
    // 112.2, 130.9, 149.6 and 168.3.
    EXPECT_EQ(zones->floors, (Text::Floors{112, 131, 150, 168}));
    EXPECT_EQ(Text::maxHrNote(zones->maximum), "max HR 187 · estimated from your age");
    // Each range ends one beat below the next floor, so zone 2 runs from 112 to 131 - 1 = 130. The
    // lowest has no floor and the highest no ceiling.
    const QStringList ranges{"under 112 bpm", "112–130 bpm", "131–149 bpm", "150–167 bpm", "168+ bpm"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Text::zoneRange(k, zones->floors), ranges[k]);
    // Zones are counted from 0, so 5 asks for a sixth, which the four floors cannot describe.
    EXPECT_EQ(Text::zoneRange(5, zones->floors), std::nullopt);

    struct Line {
        double bpm;
        QString line;
    };
    // A floor belongs to the zone it opens, and the reading is compared unrounded: 130.9 is still
    // zone 2 although it would print as 131, and 131 is zone 3. Readings above the estimated
    // maximum stay in zone 5.
    for (const Line& l : std::vector<Line>{{90, "Zone 1 · Recovery"},
                                           {112, "Zone 2 · Aerobic"},
                                           {130.9, "Zone 2 · Aerobic"},
                                           {131, "Zone 3 · Tempo"},
                                           {167.9, "Zone 4 · Threshold"},
                                           {168, "Zone 5 · VO₂max"},
                                           {200, "Zone 5 · VO₂max"}})
        EXPECT_EQ(Text::zoneLine(l.bpm, zones->floors), QStringList{l.line}) << l.bpm;
    // Without floors there is no line at all, so a tip can append the result without checking it
    // first.
    EXPECT_EQ(Text::zoneLine(150, std::nullopt), QStringList());
    EXPECT_EQ(TrainingCharts::zonesFor(PersonProfile{}), std::nullopt);
}

TEST(TrainingZones, RowsWithPercentagesFadingAndASixthZone) {
    TrainingSession s = session("x", "Running", "2026-03-04");
    // The total is 35 minutes: 10 is 28.6 percent, 20 is 57.1 and 5 is 14.3, shown as 29, 57 and
    // 14. Zones without minutes keep their row and are faded.
    s.zoneMinutes = {0, 10, 20, 5, 0};
    const Text::Floors floors{112, 131, 150, 168};
    const auto rows = Text::zoneRows(s, floors);
    ASSERT_EQ(rows.size(), 5u);
    const QStringList percents{"0%", "29%", "57%", "14%", "0%"};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(rows[k].percentText, percents[int(k)]);
        EXPECT_EQ(rows[k].faded, k == 0 || k == 4);
    }
    EXPECT_EQ(rows[2].label, "Zone 3 · Tempo");
    EXPECT_EQ(rows[2].range, "131–149 bpm");
    EXPECT_EQ(rows[2].minutesText, "20 min");
    // The bar uses the exact share of the total, not the rounded percentage and not a share of the
    // longest zone.
    EXPECT_DOUBLE_EQ(rows[2].fraction, 20.0 / 35);

    // A sixth zone from the phone: named after the top zone, with no range of its own.
    s.zoneMinutes = {5, 10, 15, 8, 2, 3};
    // The minutes now add up to 43, so the last zone's 3 make 6.98 percent, shown as 7%. The fifth
    // zone keeps its open range even with a sixth one after it.
    const auto six = Text::zoneRows(s, floors);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[5].label, "Zone 6 · VO₂max");
    EXPECT_EQ(six[5].range, std::nullopt);
    EXPECT_EQ(six[5].percentText, "7%");
    EXPECT_EQ(six[4].range, "168+ bpm");
    // Without an age there is no range under any label.
    for (const auto& row : Text::zoneRows(s, std::nullopt))
        EXPECT_EQ(row.range, std::nullopt);
}

TEST(TrainingZones, PointsPairSamplesWithMinutesOrPositions) {
    TrainingSession s = session("x", "Running", "2026-03-04");
    // No minutes are given for these samples, so each one's position, 0 to 29, serves as its x
    // value.
    for (int i = 0; i < 30; ++i)
        s.spark.push_back(100 + i);
    auto pts = Text::points(s);
    ASSERT_EQ(pts.size(), 30u);
    EXPECT_EQ(pts.front(), QPointF(0, 100));
    EXPECT_EQ(pts.back(), QPointF(29, 129));

    s.spark.resize(38);
    // Now 38 samples meet 40 minutes. Pairing stops at the shorter of the two, so neither list is
    // read past its end.
    s.sparkMinutes.assign(40, 1.5);
    EXPECT_EQ(Text::points(s).size(), 38u);

    TrainingSession one = session("y", "Running", "2026-03-04");
    // One sample is too few to draw, but zone minutes alone are enough to show the card, as the
    // second check proves.
    one.spark = {120};
    EXPECT_FALSE(Text::showsEffort(one));
    one.zoneMinutes = {0, 10, 20, 5, 0};
    EXPECT_TRUE(Text::showsEffort(one));
}

TEST(TrainingZones, DomainAndBands) {
    const std::vector<QPointF> pts{{0, 95}, {1, 160}, {2, 120}};
    const Text::Domain domain = Text::heartDomain(pts);
    // The range reaches 8 beats past the lowest and highest sample: 95 - 8 = 87 and 160 + 8 = 168.
    EXPECT_EQ(domain, (Text::Domain{87, 168}));
    // Bands carry a zone index counted from 0, so 1 is zone 2. The lowest zone gets no band,
    // although 87 to 112 is in view.
    const auto bands = Text::zoneBands({112, 131, 150, 168}, 187, domain);
    // Zone 5 (168 to 187) lies above the domain; zone 4 runs to its top.
    EXPECT_EQ(bands, (std::vector<Text::Band>{{1, 112, 131}, {2, 131, 150}, {3, 150, 168}}));
    // Both limits cut here: zone 4 starts at the bottom of the range, 160 instead of 150, and zone
    // 5 ends at the maximum of 187, not at the range's top of 200.
    EXPECT_EQ(Text::zoneBands({112, 131, 150, 168}, 187, {160, 200}),
              (std::vector<Text::Band>{{3, 160, 168}, {4, 168, 187}}));
}

// ---- Cost and recovery ----

TEST(TrainingCost, ScaleValuesAndDifferences) {
    // The first number is the value and the second the usual one it is measured against. Equal
    // numbers give a difference with a plus sign, not a bare 0.
    WorkoutInsights::CostRow hrv{"hrv", "HRV", 50, 50, "ms", 0, true, "flat"};
    const auto scale = Text::costScale(hrv);
    EXPECT_NEAR(scale.x(50, 350), 200, 1e-9); // 0.2 / 0.35 of the bar
    EXPECT_EQ(Text::costDifference(hrv), "+0");

    // Both numbers are 0, which would make the span 0 and the position a division by zero. The
    // smallest span of 0.001 prevents that and puts the value at the left end.
    WorkoutInsights::CostRow zero{"deep", "Deep sleep", 0, 0, "min", 0, true, "flat"};
    EXPECT_DOUBLE_EQ(Text::costScale(zero).span, 0.001);
    EXPECT_DOUBLE_EQ(Text::costScale(zero).x(0, 300), 0);

    struct Case {
        WorkoutInsights::CostRow row;
        QString value;
        QString diff;
    };
    // The sign comes from the exact difference and the digits from the rounded one: 55.2 - 55.5 =
    // -0.3 reads "−0". Halves round away from zero, so 40 - 46.5 = -6.5 reads "−7". The number
    // after the unit sets the decimals, 1 for hours and 0 for the others.
    const std::vector<Case> cases = {
        {{"sleep", "Sleep", 7.43, 7.1, "h", 1, true, "flat"}, "7.4 h", "+0.3"},
        {{"rhr", "Resting HR", 55.2, 55.5, "bpm", 0, false, "flat"}, "55 bpm", "−0"},
        {{"hrv", "HRV", 40, 46.5, "ms", 0, true, "bad"}, "40 ms", "−7"},
        {{"sleep", "Sleep", 7.0, 7.0, "h", 1, true, "flat"}, "7.0 h", "+0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(Text::costValue(c.row, c.row.value, true), c.value);
        EXPECT_EQ(Text::costDifference(c.row), c.diff);
    }
}

TEST(TrainingRecovery, SentencesForDropsAndReasons) {
    // The drop is stored as a positive number and shown with a true minus sign, not a hyphen.
    EXPECT_EQ(Text::recoveryDrop(23), "−23");
    // Both limits belong to the better side: 20 is already good and 12 is still usual, while 19
    // and 11 fall one step lower.
    EXPECT_EQ(Text::recoverySentence(20), "A drop of 20 or more is a sign of good fitness.");
    EXPECT_EQ(Text::recoverySentence(19), "Within the usual range.");
    EXPECT_EQ(Text::recoverySentence(12), "Within the usual range.");
    EXPECT_EQ(Text::recoverySentence(11), "On the slow side. One reading means little; watch the trend.");
    const QString none = "No recovery reading for this session.";
    const QString stopped = "Not measured: the watch stopped recording heart rate when the workout ended.";
    EXPECT_EQ(Text::recoveryReason(std::nullopt), none);
    EXPECT_EQ(Text::recoveryReason(QStringLiteral("no_tail")), stopped);
    EXPECT_EQ(Text::recoveryReason(QStringLiteral("no_samples")), stopped);
    // An unknown reason reads the same as none, so a new code from the phone never appears raw on
    // the page.
    EXPECT_EQ(Text::recoveryReason(QStringLiteral("something_else")), none);
    EXPECT_TRUE(
        Text::recoveryReason(QStringLiteral("effort_low")).startsWith("Not measured: the session didn't"));
}

// ---- Comparison and week ----

TEST(TrainingCompare, RowsTable) {
    TrainingSession me = session("me", "Running", "2026-03-05", 40);
    // The list contains the shown session too, and the comparison has to leave it out of the
    // average: only the two others count, (45 + 44) / 2 = 44.5, shown as 45 min.
    std::vector<TrainingSession> all{me, session("a", "Running", "2026-03-01", 45),
                                     session("b", "Running", "2026-02-20", 44)};
    // No loads at all: dashes and no hardest row.
    auto c = WorkoutInsights::comparison(me, all);
    ASSERT_TRUE(c);
    EXPECT_EQ(Text::compareTitle(me), "Vs your other running sessions");
    EXPECT_EQ(Text::compareRows(me, *c),
              (std::vector<Text::CompareRow>{{"This one", "—", "40 min"}, {"Average (2)", "—", "45 min"}}));
    // Others with loads: the hardest is the other with the higher load.
    all[1].load = 60;
    all[2].load = 80;
    // Worked out again after each change to the sessions. The average load is (60 + 80) / 2 = 70,
    // and b with 80 becomes the hardest; the shown session still has no load and keeps its dash.
    c = WorkoutInsights::comparison(me, all);
    EXPECT_EQ(Text::compareRows(me, *c),
              (std::vector<Text::CompareRow>{{"This one", "—", "40 min"},
                                             {"Average (2)", "70", "45 min"},
                                             {"Hardest · 20 Feb", "80", "44 min"}}));
    // The shown session is the hardest: its own day and numbers.
    me.load = 95;
    // The list holds a copy, so the new load has to be written back into it as well. 95 then beats
    // 80, and the shown session names itself as the hardest.
    all[0] = me;
    c = WorkoutInsights::comparison(me, all);
    EXPECT_EQ(Text::compareRows(me, *c).back(), (Text::CompareRow{"Hardest · 5 Mar", "95", "40 min"}));
}

TEST(TrainingWeek, DetailTipsAndChart) {
    TrainingSession me = session("me", "Running", "2026-03-05", 40); // a Thursday
    me.load = 80;
    // A session of another kind and without a load: the week counts every kind, so it adds its 30
    // minutes to the time and nothing to the load.
    TrainingSession unloaded = session("u", "Yoga", "2026-03-03", 30);
    const std::vector<TrainingSession> all{me, unloaded};
    const auto days = WorkoutInsights::weekLoad(me, all);
    // Seven days from Monday, whatever was trained, so index 1 is Tuesday 3 March and index 3 the
    // Thursday of the shown session.
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(Text::weekDetail(days), "80 total · 1h 10m");
    const auto tips = Text::weekTips(days);
    ASSERT_EQ(tips.size(), 7u);
    // A day without any session says so in words, unlike Tuesday below, which had a session and
    // shows a load of 0.
    EXPECT_EQ(tips[0].lines, QStringList{"Rest day"});
    EXPECT_EQ(tips[1].title, "3 Mar");
    EXPECT_EQ(tips[1].lines, (QStringList{"Load 0", "30 min"})); // sessions without a load
    EXPECT_EQ(tips[3].lines, (QStringList{"Load 80", "40 min"}));

    const kit::ChartSpec spec = TrainingCharts::weekSpec(days, me.date, kBritish);
    ASSERT_EQ(spec.marks.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        const auto& bar = std::get<kit::BarMark>(spec.marks[i]);
        // Only the shown session's day is drawn at full strength; the others are dimmed, with or
        // without a session. std::get throws if a mark is not a bar.
        EXPECT_DOUBLE_EQ(bar.opacity, i == 3 ? 1.0 : 0.3);
        EXPECT_DOUBLE_EQ(bar.widthRatio, 0.55);
    }
    ASSERT_EQ(spec.xAxis.ticks.size(), 7u);
    EXPECT_EQ(spec.xAxis.ticks.front().label, "Mon");
    EXPECT_FALSE(spec.xAxis.grid);
    EXPECT_EQ(TrainingCharts::weekTips(days).size(), 7u);

    const TrainingSession lost = session("l", "Running", "someday");
    // A date that cannot be read belongs to no week, so nothing from the list is counted and the
    // totals are zero instead of an error.
    EXPECT_EQ(Text::weekDetail(WorkoutInsights::weekLoad(lost, all)), "0 total · 0 min");
    EXPECT_TRUE(TrainingCharts::weekSpec({}, lost.date).marks.empty());
}

TEST(TrainingCharts, HeartChartDrawsBandsBehindAnAreaAndALine) {
    // The same three heart rates as in the domain test, so the axis again runs from 87 to 168 and
    // three bands fit into it.
    const std::vector<QPointF> pts{{0, 95}, {10, 160}, {20, 120}};
    PersonProfile profile;
    profile.age = 30;
    const auto zones = TrainingCharts::zonesFor(profile);
    const kit::ChartSpec spec = TrainingCharts::heartSpec(pts, zones);
    // Marks are painted in list order, so the bands must come first to lie behind the area and the
    // line. The indexes used below depend on this order.
    ASSERT_EQ(spec.marks.size(), 5u); // three bands, the area, the line
    EXPECT_EQ(std::get<kit::RectangleMark>(spec.marks[2]).yStart, 150);
    EXPECT_EQ(std::get<kit::RectangleMark>(spec.marks[2]).yEnd, 168);
    const auto& area = std::get<kit::AreaMark>(spec.marks[3]);
    // The area is filled down to the bottom of the axis, 87, and not to zero, which lies far
    // outside the visible range.
    EXPECT_EQ(area.points.front().yLow, 87);
    EXPECT_EQ(area.curve, kit::kSharedCurve);
    const auto& line = std::get<kit::LineMark>(spec.marks[4]);
    EXPECT_DOUBLE_EQ(line.lineWidth, 1.8);
    // Area and line use the same curve; with different ones the line would drift away from the
    // edge of the fill between samples.
    EXPECT_EQ(line.curve, kit::kSharedCurve);
    EXPECT_TRUE(spec.clip);
    EXPECT_EQ(std::get<kit::LinearScale>(spec.y), (kit::LinearScale{87, 168}));
    for (const kit::Tick& t : spec.xAxis.ticks)
        EXPECT_TRUE(t.label.endsWith(" min")) << t.label.toStdString();

    const auto tips = TrainingCharts::heartTips(pts, zones);
    // One tip for each sample, with its position as the id. The middle one sits at minute 10 with
    // 160 bpm, which is between the floors 150 and 168 and so in zone 4.
    ASSERT_EQ(tips.size(), 3u);
    EXPECT_EQ(tips[1].id, "1");
    EXPECT_EQ(tips[1].title, "10 min");
    EXPECT_EQ(tips[1].lines, (QStringList{"160 bpm", "Zone 4 · Threshold"}));
    // Without zones the tip keeps the heart rate and drops only the zone line.
    EXPECT_EQ(TrainingCharts::heartTips(pts, std::nullopt)[1].lines, QStringList{"160 bpm"});
    // Without an age: no bands.
    EXPECT_EQ(TrainingCharts::heartSpec(pts, std::nullopt).marks.size(), 2u);
}
