// The sleep page's texts, numbers and charts, worked out without a window:
// the hero and the list, the stage and restorative cards, the vitals and the
// morning, the week's need and debt, the comparison and the history.

#include "app/pages/sleep/SleepRules.h"
#include "app/kit/ink/Theme.h"
#include "app/model/SleepModel.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace vitrel;
using namespace vitrel::SleepRules;

namespace {

// This is the true minus sign, U+2212. Expected texts for negative differences must use it, since
// an ASCII hyphen looks much the same but fails the comparison.
const QString kMinus = QStringLiteral("\u2212");
// The em dash stands for a missing value in the vitals and comparison rows. Time spans and a
// non-finite duration use the en dash, U+2013, so the two can't be swapped in expectations.
const QString kDash = QStringLiteral("\u2014");

// Sets the date and hours alone and leaves the other fields at their defaults, so a test fills in
// just what it checks and an absent measurement stays absent.
SleepNight night(const QString& date, std::optional<double> hours = std::nullopt) {
    SleepNight n;
    n.date = date;
    n.hours = hours;
    return n;
}

// Days count from 1, hence the minus one: day(1) is 2026-03-01 and day(20) is 2026-03-20. The ISO
// text is the form in which nights are looked up and selected.
QString day(int d) {
    return QDate(2026, 3, 1).addDays(d - 1).toString(Qt::ISODate);
}

// Nights of March, newest first, with the given hours (index 0 = 1 Mar).
std::vector<SleepNight> march(const std::vector<std::optional<double>>& hours) {
    std::vector<SleepNight> out;
    // Walks backwards so the last value given comes out first: march({7, 8, 6}) yields 3 Mar with
    // 6 h, 2 Mar with 8 h, 1 Mar with 7 h. The index is a signed int because it must reach -1 to
    // end the loop, also when the list is empty.
    for (int i = int(hours.size()) - 1; i >= 0; --i)
        out.push_back(night(day(i + 1), hours[size_t(i)]));
    return out;
}

// Each row's debt is taken as given and isn't worked out from its hours and the need. Tests can
// therefore place a debt right at a limit, but must keep the hours plausible themselves.
SleepInsights::DebtWeek weekOf(std::vector<SleepInsights::DebtNight> rows, double need = 8,
                               bool floor = false) {
    SleepInsights::DebtWeek w;
    w.nights = std::move(rows);
    w.need = need;
    w.floor = floor;
    // Sums over w.nights, since rows has been moved from by now. The total stays unrounded, which
    // the debt chip's colour depends on.
    for (const auto& r : w.nights)
        w.totalDebt += r.debtMinutes;
    return w;
}

} // namespace

// ---- Hero and list ----

TEST(SleepRulesTest, TimeAsleepIsRoundedToTheMinuteSoHeroAndListAgree) {
    // The hero shows hours and a two-digit minute text apart, while the list shows one duration
    // that drops a zero part. Both must come from the same rounded minute.
    struct Case {
        std::optional<double> hours;
        qint64 h;
        const char* m;
        const char* list;
    };
    // 7.999 h is 479.94 minutes and rounds to 480, so the hero reads 8 and 00 and the list 8h.
    // Rounding the minutes after splitting off the hours could give 7h 60m instead. A night
    // without hours has an empty list line, but the hero still gets zeros.
    const Case cases[] = {
        {8.2, 8, "12", "8h 12m"}, // 8.2 × 60 is 491.99999999999994
        {7.999, 8, "00", "8h"},   {0.25, 0, "15", "15 min"},
        {7.5, 7, "30", "7h 30m"}, {std::nullopt, 0, "00", ""},
    };
    for (const Case& c : cases) {
        const SleepNight n = night(QStringLiteral("2026-03-05"), c.hours);
        const Asleep a = asleep(n);
        EXPECT_EQ(a.hours, c.h);
        EXPECT_EQ(a.minutesText, QString::fromLatin1(c.m));
        EXPECT_EQ(detailLine(n), QString::fromLatin1(c.list));
    }
    // NaN has to be caught before any conversion to whole minutes, because casting it to an
    // integer is undefined in C++. The hero falls back to 0 hours, while a duration text for
    // infinity becomes a dash.
    SleepNight wild = night(QStringLiteral("2026-03-05"), std::nan(""));
    EXPECT_EQ(asleep(wild).hours, 0);
    EXPECT_EQ(hoursDuration(std::numeric_limits<double>::infinity()), QStringLiteral("\u2013"));
}

