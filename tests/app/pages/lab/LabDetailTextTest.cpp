/*
 * Compares the wording, ranges, ticks and drawing geometry of an experiment's detail page with
 * exact expected values. Small builders make days and timing windows, the tests put them in a
 * result or experiment, and the helpers under test turn that into points, strings or chart specs.
 * The chart test goes one stage further: it feeds points into the chart builders and looks inside
 * the returned scales and marks. Dates and the current time are passed in as arguments, and the
 * tests share no state, so they can run in any order.
 */
#include "app/model/LabDetailText.h"
#include "app/pages/lab/LabCharts.h"

#include "../../Palettes.h"
#include "lab/LabFreeze.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace vitrel::test {
namespace {

namespace T = LabDetailText;

// A day in the counted state. The value defaults to 50 for tests that only look at states; pass
// std::nullopt for a counted day with no reading. The date is not checked here, so an impossible
// one can be used as input.
LabDay counted(const QString& date, LabPart part, std::optional<double> value = 50) {
    return LabDay{date, part, LabDayState::counted(), value};
}

// A day in a state the caller chooses, with no value. A test that needs a reading must use
// counted() instead.
LabDay dayIn(const QString& date, LabPart part, LabDayState state) {
    return LabDay{date, part, std::move(state), std::nullopt};
}

TEST(LabDetailText, PointsKeepCountedDaysWithAValueInTheResultsOrder) {
    LabResult r;
    // Six days go in and three come out. The left-out day, the counted day without a value and the
    // one in month 13 are dropped. The gap day stays because it is counted and has a value.
    r.days = {counted("2026-03-02", LabPart::with, 7), counted("2026-03-01", LabPart::without, 5),
              dayIn("2026-03-03", LabPart::with, LabDayState::notCounted("Left out")),
              counted("2026-03-04", LabPart::with, std::nullopt), counted("2026-13-05", LabPart::with, 9),
              counted("2026-03-06", LabPart::gap, 4)};
    const std::vector<T::Point> pts = T::points(r);
    // Asserted, not just expected, because the next lines index up to pts[2] and a shorter vector
    // would be read out of bounds.
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].id, "2026-03-02");
    EXPECT_EQ(pts[1].id, "2026-03-01");
    EXPECT_FALSE(pts[2].with()); // a gap day is drawn as the without side
    // points() keeps 2 March ahead of 1 March as given; putting days in date order is a separate
    // step that returns a new vector.
    const std::vector<T::Point> sorted = T::byDay(pts);
    EXPECT_EQ(sorted[0].id, "2026-03-01");
    EXPECT_TRUE(T::points(LabResult{}).empty());
}

TEST(LabDetailText, RangesWidenByAtLeastOneUnit) {
    // The padding on each side fits the larger of 1 and 8 percent of the span. Here the span is
    // 0.4, so 1 wins: 7.0 - 1 and 7.4 + 1.
    EXPECT_EQ(T::valueRange({7.0, 7.4}), std::make_pair(6.0, 8.4));
    // With no values the answer is the range 0 to 1 widened by 1, so an axis built from it still
    // has a width.
    EXPECT_EQ(T::valueRange({}), std::make_pair(-1.0, 2.0));
    EXPECT_EQ(T::valueRange({52}), std::make_pair(51.0, 53.0));
    // A span of 100 gives a padding of 8, above the minimum of 1, hence -8 and 108.
    const auto [lo, hi] = T::valueRange({0, 100});
    EXPECT_DOUBLE_EQ(lo, -8);
    EXPECT_DOUBLE_EQ(hi, 108);
}

TEST(LabDetailText, InsideTicksStayClearOfBothEnds) {
    // Ticks fall on round steps: 20 for 0 to 100, 0.5 for 51 to 53, 2 for -5 to 5. A step that
    // lands on an end, such as 0 or 100, is left out. An empty or reversed range gives no ticks.
    const struct {
        double lower, upper;
        std::vector<double> ticks;
    } cases[] = {{0, 100, {20, 40, 60, 80}},
                 {51, 53, {51.5, 52, 52.5}},
                 {-5, 5, {-4, -2, 0, 2, 4}},
                 {3, 3, {}},
                 {5, 1, {}}};
    for (const auto& c : cases) {
        const std::vector<double> got = T::insideTicks(c.lower, c.upper);
        // The sizes must match before the loop indexes both vectors. The two bounds are printed to
        // tell which case failed.
        ASSERT_EQ(got.size(), c.ticks.size()) << c.lower << " " << c.upper;
        // Ticks are floating-point results, so they are compared within 1e-9 and not for equality.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.ticks[i], 1e-9);
    }
}

