/*
 * Checks what the engine says around a result: which other logged things differed between the two
 * sets of days, the headline and detail sentences, the note on the data used, and the three timing
 * windows. Days are ISO date strings counted from one start date, and those strings are the keys
 * that join logs, rows and readings. Most inputs are built by hand, so the expected shares, counts
 * and medians can be worked out from the numbers in each test.
 */
#include "lab/LabEngine.h"
#include "lab/LabTiming.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Offsets keep the tests readable: 0 is 2026-03-01 and 20 is 2026-03-21.
QString labRivalsWordsDay(int offset) {
    return QDate(2026, 3, 1).addDays(offset).toString(Qt::ISODate);
}

std::vector<QString> days(int from, int count) {
    std::vector<QString> out;
    for (int i = 0; i < count; ++i)
        out.push_back(labRivalsWordsDay(from + i));
    return out;
}

// Logged on the first `w` of the without days (0..19) and the first `v` of the with days (20..39).
LabDaySet logged(int w, int v) {
    LabDaySet s;
    for (int i = 0; i < w; ++i)
        s.insert(labRivalsWordsDay(i));
    // Offset 20 must match the start of the with days passed to rivals, or these entries would
    // land on the wrong side.
    for (int i = 0; i < v; ++i)
        s.insert(labRivalsWordsDay(20 + i));
    return s;
}

// Fields not set here keep the defaults of LabExperiment.
LabExperiment magnesiumOn(LabMetric metric) {
    LabExperiment t;
    t.change = {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};
    t.metric = metric;
    return t;
}

// Without comes before with, for counts and medians alike. The metric is fixed to HRV whatever the
// experiment measures, which the deep sleep, sleep length and steps checks below rely on.
LabMetricResult wordsResult(LabVerdict verdict, qint64 nWithout, qint64 nWith, std::optional<double> without,
                       std::optional<double> with, bool mixed = false) {
    return {LabMetric::hrv, nWithout, nWith, without, with, verdict, mixed, std::nullopt};
}

} // namespace