TEST(SleepRulesTest, HeroTitleSpanFactsAndQuestion) {
    SleepNight n = night(QStringLiteral("2026-03-05"), 7.5);
    EXPECT_EQ(heroTitle(n), QStringLiteral("Night of 5 Mar"));
    n.source = QStringLiteral("Apple Watch");
    EXPECT_EQ(heroTitle(n), QStringLiteral("Night of 5 Mar \u00B7 Apple Watch"));
    EXPECT_EQ(question(n), QStringLiteral("How did I sleep on the night of 5 Mar, and what shaped it?"));

    // A span needs both ends: it is absent with neither time set, and still absent with the start
    // alone.
    EXPECT_EQ(span(n), std::nullopt);
    n.start = QDateTime(QDate(2026, 3, 5), QTime(23, 10), QTimeZone::systemTimeZone());
    EXPECT_EQ(span(n), std::nullopt); // no end
    // 7 h 45 min after 23:10 is 06:55 the next day, so the span also has to read well across
    // midnight.
    n.end = n.start->addSecs(7 * 3600 + 45 * 60);
    EXPECT_EQ(span(n), QStringLiteral("23:10 \u2013 06:55"));
    // 464.5 minutes rounds up to 465, which is 7h 45m; cutting off the half would show 7h 44m.
    n.inBedMinutes = 464.5;
    EXPECT_EQ(span(n), QStringLiteral("23:10 \u2013 06:55 \u00B7 7h 45m in bed"));

    // Missing measurements leave a fact's value unset, not zero or an empty text, so the page can
    // tell "not recorded" from a real 0.
    for (const Fact& f : facts(night(QStringLiteral("2026-03-05"))))
        EXPECT_EQ(f.value, std::nullopt) << f.label.toStdString();
    n.efficiency = 91;
    n.latencyMinutes = 12;
    n.awakenings = 3;
    // A heart value keeps its decimal only when it has one: 48.5 stays as it is, 52.0 reads 52.
    n.hrv = 48.5;
    n.resting = 52.0;
    const std::vector<Fact> expected = {
        {QStringLiteral("Efficiency"), QStringLiteral("91%")},
        {QStringLiteral("Fell asleep"), QStringLiteral("12 min")},
        {QStringLiteral("Wake-ups"), QStringLiteral("3")},
        {QStringLiteral("HRV"), QStringLiteral("48.5 ms")},
        {QStringLiteral("Resting HR"), QStringLiteral("52 bpm")},
    };
    EXPECT_EQ(facts(n), expected);

    // 7.533 h is 451.98 minutes, rounded to 452, or 7h 32m. Once the hours are reset below, the
    // separator dot must go along with them.
    SleepNight scored = night(QStringLiteral("2026-03-05"), 7.533);
    scored.score = 85;
    EXPECT_EQ(detailLine(scored), QStringLiteral("7h 32m \u00B7 score 85"));
    scored.hours.reset();
    EXPECT_EQ(detailLine(scored), QStringLiteral("score 85"));
}

TEST(SleepRulesTest, TheShownNightAndTheRequestOnAppear) {
    const auto nights = march({7, 8, 6});
    // With no nights there is nothing to fall back to and the result is null, so a caller must
    // check it before use. With nights present, an unset or unknown date gives the newest one.
    EXPECT_EQ(SleepModel::shown({}, QStringLiteral("2026-03-01")), nullptr);
    EXPECT_EQ(SleepModel::shown(nights, std::nullopt)->date, day(3));
    EXPECT_EQ(SleepModel::shown(nights, day(2))->date, day(2));
    EXPECT_EQ(SleepModel::shown(nights, QStringLiteral("1999-01-01"))->date, day(3));
    // A remembered date survives only if its night is still in the list. Otherwise the newest
    // night takes its place, and an empty list clears the selection even when a date was
    // remembered.
    EXPECT_EQ(SleepModel::appearSelection(nights, day(1)), day(1));
    EXPECT_EQ(SleepModel::appearSelection(nights, QStringLiteral("1999-01-01")), day(3));
    EXPECT_EQ(SleepModel::appearSelection(nights, std::nullopt), day(3));
    EXPECT_EQ(SleepModel::appearSelection({}, day(1)), std::nullopt);
}