TEST(LabDetailText, DayLabelsAndTheSwitch) {
    // Up to four days each get a label. Ten days step by 2, and 28 days step by 5 and stop at 20
    // although index 25 exists, which keeps the labels to five.
    EXPECT_EQ(T::dayTicks(1), (std::vector<qsizetype>{0}));
    EXPECT_EQ(T::dayTicks(4), (std::vector<qsizetype>{0, 1, 2, 3}));
    EXPECT_EQ(T::dayTicks(10), (std::vector<qsizetype>{0, 2, 4, 6, 8}));
    EXPECT_EQ(T::dayTicks(28), (std::vector<qsizetype>{0, 5, 10, 15, 20}));
    EXPECT_TRUE(T::dayTicks(0).empty());
    // Makes one point for each part on consecutive March days, padded to two digits so the dates
    // are well formed. The value is 1 throughout, since only the order of the parts matters to
    // switchIndex().
    const auto pts = [](std::initializer_list<LabPart> parts) {
        std::vector<T::Point> out;
        int i = 1;
        for (LabPart p : parts)
            out.push_back(T::Point{QStringLiteral("2026-03-%1").arg(i++, 2, 10, QLatin1Char('0')), 1, p});
        return out;
    };
    using P = LabPart;
    // The index is that of the first with point, provided everything before it is without and
    // nothing after it goes back. One side alone, or a return to without, has no single switch.
    EXPECT_EQ(T::switchIndex(pts({P::without, P::without, P::with, P::with})), 2);
    EXPECT_EQ(T::switchIndex(pts({P::with, P::with})), std::nullopt);
    EXPECT_EQ(T::switchIndex(pts({P::without, P::without})), std::nullopt);
    EXPECT_EQ(T::switchIndex(pts({P::without, P::with, P::without})), std::nullopt);
    // A gap point counts as without, so the switch is found at index 1.
    EXPECT_EQ(T::switchIndex(pts({P::gap, P::with})), 1);
}

TEST(LabDetailText, TheChartsDrawTheSidesMiddlesAndSwitch) {
    const QPalette pal = lightPalette();
    const std::vector<T::Point> pts{{"2026-03-01", 40, LabPart::without}, {"2026-03-02", 50, LabPart::with}};
    LabMetricResult primary;
    primary.medianWithout = 40;
    primary.medianWith = 70; // a middle value beyond the dots widens the range
    const kit::ChartSpec side = lab::LabCharts::sideBySide(pts, primary, pal);
    const auto& x = std::get<kit::LinearScale>(side.x);
    // The scale covers the dots and both middle values, 40 to 70. The span is 30, and 8 percent of
    // it is 2.4.
    EXPECT_DOUBLE_EQ(x.lower, 40 - 2.4);
    EXPECT_DOUBLE_EQ(x.upper, 70 + 2.4);
    const auto& y = std::get<kit::LinearScale>(side.y);
    // The vertical axis is not a measurement: with sits at 0 and without at 1, and 0.6 is left
    // beyond each row.
    EXPECT_EQ(y, (kit::LinearScale{-0.6, 1.6}));
    ASSERT_EQ(side.marks.size(), 4u); // two dots, then the middle without and with
    // Marks are read by position, so their order is part of what is tested. std::get throws if a
    // mark of another kind stands there.
    EXPECT_EQ(std::get<kit::PointMark>(side.marks[0]).y, 1);
    EXPECT_EQ(std::get<kit::PointMark>(side.marks[1]).y, 0);
    EXPECT_EQ(std::get<kit::RuleMark>(side.marks[3]).value, 70);
    EXPECT_EQ(side.yAxis.ticks, (std::vector<kit::Tick>{{0, "With"}, {1, "Without"}}));
    const std::vector<kit::ChartTip> tips = lab::LabCharts::sideTips(pts, LabMetric::hrv, pal);
    // Tips follow the order of the points, so tips[1] belongs to 2 March.
    EXPECT_EQ(tips[1].title, "2 Mar");
    EXPECT_EQ(tips[1].lines.back(), "With part");

    const kit::ChartSpec days = lab::LabCharts::dayByDay(pts, pal);
    // Days are placed by index, 0 and 1, with half a slot on either side.
    EXPECT_EQ(std::get<kit::LinearScale>(days.x), (kit::LinearScale{-0.5, 1.5}));
    // The switch line is found by its type, so the test does not depend on where it stands among
    // the dots.
    const auto rule = std::find_if(days.marks.begin(), days.marks.end(), [](const kit::Mark& m) {
        return std::holds_alternative<kit::RuleMark>(m);
    });
    // Stops the test here if there is no rule, because the next line dereferences the iterator.
    ASSERT_NE(rule, days.marks.end());
    // The switch index is 1, and the line is drawn half a slot before it, between the last without
    // day and the first with day.
    EXPECT_DOUBLE_EQ(std::get<kit::RuleMark>(*rule).value, 0.5);
    EXPECT_EQ(days.xAxis.ticks.size(), 2u);
    EXPECT_EQ(days.xAxis.ticks[0].label, "1 Mar");

    // One point of 52: a range of 51 to 53, one label, no switch.
    const std::vector<T::Point> one{{"2026-03-01", 52, LabPart::with}};
    const kit::ChartSpec single = lab::LabCharts::dayByDay(one, pal);
    EXPECT_EQ(std::get<kit::LinearScale>(single.y), (kit::LinearScale{51, 53}));
    EXPECT_EQ(single.xAxis.ticks.size(), 1u);
    EXPECT_TRUE(std::none_of(single.marks.begin(), single.marks.end(),
                             [](const kit::Mark& m) { return std::holds_alternative<kit::RuleMark>(m); }));
}