TEST(LabRivals, SharesOfDaysThatDiffer) {
    // A thing is listed when its share of the with days and its share of the without days are at
    // least 0.15 apart. With 20 days a side, logged(3, 0) gives 3/20 - 0 = 0.15, and logged(3, 1)
    // gives 3/20 - 1/20 = 0.1, which is too little.
    LabLog log;
    log.stack[QStringLiteral("mg")] = logged(0, 20);  // the test's own change, under any label
    log.stack[QStringLiteral("zinc")] = logged(0, 4); // 0.2
    // An empty name must not reach the reader; the label falls back to "Stack item".
    log.stackNames[QStringLiteral("zinc")] = QString();
    log.tags[QStringLiteral("screen")] = logged(3, 0); // exactly 0.15
    log.tags[QStringLiteral("mild")] = logged(3, 1);   // 0.1
    // The shares differ by a full 1.0, yet travel is not listed. Travel days are left out of a
    // test anyway, as the data note says.
    log.tags[QStringLiteral("travel")] = logged(0, 20);
    log.tags[QStringLiteral("caffeine")] = logged(0, 10);
    log.tags[QStringLiteral("caffeine_late")] = logged(0, 10); // the same days: caffeine is not repeated
    log.tagLabels[QStringLiteral("caffeine_late")] = QStringLiteral("Caffeine after 14:00");
    log.sessions[QStringLiteral("zone_two")] = logged(0, 8); // 0.4
    log.sessions[QStringLiteral("yoga")] = logged(0, 4);     // 0.2, but its label sorts last
    // More days on the without side count as well: 20/20 against 12/20 is 0.4 apart, so the sign
    // of the gap does not matter.
    log.workouts[QStringLiteral("any")] = logged(20, 12);    // 0.4
    log.lateWorkoutDays = logged(0, 4);                      // 0.2
    // Day 50 lies outside both sets, so its share is 0 on each side.
    log.tags[QStringLiteral("never")] = {labRivalsWordsDay(50)};

    // At most five come back, largest gap first and then by label. Yoga at 0.2 and screen at 0.15
    // qualify but fall off the end.
    const auto rivals = LabEngine::rivals(magnesiumOn(LabMetric::hrv), log, days(0, 20), days(20, 20));
    std::vector<QString> ids;
    for (const LabRival& r : rivals)
        ids.push_back(r.id() + QChar(u'=') + r.change.label);
    // 0.5, then two at 0.4 by label, then two of three at 0.2 by label.
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("tag:caffeine_late=Caffeine after 14:00"),
                                         QStringLiteral("workout:any=Any workout"),
                                         QStringLiteral("session:zone_two=Zone two"),
                                         QStringLiteral("stack:zinc=Stack item"),
                                         QStringLiteral("workout:late=Workout after 20:00")}));
    // Zinc was logged on 0 days without and 4 with. Leaving those days out would keep 20 - 0 = 20
    // and 20 - 4 = 16.
    EXPECT_EQ(
        rivals[3],
        (LabRival{
            {LabChange::Kind::stack, QStringLiteral("zinc"), QStringLiteral("Stack item")}, 0, 4, 20, 16}));

    // With the stronger entries gone, caffeine, zinc and screen remain, so screen now shows that a
    // gap of exactly 0.15 is included.
    log.sessions.clear();
    log.workouts.clear();
    log.lateWorkoutDays = {};
    log.tags.erase(QStringLiteral("caffeine_late"));
    const auto fewer = LabEngine::rivals(magnesiumOn(LabMetric::hrv), log, days(0, 20), days(20, 20));
    ASSERT_EQ(fewer.size(), 3u);
    EXPECT_EQ(fewer[0].change.key, QStringLiteral("caffeine")); // alone now, 0.5
    EXPECT_EQ(fewer[2].change.key, QStringLiteral("screen"));   // 0.15 is enough
    // An empty side has no share to compare, so nothing is listed.
    EXPECT_TRUE(LabEngine::rivals(magnesiumOn(LabMetric::hrv), log, {}, days(20, 20)).empty());
}