// ---- Stages and restorative ----

TEST(SleepRulesTest, StageRowsScaleShareAndUsual) {
    // Deep, core and REM add up to 300 minutes asleep. The 25 awake minutes stay out of that sum,
    // which is why the shares divide by 300 and the Awake row has no share.
    SleepNight n = night(QStringLiteral("2026-03-05"));
    n.deep = 40;
    n.core = 200;
    n.rem = 60;
    n.awake = 25;
    // Only Deep has a usual range here, so the Core row must come without one and not borrow its
    // neighbour's.
    std::map<QString, SleepInsights::StageRange> usual{{QStringLiteral("Deep"), {50, 40, 60}}};
    const auto rows = stageRows(n, usual);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Deep"));
    EXPECT_DOUBLE_EQ(rows[0].maximum, 210); // max(50, 0.7 × 300)
    EXPECT_DOUBLE_EQ(*rows[0].share, 40.0 / 300);
    EXPECT_TRUE(rows[0].usual.has_value());
    EXPECT_FALSE(rows[1].usual.has_value());
    EXPECT_EQ(rows[3].name, QStringLiteral("Awake"));
    EXPECT_EQ(rows[3].share, std::nullopt);

    SleepNight only = night(QStringLiteral("2026-03-05"));
    // A recorded 0 still earns a row, unlike an unset stage. With no sleep minutes 0.7 × 0 would
    // leave the scale at zero; the maximum of 10 keeps a bar's length from being divided by it.
    only.awake = 0;
    const auto awake = stageRows(only, {});
    ASSERT_EQ(awake.size(), 1u);
    EXPECT_DOUBLE_EQ(awake[0].maximum, 10);
    EXPECT_EQ(awake[0].share, std::nullopt);
}

TEST(SleepRulesTest, LandmarkChipsAndBlocks) {
    SleepNight n = night(QStringLiteral("2026-03-05"));
    EXPECT_TRUE(landmarkChips(n).empty());
    EXPECT_EQ(stagesDetail(n), std::nullopt);
    // The two zeros are treated differently: falling asleep in 0 minutes is worth a chip, 0
    // wake-ups is not. That leaves two chips below.
    n.latencyMinutes = 0;
    n.awakenings = 0;
    n.start = QDateTime(QDate(2026, 3, 5), QTime(23, 40), QTimeZone::systemTimeZone());
    // After the stage name come the length in minutes and the offset from the start of the night,
    // also in minutes; the offset may be missing.
    n.segments = {{0, QStringLiteral("CORE"), 12, 0.0}};
    EXPECT_EQ(stagesDetail(n), QStringLiteral("1 stage blocks"));
    std::vector<Chip> chips = landmarkChips(n);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0].text, QStringLiteral("Fell asleep in 0 min"));
    EXPECT_EQ(chips[1].text, QStringLiteral("1 sleep blocks"));
    // This block starts 12 minutes into a night that began at 23:40, hence the chip's 23:52. The
    // time is the start plus the offset, so it needs both.
    n.segments.push_back({1, QStringLiteral("Deep"), 30, 12.0});
    n.segments.push_back({2, QStringLiteral("AWAKE"), 5, 42.0});
    n.segments.push_back({3, QStringLiteral("awake"), 7, std::nullopt});
    n.awakenings = 2;
    chips = landmarkChips(n);
    ASSERT_EQ(chips.size(), 4u);
    EXPECT_EQ(chips[1], (Chip{QStringLiteral("First deep at 23:52"), Ink::Deep}));
    // The number is neither that of all segments, 4, nor that of the segments asleep, 2.
    EXPECT_EQ(chips[2].text, QStringLiteral("3 sleep blocks"));
    EXPECT_EQ(chips[3], (Chip{QStringLiteral("2 wake-ups"), Ink::Awake}));
    n.start.reset();
    EXPECT_EQ(landmarkChips(n).size(), 3u); // no first-deep chip without a start
}