TEST(LabDetailText, CaptionsAndCountsOfTheResultCard) {
    // The sentence is appended to the caption, hence its leading space. Steps get the caption
    // without it.
    EXPECT_TRUE(T::sideCaption(LabMetric::hrv).endsWith(" Sleep and heart numbers are the morning after."));
    EXPECT_FALSE(T::sideCaption(LabMetric::steps).contains("morning after"));
    // nWithout is left at its default, which the line prints as 0 instead of dropping that side.
    LabMetricResult p;
    p.nWith = 9;
    EXPECT_EQ(T::countsLine(p), "0 + 9 days with a number");
    EXPECT_EQ(T::tone(LabVerdict::tooFew), T::VerdictTone::quiet);
    EXPECT_EQ(T::tone(LabVerdict::small), T::VerdictTone::small);
    EXPECT_EQ(T::tone(LabVerdict::clear), T::VerdictTone::strong);
    LabExperiment t;
    t.status = LabExperiment::Status::ended;
    LabResult r;
    r.countedWithout = 10;
    r.countedWith = 12;
    r.plannedWithout = 14;
    r.plannedWith = 14;
    // The line needs an ended experiment whose result is not complete. Setting isComplete below
    // removes it even though the counts still stand at 10 of 14 and 12 of 14.
    EXPECT_EQ(T::endedEarly(t, r), "Ended early: 10 days without and 12 with, of 14 and 14 planned.");
    r.isComplete = true;
    EXPECT_EQ(T::endedEarly(t, r), std::nullopt);
}

TEST(LabDetailText, WhichSectionsATestShows) {
    LabExperiment t;
    LabResult r;
    using S = LabExperiment::Status;
    t.status = S::draft;
    // The flags are compared in declaration order. In these cases the first is set for a draft
    // only and the third for everything else. The second needs a complete result, a look back or
    // an ended experiment.
    EXPECT_EQ(T::sections(t, r), (T::Sections{true, false, false}));
    t.status = S::running;
    EXPECT_EQ(T::sections(t, r), (T::Sections{false, false, true}));
    // Completeness alone turns the second flag on while the status is still running.
    r.isComplete = true;
    EXPECT_EQ(T::sections(t, r), (T::Sections{false, true, true}));
    r.isComplete = false;
    t.mode = LabExperiment::Mode::lookBack;
    EXPECT_EQ(T::sections(t, r), (T::Sections{false, true, true}));
    // A look back has no progress entries even though its third flag is set; the ended fresh plan
    // below has two.
    EXPECT_TRUE(T::progress(t, r, "2026-03-05").isEmpty());
    t.mode = LabExperiment::Mode::fresh;
    t.status = S::ended;
    EXPECT_EQ(T::sections(t, r), (T::Sections{false, true, true}));
    EXPECT_EQ(T::progress(t, r, "2026-03-05").size(), 2);
}

