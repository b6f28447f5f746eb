// The nutrition page's texts and decisions, without a window: the header,
// the day card, the week and month texts, net energy and its band, and the
// meal tiles and evenings.

#include "app/pages/nutrition/NutritionText.h"
#include "app/kit/widgets/BandScale.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vitrel;
using namespace vitrel::test;
namespace T = vitrel::NutritionText;

namespace {

// Checks the functions that turn nutrition values into display strings, flags and bar widths by
// comparing their results with literal ones. Small builders make the points, macro lines and meals
// that the cases pass in. Several tests fill one board or evening row step by step and read its
// text again after each change, so statement order matters: a field set early still counts in
// later expectations. Many inputs sit on or next to a rounding or cut-off boundary, so a changed
// rule shows up as a changed digit or a missing part.
MetricPoint point(const char* date, double value) {
    return {QString::fromLatin1(date), value};
}

// The share has no default, so each call states whether the line has a percentage. Leaving out the
// last argument gives a line without the "you set" part in macroDetail.
MacroLine macro(const char* id, const char* name, double grams, std::optional<qint64> share,
                std::optional<qint64> set = std::nullopt) {
    return {QString::fromLatin1(id), QString::fromLatin1(name), grams, share, set};
}

// Count, last date and extras keep their defaults, and tests set them when a footnote or spoken
// label needs them. The fixed name is the one accessibilityText is expected to read out.
FoodTemplate meal(qint64 kcal, qint64 protein, qint64 carbs, qint64 fat) {
    FoodTemplate m;
    m.id = QStringLiteral("m1");
    m.name = QStringLiteral("Oats");
    m.kcal = kcal;
    m.protein = protein;
    m.carbs = carbs;
    m.fat = fat;
    return m;
}

} // namespace