TEST(SleepRulesTest, RestorativeShareRoundsHalvesAwayFromZero) {
    SleepNight n = night(QStringLiteral("2026-03-05"), 7.5);
    n.deep = 40;
    n.rem = 55;
    // 40 + 55 is 95 minutes of the night's 450, or 21.1%. With 57 minutes of REM it is 97 of 450,
    // 21.6%, which must round up to 22%.
    Restorative r = restorative(n);
    EXPECT_EQ(r.total, QStringLiteral("1h 35m"));
    EXPECT_EQ(r.share, QStringLiteral("21% of sleep"));
    n.rem = 57;
    EXPECT_EQ(restorative(n).share, QStringLiteral("22% of sleep"));
    // This fraction splits the bar between deep and REM, so it divides by their sum of 97 and not
    // by the time asleep. It therefore works without hours, whereas the share text does not.
    EXPECT_DOUBLE_EQ(restorative(n).deepFraction, 40.0 / 97);
    n.hours.reset();
    EXPECT_EQ(restorative(n).share, std::nullopt);
    SleepNight remOnly = night(QStringLiteral("2026-03-05"));
    // A recorded 0 counts as having restorative data, which makes the sum of deep and REM zero.
    // The fraction must then be 0, as 0/0 would be NaN and spoil the bar.
    remOnly.rem = 0;
    EXPECT_TRUE(hasRestorative(remOnly));
    EXPECT_DOUBLE_EQ(restorative(remOnly).deepFraction, 0); // all REM-coloured
    EXPECT_FALSE(hasRestorative(night(QStringLiteral("2026-03-05"))));
}

// ---- Vitals and morning ----

TEST(SleepRulesTest, VitalDifferencesUsePrintfRoundingAndColourByDirection) {
    struct Case {
        double d;
        bool higherIsBetter;
        QString text;
        Ink ink;
    };
    // Printf rounding sends exact halves to the even number, so 0.5 prints as +0 and 2.5 as +2,
    // while -0.3 loses its sign altogether. Small differences stay neutral: 0.8 prints as +1 and
    // is still Secondary. When lower is better, the two colours swap.
    const Case cases[] = {
        {5, true, QStringLiteral("+5"), Ink::Accent},
        {5, false, QStringLiteral("+5"), Ink::Orange},
        {0.8, true, QStringLiteral("+1"), Ink::Secondary},
        {-0.3, true, QStringLiteral("0"), Ink::Secondary},
        {0.5, true, QStringLiteral("+0"), Ink::Secondary},
        {2.5, true, QStringLiteral("+2"), Ink::Accent},
        {-3, true, kMinus + u'3', Ink::Orange},
        {-3, false, kMinus + u'3', Ink::Accent},
    };
    for (const Case& c : cases) {
        // Built on 50 so that 50.5 and 52.5 are exact in binary, and subtracting 50 gives back
        // exact halves for the rounding cases.
        const Difference d = difference(50 + c.d, 50, c.higherIsBetter);
        EXPECT_EQ(d.text, c.text) << c.d;
        EXPECT_EQ(d.ink, c.ink) << c.d;
    }
}