TEST(LabWords, HeadlinesAndDetails) {
    const LabChange late{LabChange::Kind::tag, QStringLiteral("caffeine_late"),
                         QStringLiteral("Caffeine after 14:00")};
    LabExperiment t = magnesiumOn(LabMetric::hrv);
    t.change = late;
    // The 1 and 4 feed the sentence "1 day without, 4 with", which also covers the singular.
    const LabRival rival{
        {LabChange::Kind::stack, QStringLiteral("zinc"), QStringLiteral("Zinc")}, 1, 4, 5, 2};
    const QString closing = QStringLiteral("This is a pattern in your own days, not proof.");
    struct Case {
        const char* name;
        LabMetricResult primary;
        std::vector<LabRival> rivals;
        QString headline;
        QString detail;
    };
    // A missing median is handled before the verdict: the first row is marked clear but has no
    // with values, so it reads as not enough days. Numbers are rounded for display: 45.4 against
    // 48.0 reads 45 ms vs 48 ms, about 3 ms less, and 40.4 reads as 40. The remark about a short
    // side appears at 6 days and not at 10.
    const Case cases[] = {
        {"no with values",
         wordsResult(LabVerdict::clear, 12, 0, 40.0, std::nullopt),
         {},
         QStringLiteral("Not enough days with data yet."),
         QStringLiteral("There are no HRV numbers on the counted days so far.")},
        {"too few",
         wordsResult(LabVerdict::tooFew, 4, 12, 40.0, 44.0),
         {},
         QStringLiteral("Not enough days with data yet."),
         QStringLiteral(
             "4 days on the shorter side. A result needs at least 5 on each side, and about 10 gives a "
             "fairer picture.")},
        {"one day",
         wordsResult(LabVerdict::tooFew, 1, 12, 40.0, 44.0),
         {},
         QStringLiteral("Not enough days with data yet."),
         QStringLiteral(
             "1 day on the shorter side. A result needs at least 5 on each side, and about 10 gives a "
             "fairer picture.")},
        {"small, lower, mixed",
         wordsResult(LabVerdict::small, 12, 14, 48.0, 45.4, true),
         {rival},
         QStringLiteral("HRV was a little lower on days with caffeine after 14:00: 45 ms vs 48 ms."),
         QStringLiteral("About 3 ms less. The gap was not steady: the first half and the second half pointed "
                        "different ways. Zinc also differed: 1 day without, 4 with. ") +
             closing},
        {"clear, higher",
         wordsResult(LabVerdict::clear, 10, 10, 40.0, 47.0),
         {},
         QStringLiteral("HRV was higher on days with caffeine after 14:00: 47 ms vs 40 ms."),
         QStringLiteral("About 7 ms more. ") + closing},
        {"none",
         wordsResult(LabVerdict::none, 6, 9, 40.0, 40.4),
         {rival},
         QStringLiteral(
             "No clear link: HRV was about the same with caffeine after 14:00 and without it \u2014 40 ms "
             "vs 40 ms."),
         QStringLiteral(
             "The two sets of days overlap too much to tell them apart. Zinc also differed: 1 day without, "
             "4 with. Only 6 days on the shorter side, so treat it as a rough look. ") +
             closing},
    };
    for (const Case& c : cases) {
        const auto w = LabEngine::words(t, c.primary, c.rivals);
        EXPECT_EQ(w.headline, c.headline) << c.name;
        EXPECT_EQ(w.detail, c.detail) << c.name;
    }
    // The result says HRV and the experiment says deep sleep; the sentence follows the experiment.
    const LabEngine::Words deep =
        LabEngine::words(magnesiumOn(LabMetric::deep), wordsResult(LabVerdict::none, 3, 0, {}, {}), {});
    EXPECT_EQ(deep.detail, QStringLiteral("There are no deep sleep numbers on the counted days so far."));
}

TEST(LabWords, DataUsed) {
    const QString tail =
        QStringLiteral(". Travel, illness and alcohol days are left out. Every number is worked out "
                       "on this computer; no AI model is used.");
    // The 17 is 9 + 8, the days with a value on both sides, set against the 20 counted days passed
    // in. Sleep belongs to the following morning, so the text says when it was read; the steps
    // text below has no such phrase.
    EXPECT_EQ(LabEngine::dataUsed(magnesiumOn(LabMetric::sleep),
                                  wordsResult(LabVerdict::small, 9, 8, 7.0, 7.5), 20),
              QStringLiteral(
                  "Sleep length from the numbers your iPhone sent, read the morning after each day: 17 of "
                  "20 counted days had a value. The change comes from your Stack log (taken doses)") +
                  tail);
    LabExperiment steps = magnesiumOn(LabMetric::steps);
    // For a workout the log is named together with the change's own label, put in lower case.
    steps.change = {LabChange::Kind::workout, QStringLiteral("late"), QStringLiteral("Workout after 20:00")};
    EXPECT_EQ(
        LabEngine::dataUsed(steps, wordsResult(LabVerdict::small, 9, 8, 7.0, 7.5), 17),
        QStringLiteral("Steps from the numbers your iPhone sent: 17 of 17 counted days had a value. The "
                       "change comes from your workout log (workout after 20:00)") +
            tail);
}