// Halves go away from zero: -2.5 gives -3, where rounding to even would give -2. The sign comes
// from the rounded number, not the input, so 0.4 has no plus and -0.4 does not become "-0".
TEST(NutritionText, WholeNumbersRoundHalfAwayAndGuardWhatCannotBeShown) {
    struct Case {
        double x;
        const char* whole;
        const char* signedText;
    };
    const Case cases[] = {
        {2139.5, "2140", "+2140"}, {2139.4, "2139", "+2139"}, {-350.4, "-350", "-350"}, {0.6, "1", "+1"},
        {0.4, "0", "0"},           {-0.4, "0", "0"},          {-2.5, "-3", "-3"},      {4.4, "4", "+4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T::whole(c.x), QString::fromUtf8(c.whole)) << c.x;
        EXPECT_EQ(T::signedWhole(c.x), QString::fromUtf8(c.signedText)) << c.x;
    }
    // NaN has no integer value, and 1e300 is finite but beyond any 64-bit integer, so a plain cast
    // of either would be undefined. Both give an en dash.
    EXPECT_EQ(T::whole(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("\u2013"));
    EXPECT_EQ(T::signedWhole(1e300), QStringLiteral("\u2013"));
}

TEST(NutritionText, WhichCardsTheBoardFills) {
    NutritionBoard empty;
    // One evening row is enough to turn on the last flag, even on a board with no header date and
    // no day data.
    empty.evenings.push_back(EveningRow{});
    EXPECT_EQ(T::cards(empty), (T::Cards{true, false, false, false, false, true}));

    NutritionBoard day;
    day.headerDate = QStringLiteral("2026-03-03");
    day.notes = QStringLiteral("Ate late");
    day.missingBurnNote = NutritionBoard::missingBurnSentence();
    EXPECT_EQ(T::cards(day), (T::Cards{false, true, true, false, true, false}));
    // The missing-burn note is still set at this point, yet its flag goes off as soon as net has a
    // value. Net energy takes precedence over the sentence that explains its absence.
    day.net = NetRead{};
    EXPECT_EQ(T::cards(day), (T::Cards{false, true, true, true, false, false}));
    // With both net and the note cleared, neither of their flags is on, and the header date and
    // notes keep the other flags as they were.
    day.net.reset();
    day.missingBurnNote.reset();
    EXPECT_EQ(T::cards(day), (T::Cards{false, true, true, false, false, false}));
}

TEST(NutritionText, DateLineAndWeekday) {
    // Pins the zone so that the weekday and day names cannot depend on the machine running the
    // test.
    ZoneGuard zone("UTC");
    NutritionBoard b;
    EXPECT_EQ(T::dateLine(b), QString());
    b.headerDate = QStringLiteral("2026-03-03");
    EXPECT_EQ(T::dateLine(b), QStringLiteral("Tue 3 Mar \u00B7 not today"));
    // Only the flag changes between the two expectations, so "Today" comes from isHeaderToday and
    // not from comparing the date with the clock.
    b.isHeaderToday = true;
    EXPECT_EQ(T::dateLine(b), QStringLiteral("Today \u00B7 Tue 3 Mar"));
    EXPECT_EQ(T::weekday(QStringLiteral("2026-09-08")), QStringLiteral("Tue 8 Sep"));
    // A key that cannot be read as a date is handed back unchanged, so the page still shows
    // something.
    EXPECT_EQ(T::weekday(QStringLiteral("not a day")), QStringLiteral("not a day"));
}

TEST(NutritionText, HeaderNumbersStatusAndProteinTargets) {
    NutritionBoard b;
    EXPECT_EQ(T::kcalText(b), QStringLiteral("\u2014"));
    // The later point supplies the number: 2140.5 rounds to 2141, while the first point would have
    // given 1800.
    b.monthKcal = {point("2026-03-02", 1800), point("2026-03-03", 2140.5)};
    EXPECT_EQ(T::kcalText(b), QStringLiteral("2141"));
    EXPECT_EQ(T::goalLine(2199.5), QStringLiteral("of 2200"));

    EXPECT_EQ(T::statusText(KcalStatus::over(240, 112)), QStringLiteral("240 kcal over \u00B7 112%"));
    EXPECT_EQ(T::statusText(KcalStatus::under(300, 85)), QStringLiteral("300 kcal to go \u00B7 85%"));
    // On target leaves out the distance in kcal and keeps the percentage, even when that is not
    // exactly 100.
    EXPECT_EQ(T::statusText(KcalStatus::onTarget(101)), QStringLiteral("On target \u00B7 101%"));

    EXPECT_EQ(T::proteinText(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(T::proteinText(96.5), QStringLiteral("97 g"));
    b.mapProteinTarget = 120;
    EXPECT_EQ(T::mapTargetLine(b), QStringLiteral("120 g \u00B7 no weight on this computer"));
    // The flag alone picks the ending of the line. The target changes as well to show that it is
    // rounded, 124.8 to 125.
    b.mapTargetUsesWeight = true;
    b.mapProteinTarget = 124.8;
    EXPECT_EQ(T::mapTargetLine(b), QStringLiteral("125 g \u00B7 1.6 g/kg"));

    // The match is not made on rounded grams, since 119.4 would round to 119. A gap of 0.6 g
    // counts as equal, while a gap of exactly 1 g in either direction prints the amount.
    EXPECT_EQ(T::setLine(119.4, 120), QStringLiteral("Matches your macro split"));
    EXPECT_EQ(T::setLine(119.0, 120), QStringLiteral("119 g from your macro split"));
    EXPECT_EQ(T::setLine(121.0, 120), QStringLiteral("121 g from your macro split"));

    // Without an approach or an eating window there is no line at all, rather than an empty one.
    // With both, the approach comes first, whichever was set first.
    EXPECT_FALSE(T::approachLine(b));
    b.eatingWindow = QStringLiteral("12:00\u201320:00");
    EXPECT_EQ(T::approachLine(b), QStringLiteral("12:00\u201320:00"));
    b.approach = QStringLiteral("Balanced");
    EXPECT_EQ(T::approachLine(b), QStringLiteral("Balanced \u00B7 12:00\u201320:00"));
    EXPECT_EQ(T::hungerLine(QStringLiteral("very hungry")), QStringLiteral("You marked this day very hungry."));
}

TEST(NutritionText, DayCardMacrosWaterAndCaffeine) {
    const std::vector<MacroLine> all = {macro("protein", "Protein", 120, 30, 25), macro("carbs", "Carbs", 200, 50),
                                        macro("fat", "Fat", 40, 20)};
    EXPECT_TRUE(T::showsMacroBar(all));
    // The widths are plain percentages of 200: 30, 50 and 20 give 60, 100 and 40. No gap is taken
    // out here, unlike in keptWidths.
    EXPECT_EQ(T::macroBarWidths(all, 200), (std::vector<double>{60, 100, 40}));
    EXPECT_EQ(T::macroDetail(all[0]), QStringLiteral("120 g \u00B7 30% \u00B7 you set 25%"));
    const std::vector<MacroLine> oneWithout = {macro("protein", "Protein", 95.5, 30), macro("fat", "Fat", 40, {})};
    // One line without a share hides the whole bar, because the remaining parts could not add up
    // to the full width.
    EXPECT_FALSE(T::showsMacroBar(oneWithout));
    EXPECT_EQ(T::macroDetail(oneWithout[0]), QStringLiteral("96 g \u00B7 30%"));
    EXPECT_EQ(T::macroDetail(oneWithout[1]), QStringLiteral("40 g"));

    struct Volume {
        double ml;
        const char* unit;
        const char* want;
    };
    // 2957.35 ml is 100 US fluid ounces of 29.5735 ml and prints without a decimal, while 2000 ml
    // gives 67.6. The switch to litres looks at the unrounded amount: 999.6 stays in millilitres
    // although it prints as 1000, and exactly 1000 becomes 1.0 L. NaN replaces the number but
    // keeps the unit.
    const Volume volumes[] = {{2957.35, "oz", "100 oz"},   {2000, "oz", "67.6 oz"}, {999.6, "ml", "1000 ml"},
                              {1000, "ml", "1.0 L"},       {1200, "ml", "1.2 L"},   {0, "ml", "0 ml"},
                              {2250, "", "2.2 L"}, // "%.1f" of 2.25 rounds to even
                              {std::nan(""), "ml", "\u2013 ml"}};
    for (const auto& v : volumes)
        EXPECT_EQ(T::volume(v.ml, QString::fromLatin1(v.unit)), QString::fromUtf8(v.want)) << v.ml << v.unit;
    // The last member decides the wording: false puts the goal after a dot as a default, true
    // joins it with "of".
    EXPECT_EQ(T::waterText(WaterRead{1200, 2000, QStringLiteral("ml"), false}),
              QStringLiteral("1.2 L \u00B7 2.0 L default"));
    EXPECT_EQ(T::waterText(WaterRead{1200, 2500, QStringLiteral("ml"), true}), QStringLiteral("1.2 L of 2.5 L"));

    NutritionBoard b;
    EXPECT_TRUE(T::caloriesOnly(b));
    EXPECT_FALSE(T::showsCaffeine(b));
    b.lastCaffeine = QStringLiteral("14:30");
    EXPECT_TRUE(T::caloriesOnly(b)); // a last-caffeine time alone keeps the sentence
    EXPECT_TRUE(T::showsCaffeine(b));
    EXPECT_EQ(T::caffeineText(b), QStringLiteral("last 14:30"));
    // An amount in milligrams ends the calories-only state, which the time alone did not. It goes
    // in front of the time, rounded from 189.5 to 190.
    b.caffeineMg = 189.5;
    EXPECT_FALSE(T::caloriesOnly(b));
    EXPECT_EQ(T::caffeineText(b), QStringLiteral("190 mg \u00B7 last 14:30"));
}

TEST(NutritionText, WeekTexts) {
    NutritionBoard b;
    // With no average stored, the text stops after the day count instead of showing a zero
    // average.
    EXPECT_EQ(T::weekDetail(b), QStringLiteral("0 of 7 days logged"));
    EXPECT_EQ(T::proteinWeekDetail(b), QStringLiteral("0 of 7 days with protein"));
    b.weekKcalLogged = 5;
    b.weekKcalAverage = 2140.4;
    b.weekProteinLogged = 4;
    b.weekProteinAverage = 95.5;
    EXPECT_EQ(T::weekDetail(b), QStringLiteral("5 of 7 days logged \u00B7 2140 kcal a day"));
    EXPECT_EQ(T::proteinWeekDetail(b), QStringLiteral("4 of 7 days with protein \u00B7 96 g"));
    // 2140.4 above and 2139.5 here reach the same 2140 from opposite sides, which shows rounding
    // rather than truncation.
    b.weekKcalAverage = 2139.5;
    EXPECT_EQ(T::weekDetail(b), QStringLiteral("5 of 7 days logged \u00B7 2140 kcal a day"));
}

TEST(NutritionText, MonthRangeKeepsProteinOnCalorieDaysOnly) {
    std::vector<MetricPoint> kcal, protein;
    for (int d = 1; d <= 30; ++d) {
        // The day is padded to two digits, so the keys have the same form as the literal dates
        // expected below.
        const QString key = QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0'));
        kcal.push_back({key, 2000.0 + d});
        protein.push_back({key, 90.0 + d});
    }
    protein.push_back({QStringLiteral("2026-03-31"), 120}); // no calories that day
    // True keeps the last seven calorie days, 24 to 30 March.
    const auto recent = T::monthCalories(kcal, true);
    ASSERT_EQ(recent.size(), 7u);
    EXPECT_EQ(recent.front().date, QStringLiteral("2026-03-24"));
    // Protein follows the calorie days it is given. Its own last seven days would be 25 to 31
    // March, so starting on the 24th proves that the filter uses dates and not a count.
    const auto recentProtein = T::monthProtein(protein, recent);
    ASSERT_EQ(recentProtein.size(), 7u);
    EXPECT_EQ(recentProtein.front().date, QStringLiteral("2026-03-24"));
    EXPECT_EQ(T::span(recent), QStringLiteral("24 Mar \u2013 30 Mar"));

    const auto all = T::monthCalories(kcal, false);
    EXPECT_EQ(all.size(), 30u);
    EXPECT_EQ(T::monthProtein(protein, all).size(), 30u);

    EXPECT_EQ(T::span({}), QStringLiteral("No logged days"));
    // A single day prints once, without a dash and a repeated end.
    EXPECT_EQ(T::span({point("2026-03-03", 1)}), QStringLiteral("3 Mar"));
}

TEST(NutritionText, NetEnergyTextsAndBand) {
    NetRead net;
    EXPECT_EQ(T::netTitle(net), QStringLiteral("Net energy"));
    net.soFar = true;
    EXPECT_EQ(T::netTitle(net), QStringLiteral("So far"));
    EXPECT_EQ(T::kcal(1849.5), QStringLiteral("1850 kcal"));
    EXPECT_EQ(T::tefLine(180.2), QStringLiteral("Thermic effect about 180 kcal, not included in the number."));

    // The value lies inside the target, so the scale runs 87.5 past each end of it: -500 - 87.5 =
    // -587.5 and -250 + 87.5 = -162.5.
    const T::NetBand inside = T::netBand(-350, -500, -250);
    EXPECT_DOUBLE_EQ(inside.lower, -587.5);
    EXPECT_DOUBLE_EQ(inside.upper, -162.5);
    ASSERT_EQ(inside.bands.size(), 3u);
    EXPECT_EQ(inside.bands[0].label, QStringLiteral("Under"));
    EXPECT_EQ(inside.bands[1].tone, BodyReport::Tone::Good);
    EXPECT_EQ(inside.bands[2].label, QStringLiteral("Over"));

    // A value outside the target stretches the scale to include it. The margin is 80 here: -300 -
    // 80 = -380 below the target and 150 + 80 = 230 above the value.
    const T::NetBand over = T::netBand(150, -300, -200);
    EXPECT_DOUBLE_EQ(over.lower, -380);
    EXPECT_DOUBLE_EQ(over.upper, 230);
    const auto segments = kit::BandScale::segments(over.bands, BodyReport::Range{over.lower, over.upper});
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[2].band.label, QStringLiteral("Over"));
    // The third segment begins left of 150, so the value falls in the stretch labelled "Over".
    EXPECT_LT(segments[2].from, 150);
}

TEST(NutritionText, MealTilePartsFootnotesAndSpokenLabels) {
    EXPECT_TRUE(T::keptShares(meal(0, 0, 0, 0)).empty());
    // Shares are of energy, not weight: 200 g of protein at 4 kcal is 800 and 1 g of fat at 9 kcal
    // is 9, 809 together. The empty carbs part is dropped, but fat keeps its original index 2, so
    // the index still identifies the macro.
    const auto twoParts = T::keptShares(meal(809, 200, 0, 1));
    ASSERT_EQ(twoParts.size(), 2u);
    EXPECT_EQ(twoParts[1].first, 2);
    EXPECT_NEAR(twoParts[1].second, 9.0 / 809, 1e-12);
    const auto widths = T::keptWidths(twoParts, 102);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_NEAR(widths[0] + widths[1], 100, 1e-9); // one 2-point gap

    // A share of exactly 0.004 is dropped: carbs 1 g among 249 g of energy-equal protein.
    FoodTemplate edge = meal(1000, 249, 1, 0);
    // At 4 kcal a gram this is 996 + 4 = 1000, and carbs get 4 / 1000. macroShares returns all
    // three parts, the zero fat included; the dropping happens in keptShares.
    const auto shares = T::macroShares(edge);
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_DOUBLE_EQ(shares[1], 0.004);
    EXPECT_EQ(T::keptShares(edge).size(), 1u);

    FoodTemplate logged = meal(420, 30, 50, 10);
    logged.count = 1;
    logged.lastDate = QStringLiteral("2026-03-04");
    EXPECT_EQ(T::footnote(logged, false), QStringLiteral("Last 4 Mar"));
    EXPECT_EQ(T::timesWord(1), QStringLiteral("time"));
    EXPECT_EQ(T::timesWord(0), QStringLiteral("times"));
    EXPECT_EQ(T::accessibilityText(logged),
              QStringLiteral("Oats, 420 kilocalories, 30 grams of protein, 50 grams of carbs, 10 grams of fat, "
                             "logged 1 time, last 4 Mar"));
    FoodTemplate favourite = logged;
    // Without a count the spoken text leaves out the "logged" part but keeps the last date. The
    // footnote with true as its second argument ignores that date and has nothing to show until
    // extras are set.
    favourite.count.reset();
    EXPECT_FALSE(T::footnote(favourite, true));
    EXPECT_TRUE(T::accessibilityText(favourite).endsWith(QStringLiteral("fat, last 4 Mar")));
    favourite.extras = QStringLiteral("Fiber 6 g");
    EXPECT_EQ(T::footnote(favourite, true), QStringLiteral("Fiber 6 g"));
}

TEST(NutritionText, EveningDetails) {
    EveningRow e;
    EXPECT_EQ(T::eveningDetail(e), QStringLiteral("No evening detail stored"));
    e.hrvPct = 4.4;
    EXPECT_EQ(T::eveningDetail(e), QStringLiteral("HRV +4%"));
    // -0.4 rounds to zero and loses its sign, so the text is neither "-0%" nor "+0%".
    e.hrvPct = -0.4;
    EXPECT_EQ(T::eveningDetail(e), QStringLiteral("HRV 0%"));
    // The HRV value from the step above stays in the row. The parts come out in the function's own
    // order, not the order they are set in here, and 2.25 hours prints as 2.2 because one-decimal
    // formatting takes the exact tie to the even digit.
    e.hoursBeforeBed = 2.25;
    e.lateCaffeine = true;
    e.alcohol = true;
    e.deepMin = -12.6;
    e.rhrBpm = 2;
    e.efficiencyPct = 1;
    EXPECT_EQ(T::eveningDetail(e), QStringLiteral("2.2 h before bed \u00B7 late caffeine \u00B7 alcohol \u00B7 deep "
                                                  "-13 min \u00B7 HRV 0% \u00B7 resting +2 bpm \u00B7 efficiency +1%"));
    EXPECT_EQ(T::kcal(612.5), QStringLiteral("613 kcal"));
    EXPECT_EQ(T::kcal(612.4), QStringLiteral("612 kcal"));
}