TEST(SleepRulesTest, VitalsNeedThreeEarlierValues) {
    // Newest first, so nights[0] is 4 Mar and the other three are the earlier nights its usual
    // values are drawn from.
    std::vector<SleepNight> nights = march({7, 7, 7, 7});
    nights[0].hrv = 50;
    nights[0].resting = 52.4;
    nights[0].efficiency = 91;
    nights[1].efficiency = 90;
    nights[2].efficiency = 91;
    nights[3].efficiency = 93;
    nights[1].hrv = 45;
    nights[2].hrv = 45; // only two earlier HRVs
    const auto rows = vitals(nights[0], nights);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value, QStringLiteral("50 ms"));
    EXPECT_EQ(rows[0].difference, std::nullopt);
    EXPECT_EQ(rows[1].value, QStringLiteral("52.4 bpm"));
    EXPECT_EQ(rows[2].value, QStringLiteral("91 %"));
    // The earlier efficiencies 90, 91 and 93 average 91.33, so 91 lies 0.33 below and prints as 0
    // without a minus sign. Three earlier values are just enough for a difference.
    ASSERT_TRUE(rows[2].difference.has_value()); // usual 91.33…
    EXPECT_EQ(rows[2].difference->text, QStringLiteral("0"));
    // The oldest night has nothing before it.
    for (const auto& row : vitals(nights[3], nights))
        EXPECT_EQ(row.difference, std::nullopt);
    // A night with no HRV keeps its row and shows the dash, so the row order doesn't shift.
    EXPECT_EQ(vitals(night(day(9)), nights)[0].value, kDash);
}

TEST(SleepRulesTest, RecoveryNamesAndScoreColours) {
    EXPECT_EQ(componentName(QStringLiteral("hrv")), QStringLiteral("HRV"));
    EXPECT_EQ(componentName(QStringLiteral("spo2")), QStringLiteral("Blood oxygen"));
    EXPECT_EQ(componentName(QStringLiteral("steps")), QStringLiteral("steps"));
    // The bands start at 67 and at 34, and the unrounded score decides. So 66.6 is still Orange
    // although its text reads 67.
    EXPECT_EQ(scoreInk(67), Ink::Accent);
    EXPECT_EQ(scoreInk(66), Ink::Orange);
    EXPECT_EQ(scoreInk(34), Ink::Orange);
    EXPECT_EQ(scoreInk(33), Ink::Red);
    EXPECT_EQ(scoreInk(66.6), Ink::Orange);
    EXPECT_EQ(componentValue(66.6), QStringLiteral("67"));
    EXPECT_DOUBLE_EQ(barFraction(140), 1);
    EXPECT_DOUBLE_EQ(barFraction(-5), 0);
    // NaN needs a check of its own: it fails every ordering comparison, so a plain clamp to 0 and
    // 1 would let it through.
    EXPECT_DOUBLE_EQ(barFraction(std::nan("")), 0);
}

// ---- Need and debt ----

TEST(SleepRulesTest, NeedLinesAndTheFloor) {
    EXPECT_EQ(needLine(weekOf({}, 7, true)),
              QStringLiteral("Need: 7 h, the floor Vitrel uses until it knows your usual."));
    EXPECT_EQ(needLabel(weekOf({}, 7, true)), QStringLiteral("Need 7h"));
    EXPECT_EQ(needLine(weekOf({}, 7.5)),
              QStringLiteral("Need: 7h 30m, from your longer nights (75th percentile)."));
    // 7.9999 h is 479.994 minutes and rounds to 480, so the label must carry into the hour and
    // read 8h.
    EXPECT_EQ(needLabel(weekOf({}, 7.9999)), QStringLiteral("Need 8h"));
}