TEST(LabDetailText, DataUpToSaysTodayOrTheDay) {
    // The current time is an argument, so the wording does not depend on when the test runs. Data
    // from 14:05 on the same date reads as today, and data two days older is named by its day.
    const QDateTime now(QDate(2026, 3, 5), QTime(18, 0), QTimeZone::utc());
    const QDateTime today(QDate(2026, 3, 5), QTime(14, 5), QTimeZone::utc());
    EXPECT_TRUE(T::dataUpTo(today, now).endsWith(" today"));
    EXPECT_TRUE(T::dataUpTo(today, now).startsWith("Data up to "));
    EXPECT_TRUE(T::dataUpTo(today.addDays(-2), now).endsWith(" 3 Mar"));
}

// A window with 12 and 2 readings and a moderate, mixed verdict. Only index 1 gets the first
// title; any other index gets the second. Either middle value can be empty to test a side without
// one.
LabWindow window(qint64 index, std::optional<double> without, std::optional<double> with) {
    LabWindow w;
    w.index = index;
    w.title = index == 1 ? "next morning" : "a day later";
    w.result.nWithout = 12;
    w.result.nWith = 2;
    w.result.medianWithout = without;
    w.result.medianWith = with;
    w.result.verdict = LabVerdict::moderate;
    w.result.mixed = true;
    return w;
}

TEST(LabDetailText, TheTimingWindowsReadAsTheirLines) {
    LabWindow w2 = window(2, 48, 52);
    w2.missing = 2;
    w2.sharedWithFirst = 9;
    w2.between = 3;
    // The 14 is 12 without plus 2 with. A part that does not apply is dropped, as the next cases
    // show, while the last part is present even at zero.
    EXPECT_EQ(T::timingMeta(w2), "14 readings \u00B7 2 missing \u00B7 9 shared with window 1 \u00B7 3 other logged "
                                 "things in between");
    LabWindow w1 = window(1, 48, std::nullopt);
    // One thing in between takes the singular; 0 and 3 take the plural. The first window drops the
    // shared part, since it cannot share with itself, and the missing part because nothing is
    // missing.
    w1.between = 1;
    EXPECT_EQ(T::timingMeta(w1), "14 readings \u00B7 1 other logged thing in between");
    w2.between = 0;
    w2.sharedWithFirst = 0;
    EXPECT_TRUE(T::timingMeta(w2).endsWith("0 shared with window 1 \u00B7 0 other logged things in between"));
    EXPECT_EQ(T::windowName(w1), "1. Next morning");
    // w1 has no with value, so only the verdict is shown. w2 has both, so its text also holds the
    // arrow between them.
    EXPECT_EQ(T::windowValue(w1, LabMetric::hrv), "Moderate \u00B7 mixed");
    EXPECT_TRUE(T::windowValue(w2, LabMetric::hrv).contains(" \u2192 "));
    // The scale is the smallest and largest middle value present, here 48 and 52, with no padding.
    // Empty values are skipped, and if none is left the scale is 0 to 1.
    EXPECT_EQ(T::timingScale({w1, w2}), std::make_pair(48.0, 52.0));
    EXPECT_EQ(T::timingScale({window(1, std::nullopt, std::nullopt)}), std::make_pair(0.0, 1.0));

    LabExperiment t;
    t.metric = LabMetric::steps;
    EXPECT_EQ(T::expectedLine(t), "Timing was not set in advance.");
    t.expectedWindow = 2;
    EXPECT_EQ(T::expectedLine(t), "Expected before the start: window 2 \u00B7 next day.");
    // A number outside the known windows reads as not set, in a different sentence from the one
    // for an empty choice.
    t.expectedWindow = 4;
    EXPECT_EQ(T::expectedLine(t), "Expected before the start: not set.");

    LabResult r;
    // Neither a missing list nor one of two windows shows anything; the third window brings up the
    // card.
    EXPECT_EQ(T::timingForm(t, r), T::TimingForm::nothing);
    r.timing = std::vector<LabWindow>{w1, w2};
    EXPECT_EQ(T::timingForm(t, r), T::TimingForm::nothing);
    r.timing->push_back(w2);
    EXPECT_EQ(T::timingForm(t, r), T::TimingForm::card);
}