TEST(LabTiming, ThreeWindowsOfALaggedMetric) {
    // Counted days 0..5 without and 6..11 with; mornings read at +1 and +2.
    std::vector<LabDay> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back(
            {labRivalsWordsDay(i), i < 6 ? LabPart::without : LabPart::with, LabDayState::counted(), std::nullopt});
    // A gap row between the two parts must add neither a reading nor a missing day to any window.
    rows.insert(rows.begin() + 6, LabDay{labRivalsWordsDay(100), LabPart::gap, LabDayState::gap(), std::nullopt});
    std::map<QString, double> values;
    // Mornings 1 to 6 belong to the without days in window 1 and hold 40 to 42; later mornings
    // alternate between 51 and 50. The hole at day 4 drives the missing counts below.
    for (int i = 1; i <= 13; ++i)
        if (i != 4) values[labRivalsWordsDay(i)] = i <= 6 ? 40 + i % 3 : 50 + i % 2; // day 4 has no reading
    const auto read = [&values](const QString& key) -> std::optional<double> {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<double>(it->second);
    };
    // Stands in for the count of other things logged on a day: 2 on day 6, otherwise 1.
    const auto between = [](const QString& key) { return key == labRivalsWordsDay(6) ? qint64(2) : qint64(1); };

    // Window 1 reads the next morning, window 2 the one after, and window 3 both. A day counts as
    // missing in window 3 if either reading is absent, so 12 - 2 = 10 days remain there.
    const auto windows = LabTiming::windows(LabMetric::hrv, rows, read, between);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].title, QStringLiteral("next morning"));
    EXPECT_EQ(windows[0].offsets, (std::vector<qint64>{1}));
    EXPECT_EQ(windows[0].missing, 1);          // day 3 reads day 4
    EXPECT_EQ(windows[1].missing, 1);          // day 2 reads day 4
    EXPECT_EQ(windows[2].missing, 2);          // days 2 and 3
    EXPECT_EQ(windows[0].sharedWithFirst, 11); // days 1..13 less 4 and 13
    EXPECT_EQ(windows[1].sharedWithFirst, 10); // days 2..13 less 4, and 13 is not in window 1
    EXPECT_EQ(windows[0].between, 0);
    EXPECT_EQ(windows[1].between, 12); // the day after each of 11 read days, day 6 counting 2
    EXPECT_EQ(windows[2].result.nWithout + windows[2].result.nWith, 10);
    // Each with day averages two neighbouring mornings, one 50 and one 51, so the median is 50.5
    // however the days are sorted.
    EXPECT_EQ(windows[2].result.medianWith, 50.5); // the mean of two mornings

    // Two separators mean three parts. The later windows have four, since they also report the
    // readings shared with window 1.
    EXPECT_EQ(LabTiming::summary(windows[0], LabMetric::hrv).count(QStringLiteral("; ")), 2);
    EXPECT_TRUE(LabTiming::summary(windows[1], LabMetric::hrv)
                    .endsWith(QStringLiteral(
                        "; 11 days with a reading, 1 without; 10 readings shared with window 1; 12 "
                        "other logged things in between")));
    // No rows still give three windows, with zero counts. Steps are read on the same day, so their
    // second window is the next day, not a morning.
    const auto empty = LabTiming::windows(LabMetric::steps, {}, read, between);
    EXPECT_EQ(empty[1].title, QStringLiteral("next day"));
    EXPECT_EQ(LabTiming::summary(empty[2], LabMetric::steps),
              QStringLiteral(
                  "Not enough days; 0 days with a reading, 0 without; 0 readings shared with window 1; 0 "
                  "other logged things in between"));
    // Windows are numbered from 1 here, unlike the vector indexes above. Numbers outside 1 to 3
    // read as "Not set".
    EXPECT_EQ(LabTiming::choice(2, LabMetric::hrv), QStringLiteral("Window 2 \u00B7 a day later"));
    EXPECT_EQ(LabTiming::choice(1, LabMetric::steps), QStringLiteral("Window 1 \u00B7 same day"));
    EXPECT_EQ(LabTiming::choice(0, LabMetric::steps), QStringLiteral("Not set"));
    EXPECT_EQ(LabTiming::choice(4, LabMetric::steps), QStringLiteral("Not set"));
}