TEST(SleepRulesTest, ShortNightsTipsOpacityAndDebtChips) {
    const auto w =
        weekOf({{day(1), 7.75, 15}, {day(2), 7.743, 15.4}, {day(4), 7.74, 15.5}, {day(5), 8.5, 0}});
    // A shortfall of exactly 15 minutes still meets the need; 15.4 and 15.5 exceed it and count as
    // short. The bar opacity agrees: 0.6 for the first night, 0.35 for the second, and full for
    // the selected one.
    EXPECT_EQ(shortCount(w), 2);
    EXPECT_DOUBLE_EQ(barOpacity(w.nights[0], day(5)), 0.6);
    EXPECT_DOUBLE_EQ(barOpacity(w.nights[1], day(5)), 0.35);
    EXPECT_DOUBLE_EQ(barOpacity(w.nights[3], day(5)), 1);
    const auto tips = weekTips(w, QPalette());
    ASSERT_EQ(tips.size(), 4u);
    EXPECT_EQ(tips[0].title, QStringLiteral("1 Mar"));
    EXPECT_EQ(tips[0].lines, (QStringList{QStringLiteral("Asleep 7h 45m"), QStringLiteral("Met the need")}));
    // The tip goes by whole minutes: 15.4 becomes 15 and counts as met, 15.5 becomes 16 and is
    // named as short. The count and the opacity above use the unrounded value.
    EXPECT_EQ(tips[1].lines.back(), QStringLiteral("Met the need"));
    EXPECT_EQ(tips[2].lines.back(), QStringLiteral("16 min short of need"));
    const auto chips = weekChips(w);
    EXPECT_EQ(chips[1].text, QStringLiteral("Short of need 2 of 4 nights"));
    // Three hours is the most debt that keeps the Accent colour. 180.4 minutes prints the same 3h
    // but turns Orange, since the colour follows the unrounded total.
    EXPECT_EQ(weekChips(weekOf({{day(1), 5, 180}}))[0], (Chip{QStringLiteral("3h sleep debt"), Ink::Accent}));
    EXPECT_EQ(weekChips(weekOf({{day(1), 5, 180.4}}))[0],
              (Chip{QStringLiteral("3h sleep debt"), Ink::Orange}));
    EXPECT_EQ(weekChips(weekOf({})),
              (std::vector<Chip>{{QStringLiteral("0 min sleep debt"), Ink::Accent},
                                 {QStringLiteral("Short of need 0 of 0 nights"), Ink::Secondary}}));
}

TEST(SleepRulesTest, WeekChartMarksEveryDayAndTheNeedRule) {
    // 3 Mar is missing: the axis still marks it.
    const auto w =
        weekOf({{day(1), 7, 60}, {day(2), 9, 0}, {day(4), 6, 120}, {QStringLiteral("bad"), 7, 60}});
    const kit::ChartSpec spec = weekChart(w, day(4), QPalette());
    ASSERT_TRUE(std::holds_alternative<kit::SlotScale>(spec.x));
    EXPECT_EQ(std::get<kit::SlotScale>(spec.x).count, 4);
    EXPECT_EQ(spec.xAxis.ticks.size(), 4u);
    EXPECT_FALSE(spec.xAxis.grid);
    // Four rows give three bars, because the row with the unreadable date gets neither a bar nor a
    // slot. The four slots run from 1 to 4 Mar.
    qsizetype bars = 0;
    // Points into spec.marks, so it is valid only while spec lives and its marks are left alone.
    const kit::RuleMark* need = nullptr;
    for (const auto& m : spec.marks) {
        if (std::holds_alternative<kit::BarMark>(m)) ++bars;
        if (const auto* r = std::get_if<kit::RuleMark>(&m)) need = r;
    }
    EXPECT_EQ(bars, 3);
    ASSERT_NE(need, nullptr);
    EXPECT_DOUBLE_EQ(need->value, 8);
    EXPECT_EQ(need->label, QStringLiteral("Need 8h"));
    EXPECT_EQ(need->dash, (QList<qreal>{4, 3}));
    EXPECT_GE(std::get<kit::LinearScale>(spec.y).upper, 9);
    EXPECT_EQ(std::get<kit::LinearScale>(spec.y).lower, 0);
    // No rows: the rule alone.
    const kit::ChartSpec empty = weekChart(weekOf({}, 7, true), day(4), QPalette());
    EXPECT_EQ(empty.marks.size(), 1u);
    // A need at the top of the nights (or above them) leaves room over its
    // line for its label: the scale reaches a fifth past the need.
    for (const double need : {7.0, 7.5833, 8.0, 9.9}) {
        SleepInsights::DebtWeek top = weekOf({{day(1), 7, 0}, {day(2), 6.5, 0}}, need, false);
        const auto y = std::get<kit::LinearScale>(weekChart(top, day(2), QPalette()).y);
        EXPECT_GE(y.upper, need * 1.2) << need;
    }
}