TEST(LabDetailText, DayTilesReadTheirStates) {
    // The marks are UTF-8 because the tick and the dash are not ASCII, so they are read with
    // fromUtf8. A day still to come shows a word only on the with side. The reason for a left-out
    // day is put in lower case inside the sentence.
    const struct {
        LabDay day;
        const char* mark;
        T::TileLook look;
        const char* sentence;
    } cases[] = {
        {counted("2026-03-07", LabPart::with), "\u2713", T::TileLook::with, "With part. Counted."},
        {counted("2026-03-07", LabPart::without), "\u2713", T::TileLook::without, "Without part. Counted."},
        {dayIn("2026-03-07", LabPart::with, LabDayState::toCome()), "with", T::TileLook::toCome,
         "With part, still to come."},
        {dayIn("2026-03-07", LabPart::without, LabDayState::toCome()), "", T::TileLook::toCome,
         "Without part, still to come."},
        {dayIn("2026-03-07", LabPart::gap, LabDayState::gap()), "break", T::TileLook::gap, "Break day. Not counted."},
        {dayIn("2026-03-07", LabPart::with, LabDayState::notCounted("Left out")), "\u2014", T::TileLook::notCounted,
         "With part. Not counted: left out."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T::tileMark(c.day), QString::fromUtf8(c.mark));
        EXPECT_EQ(T::tileLook(c.day), c.look);
        EXPECT_EQ(T::daySentence(c.day), QString::fromUtf8(c.sentence));
    }
    EXPECT_EQ(T::dayNumber("2026-03-07"), 7);
    // A day that is not a number gives 0 instead of a partial reading such as 7.
    EXPECT_EQ(T::dayNumber("2026-03-x7"), 0);
}

TEST(LabDetailText, TheDayBoxOffersToLeaveOutOnlyCountedDaysWithSuchANote) {
    LabExperiment t;
    // The first note has the word travel on its own, the second only as the start of travelling.
    // The third lies on a day that is not counted.
    t.notes = {LabNote{"a", "2026-03-07", "Travel to Oslo"}, LabNote{"b", "2026-03-08", "Unwell, travelling"},
               LabNote{"c", "2026-03-09", "flight home"}};
    LabResult r;
    r.days = {counted("2026-03-07", LabPart::with), counted("2026-03-08", LabPart::with),
              dayIn("2026-03-09", LabPart::with, LabDayState::notCounted("No reading"))};
    // The callers use -> on the result without a check, which is valid only for days listed in
    // r.days.
    const auto box = [&](const char* day) { return T::dayBox(t, r, QString::fromLatin1(day)); };
    EXPECT_TRUE(box("2026-03-07")->offerLeaveOut);
    EXPECT_EQ(box("2026-03-07")->day, "7 Mar");
    EXPECT_EQ(box("2026-03-08")->note, "Unwell, travelling");
    EXPECT_FALSE(box("2026-03-08")->offerLeaveOut); // only inside longer words
    // The experiment has a note for 9 March, but the box of a day that is not counted does not
    // carry it.
    EXPECT_EQ(box("2026-03-09")->note, std::nullopt);
    EXPECT_EQ(box("2026-04-01"), std::nullopt);
    EXPECT_EQ(T::dayBox(t, r, std::nullopt), std::nullopt);
    // The second call gets the result of the first, so this shows that leaving out the same date
    // twice stores it once.
    const LabExperiment once = T::leavingDate(T::leavingDate(t, "2026-03-07"), "2026-03-07");
    EXPECT_EQ(once.excludeDates, QStringList{"2026-03-07"});
}

TEST(LabDetailText, TheCountsCardTexts) {
    LabResult r;
    EXPECT_EQ(T::leftOutText(r), "None");
    // Four days are not counted and the fifth is still to come, so the total is 4. Reasons are
    // listed once each and sorted, which is why b, a, b, a becomes a, b.
    r.days = {dayIn("2026-03-01", LabPart::with, LabDayState::notCounted("b")),
              dayIn("2026-03-02", LabPart::with, LabDayState::notCounted("a")),
              dayIn("2026-03-03", LabPart::with, LabDayState::notCounted("b")),
              dayIn("2026-03-04", LabPart::with, LabDayState::notCounted("a")),
              dayIn("2026-03-05", LabPart::with, LabDayState::toCome())};
    EXPECT_EQ(T::leftOutText(r), "4 (a, b)");
    LabMetricResult also;
    also.metric = LabMetric::steps;
    // One middle value is not enough for a comparison; the line changes once the without side is
    // filled in too.
    also.medianWith = 9000;
    EXPECT_EQ(T::alsoLine(also), "Not enough days");
    also.medianWithout = 8000;
    also.verdict = LabVerdict::small;
    also.mixed = true;
    EXPECT_TRUE(T::alsoLine(also).endsWith(" \u00B7 small \u00B7 mixed"));
    LabRival rival;
    rival.without = 3;
    rival.with = 8;
    // The gate looks at the smaller remainder, min(4, 12) = 4, and speaks up. With 5 left on that
    // side it returns nothing.
    rival.remainWithout = 4;
    rival.remainWith = 12;
    EXPECT_EQ(T::rivalCounts(rival), "3 without \u00B7 8 with");
    EXPECT_EQ(T::rivalGate(rival), "Leaving these out leaves 4 days on the shorter side.");
    rival.remainWithout = 5;
    EXPECT_EQ(T::rivalGate(rival), std::nullopt);
}