// Nights years apart (sparse records, or a year mistyped as 20260): each has
// a slot of its own named by its date, so the chart costs what its nights
// do, whatever the days between them; the tips sit on the bars.
TEST(SleepRulesTest, WeekChartOfNightsFarApartHasASlotPerNight) {
    // The ticks are the labels expected in slot order. They carry no year, so 1 Jan may appear
    // twice for different years, and the unreadable date must add no tick.
    const struct {
        const char* name;
        std::vector<SleepInsights::DebtNight> rows;
        QStringList ticks;
    } cases[] = {
        {"a year mistyped",
         {{QStringLiteral("2026-03-20"), 7, 60}, {QStringLiteral("20260-3-23"), 8, 0}},
         {QStringLiteral("20 Mar"), QStringLiteral("23 Mar")}},
        {"the last year the reader takes",
         {{QStringLiteral("1900-01-01"), 6, 120},
          {QStringLiteral("2026-03-20"), 7, 60},
          {QStringLiteral("bad"), 7, 60},
          {QStringLiteral("999999-1-1"), 9, 0}},
         {QStringLiteral("1 Jan"), QStringLiteral("20 Mar"), QStringLiteral("1 Jan")}},
        {"four weeks apart",
         {{QStringLiteral("2026-02-20"), 7, 60}, {QStringLiteral("2026-03-20"), 8, 0}},
         {QStringLiteral("20 Feb"), QStringLiteral("20 Mar")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = weekOf(c.rows);
        const kit::ChartSpec spec = weekChart(w, QStringLiteral("2026-03-20"), QPalette());
        ASSERT_TRUE(std::holds_alternative<kit::SlotScale>(spec.x));
        EXPECT_EQ(std::get<kit::SlotScale>(spec.x), (kit::SlotScale{0, qint64(c.ticks.size())}));
        QStringList labels;
        for (const kit::Tick& t : spec.xAxis.ticks)
            labels << t.label;
        EXPECT_EQ(labels, c.ticks);
        std::vector<double> bars;
        for (const auto& m : spec.marks)
            if (const auto* b = std::get_if<kit::BarMark>(&m)) bars.push_back(b->x);
        std::vector<double> tips;
        for (const kit::ChartTip& t : weekTips(w, QPalette()))
            tips.push_back(t.x);
        // The chart and the tips come from separate calls, so both must place nights by the same
        // rule. If only one switched to a slot per night, a tip would sit over the wrong bar.
        EXPECT_EQ(bars, tips);
        EXPECT_EQ(bars.size(), size_t(c.ticks.size()));
    }
    // Under four weeks apart the days between keep their slots, as gaps.
    const kit::ChartSpec near =
        weekChart(weekOf({{QStringLiteral("2026-02-21"), 7, 60}, {QStringLiteral("2026-03-20"), 8, 0}}),
                  day(4), QPalette());
    // 21 Feb to 20 Mar is 27 days, or 28 slots counting both ends. One day more, as in the last
    // case above, and the chart switches to a slot per night.
    EXPECT_EQ(std::get<kit::SlotScale>(near.x).count, 28);
    EXPECT_EQ(near.xAxis.ticks.size(), 28u);
}

// ---- Comparison and history ----

TEST(SleepRulesTest, ComparisonRows) {
    SleepNight shown = night(day(20), 7.2);
    shown.deep = 61;
    SleepInsights::Comparison c;
    c.count = 12;
    // 436.6 minutes rounds to 437, or 7h 17m, and the 61.5 deep minutes below round to 62, or 1h
    // 2m.
    c.avgHours = 436.6 / 60;
    c.avgDeep = 61.5;
    // Missing hours in the best night read 0 min, not a dash. Its last column holds the score in
    // place of deep sleep.
    SleepNight best = night(day(3), std::nullopt);
    best.score = 86;
    c.best = best;
    const auto rows = compareRows(shown, c);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              (CompareRow{QStringLiteral("This night"), QStringLiteral("7h 12m"), QStringLiteral("1h 1m")}));
    EXPECT_EQ(rows[1], (CompareRow{QStringLiteral("Last 12 nights"), QStringLiteral("7h 17m"),
                                   QStringLiteral("1h 2m")}));
    EXPECT_EQ(rows[2], (CompareRow{QStringLiteral("Best, 3 Mar"), QStringLiteral("0 min"),
                                   QStringLiteral("score 86")}));
    // Without a best night its row disappears, whereas a missing deep value keeps the row and
    // shows a dash.
    c.best.reset();
    c.avgDeep.reset();
    shown.deep.reset();
    const auto plain = compareRows(shown, c);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].deep, kDash);
    EXPECT_EQ(plain[1].deep, kDash);
}

TEST(SleepRulesTest, HistoryRowsTipsAndPick) {
    std::vector<SleepNight> nights = march({7.5, std::nullopt, std::nullopt});
    nights[0].awake = 38; // 3 Mar: only awake minutes, no hours
    nights[2].deep = 65;  // 1 Mar
    nights[2].core = 240;
    nights[2].rem = 60;
    nights[2].awake = 0;
    nights[2].score = 80;
    nights.push_back(night(QStringLiteral("not a day"), 8)); // counted in the title only
    // One row per stage with minutes in it: Awake for 3 Mar, then Deep, Core and REM for 1 Mar.
    // The recorded 0 awake gives no row here, unlike on the stage card, and 2 Mar has nothing to
    // add.
    const auto rows = historyRows(nights);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id(), day(3) + QStringLiteral("Awake"));
    EXPECT_EQ(rows[1].id(), day(1) + QStringLiteral("Deep"));
    EXPECT_EQ(historyTitle(nights), QStringLiteral("Last 4 nights"));
    // Only nights with hours enter the average: 7.5 and 8 make 7.75, or 7h 45m. If none has hours
    // there is no detail text at all.
    EXPECT_EQ(historyDetail(nights), QStringLiteral("avg 7h 45m"));
    EXPECT_EQ(historyDetail(march({std::nullopt})), std::nullopt);

    const auto tips = historyTips(nights, QPalette());
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].id, day(3));
    // The tip's height is in hours, like the bars, so 38 awake minutes sit at 38/60. Nights with
    // nothing to draw or no readable date get no tip.
    EXPECT_DOUBLE_EQ(tips[0].y, 38.0 / 60);
    EXPECT_EQ(tips[0].lines, QStringList{QStringLiteral("Awake 38 min")});
    EXPECT_EQ(tips[1].lines, (QStringList{QStringLiteral("Asleep 7h 30m"), QStringLiteral("Score 80"),
                                          QStringLiteral("Deep 1h 5m"), QStringLiteral("Core 4h"),
                                          QStringLiteral("REM 1h")}));

    const kit::ChartSpec spec = historyChart(nights, day(1), QPalette());
    std::vector<kit::BarMark> bars;
    for (const auto& m : spec.marks)
        if (const auto* b = std::get_if<kit::BarMark>(&m)) bars.push_back(*b);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_DOUBLE_EQ(bars[0].opacity, 0.75);                // 3 Mar, not shown
    EXPECT_DOUBLE_EQ(bars[1].opacity, 1);                   // 1 Mar, shown
    // Stages stack upwards in row order, each starting where the one below ends. A change in the
    // order of historyRows would change the stack as well.
    EXPECT_DOUBLE_EQ(bars[2].yStart, bars[1].yEnd);         // core stacks on deep
    EXPECT_DOUBLE_EQ(bars[3].yEnd, (65.0 + 240 + 60) / 60); // REM on top
    EXPECT_DOUBLE_EQ(bars[1].widthRatio, 0.62);
    // 1 to 3 Mar: the empty 2 Mar keeps its slot as a gap, and the entry without a real date takes
    // none.
    EXPECT_EQ(std::get<kit::SlotScale>(spec.x).count, 3);

    EXPECT_EQ(pickedNight(nights, day(1)), day(1));
    // Unlike SleepModel::shown, picking doesn't fall back to the newest night: a date not in the
    // list selects nothing.
    EXPECT_EQ(pickedNight(nights, QStringLiteral("2020-01-01")), std::nullopt);
}