TEST(LabDetailText, ThePlanRows) {
    LabExperiment t;
    t.start = "2026-03-03";
    t.withoutDays = 14;
    t.withDays = 14;
    t.gapDays = 3;
    // The break is named only when it has days. A look back words the same lengths as before and
    // since the start day.
    EXPECT_EQ(T::daysText(t), "14 without, 3-day break, 14 with, from 3 Mar");
    t.gapDays = 0;
    EXPECT_EQ(T::daysText(t), "14 without, 14 with, from 3 Mar");
    t.mode = LabExperiment::Mode::lookBack;
    EXPECT_EQ(T::daysText(t), "14 before and 14 since 3 Mar");
    EXPECT_EQ(T::alsoValue(t), "Nothing");
    t.alsoWatch = {LabMetric::steps, LabMetric::rem};
    EXPECT_EQ(T::toggledAlso(t, LabMetric::deep), t.alsoWatch); // a third is not added
    // Removing a chosen metric still works when both places are taken.
    EXPECT_EQ(T::toggledAlso(t, LabMetric::steps), std::vector<LabMetric>{LabMetric::rem});
    t.alsoWatch = {LabMetric::steps};
    EXPECT_EQ(T::toggledAlso(t, LabMetric::deep), (std::vector<LabMetric>{LabMetric::steps, LabMetric::deep}));
}

TEST(LabDetailText, NotesNewestDayFirstInTheOrderAdded) {
    // Notes 1 and 3 share a day and must keep their given order, so the sort by day has to be
    // stable.
    const std::vector<LabNote> notes{{"1", "2026-03-01", "a"}, {"2", "2026-03-02", "b"}, {"3", "2026-03-01", "c"}};
    const std::vector<LabNote> out = T::notesNewestFirst(notes);
    EXPECT_EQ(out[0].id, "2");
    EXPECT_EQ(out[1].id, "1");
    EXPECT_EQ(out[2].id, "3");
}

TEST(LabDetailText, TheScaleTrackAndTheSparkline) {
    // The track keeps 8 free at each end, so a width of 100 leaves 84 to scale over. The value 2
    // on a scale of 0 to 1 lands at 8 + 2 * 84 = 176.
    EXPECT_DOUBLE_EQ(T::trackX(0, 0, 1, 100), 8);
    EXPECT_DOUBLE_EQ(T::trackX(1, 0, 1, 100), 92);
    EXPECT_DOUBLE_EQ(T::trackX(5, 5, 5, 100), 8); // an empty scale divides by 0.0001
    EXPECT_DOUBLE_EQ(T::trackX(2, 0, 1, 100), 176); // not clamped

    EXPECT_EQ(T::sparkPath({5.0}, 100, 20), T::SparkPath{});
    EXPECT_EQ(T::sparkPath({std::nullopt, std::nullopt}, 100, 20), T::SparkPath{});
    // Three slots over a width of 100 are 50 apart, and the empty one still takes its slot. Equal
    // values have no span, so the line runs at half the height.
    const T::SparkPath flat = T::sparkPath({3.0, 3.0, std::nullopt}, 100, 20);
    ASSERT_EQ(flat.runs.size(), 1u);
    EXPECT_EQ(flat.runs[0], (std::vector<QPointF>{{0, 10}, {50, 10}}));
    EXPECT_EQ(flat.dot, QPointF(50, 10)); // the last value, not the right edge
    // Each empty slot ends a run, so three separate values make three runs of one point. The
    // largest value, 3, sits at y 2, and the middle one at 10.
    const T::SparkPath gaps = T::sparkPath({1.0, std::nullopt, 2.0, std::nullopt, 3.0}, 100, 20);
    EXPECT_EQ(gaps.runs.size(), 3u);
    EXPECT_EQ(gaps.runs[1], (std::vector<QPointF>{{50, 10}}));
    EXPECT_EQ(gaps.dot, QPointF(100, 2));
}

} // namespace
} // namespace vitrel::test
