/*
 * Follows the way from context text to a finished page. Day lines are parsed into series by
 * measures, rank orders those by the question and the reply, and build draws the leading ones with
 * tiles, a table of days and either the given words or fallback ones. Most slices are made by
 * fortnight, but one test takes its lines from ContextSelector, so that the writer and the reader
 * of the format cannot drift apart. Expected names are the display names, which may differ from
 * the labels in the lines.
 */
#include "artifacts/PageBuilder.h"

#include "advisor/ContextLines.h"

#include "artifacts/PageFormat.h"
#include "core/artifacts/PagesTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::PageBuilder;
using test::qs;

namespace {

// Repeats the same cells on consecutive March days, so a measure's average equals its cell value.
// The heading line carries no date and must be skipped by the parser. Keep firstDay + days - 1
// within 31 to stay on real dates.
QString fortnight(const char* cells, int days = 14, int firstDay = 1) {
    QString out = qs("Health data, last two weeks:\n");
    for (int d = firstDay; d < firstDay + days; ++d)
        out += QStringLiteral("2025-03-%1 | ").arg(d, 2, 10, QLatin1Char('0')) + qs(cells) + qs("\n");
    return out;
}

// Reduces series to their names, for tests where just the selection and the order matter.
QStringList names(const QList<ArtifactSeries>& series) {
    QStringList out;
    for (const ArtifactSeries& s : series)
        out.append(s.name);
    return out;
}

} // namespace

TEST(PageBuilder, CatalogueHoldsTheEighteenMeasures) {
    const auto& c = catalog();
    EXPECT_EQ(c.size(), 18u);
    // The key is the label as the day lines write it, with a plain 2; the first field is the name
    // the page shows, with the subscript. A cell "VO2 41.5" thus becomes the series "VO₂max".
    EXPECT_EQ(
        c.at(qs("VO2")),
        (Meta{
            qs("VO\u2082max"), qs("ml/kg/min"), qs("line"), 1, {qs("vo2"), qs("vo\u2082"), qs("fitness")}}));
    EXPECT_EQ(c.at(qs("Weight")).unit, qs(""));
    EXPECT_EQ(c.at(qs("Temp")).unit, qs("\u00b0"));
    EXPECT_EQ(c.at(qs("Food")).words.size(), 5);
}

// A measure needs a catalogue label, at least three distinct days and one value other than zero.
// Labels match exactly: "sleep" in lower case and "VO₂" with a subscript find nothing. Series come
// out in the order their labels first appear in the slice, which rank later relies on to settle
// ties.
TEST(PageBuilder, ReadsMeasuresFromTheDayLinesOfTheSlice) {
    struct Case {
        const char* what;
        QString slice;
        QStringList names;
    } cases[] = {
        {"no day line", qs("Sleep 7.2\nHRV 45\n"), {}},
        {"no catalogue label", fortnight("Mood 3 | sleep 7.2 | VO\u2082 41.5"), {}},
        {"two distinct days", fortnight("Sleep 7.2", 2), {}},
        {"all zero", fortnight("Steps 0"), {}},
        {"order of first appearance",
         fortnight("Steps 8000 | HRV 45 | Sleep 7.1 | VO2 41.5"),
         {qs("Steps"), qs("HRV"), qs("Sleep"), qs("VO\u2082max")}},
        {"a day line without further cells", qs("2025-03-01\n2025-03-02 |\n"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(measures(c.slice)), c.names) << c.what;

    // Three days with one non-zero value are enough.
    const auto one = measures(qs("2025-03-01 | Steps 0\n2025-03-02 | Steps 0\n2025-03-03 | Steps 5\n"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], test::series("Steps", "", "bar", 0,
                                   test::points({{"2025-03-01", 0}, {"2025-03-02", 0}, {"2025-03-03", 5}})));
    // The cheap question must agree with the parser: a slice that yields one series can build a
    // page, and one that yields none cannot.
    EXPECT_TRUE(canBuild(qs("2025-03-01 | Steps 0\n2025-03-02 | Steps 0\n2025-03-03 | Steps 5\n")));
    EXPECT_FALSE(canBuild(qs("nothing here")));
}

TEST(PageBuilder, CellNumbersDaysAndDuplicates) {
    // Sorted by day, the first value read for a day kept, numbers cut where they stop,
    // every line-break form accepted, cells trimmed of spaces and tabs.
    const QString slice = qs("2025-03-03 | Sleep 7h 12m | Temp -0.3\r\n"
                             "2025-03-01|\tSleep 7,2 \u00b0|Temp 0.1 note\u2028"
                             "2025-03-02 | Sleep 6.5 | Sleep 9 | Temp 0.2\n"
                             "2025-03-01 | Sleep 8 | Temp 1\x0b"
                             "2025-03-04 | Sleep 7.5x | Temp abc\n"
                             "2025-3-05 | Sleep 1\n"
                             "abcd-03-06 | Sleep 1\n"
                             "\u0662\u0660\u0662\u0665-03-05 | Sleep 6\n") +
                          // A number beyond the double range is no point at all.
                          qs("2025-03-06 | Temp ") + QString(400, u'9') + qs("\n");
    const auto series = measures(slice);
    // Order comes from the first line read, where Sleep stands before Temp, even though that line
    // is not the earliest day.
    ASSERT_EQ(series.size(), 2);
    // "7h 12m" stops at the h and "7,2" at the comma, so both read as 7. For 1 March the later 8
    // is ignored, as is the second Sleep cell, 9, on 2 March. "2025-3-05" and "abcd-03-06" are no
    // days, but a date in Arabic-Indic digits is one and sorts after the ASCII dates.
    EXPECT_EQ(series[0].points, test::points({{"2025-03-01", 7},
                                              {"2025-03-02", 6.5},
                                              {"2025-03-03", 7},
                                              {"2025-03-04", 7.5},
                                              {"\u0662\u0660\u0662\u0665-03-05", 6}}));
    // "abc" gives 4 March no temperature, and the 400 nines give 6 March none. The bad cell alone
    // is lost: the Sleep value on 4 March's line is still used.
    EXPECT_EQ(series[1].points,
              test::points({{"2025-03-01", 0.1}, {"2025-03-02", 0.2}, {"2025-03-03", -0.3}}));
}

TEST(PageBuilder, ReadsTheDayLinesContextSelectionWrites) {
    QString slice;
    for (int d = 1; d <= 3; ++d) {
        AdvisorDay day;
        day.date = QStringLiteral("2025-03-0%1").arg(d);
        day.sleepHours = 7 + d * 0.25;
        day.deepMinutes = 80 + d;
        day.hrv = 44 + d;
        day.steps = 12000 + d;
        day.activeEnergy = 512.4;
        day.bodyFat = 21.5;
        day.spo2 = 97;
        day.vo2 = 41.5;
        day.bloodPressure = qs("120/80");
        // The result is optional and is dereferenced unchecked, so the day must hold enough data
        // to produce a line.
        slice += *ContextSelector::dayLine(day, std::nullopt) + qs("\n");
    }
    const auto series = measures(slice);
    // The names follow the order of cells in the written line, not the order of the assignments
    // above. Blood pressure was set too, but gives no series.
    EXPECT_EQ(names(series),
              (QStringList{qs("Sleep"), qs("Deep sleep"), qs("HRV"), qs("Body fat"), qs("Steps"),
                           qs("Active energy"), qs("VO\u2082max"), qs("Blood oxygen")}))
        << slice.toStdString();
    // The line writes one decimal, and the page reads what the model was shown.
    EXPECT_EQ(series[0].points,
              test::points({{"2025-03-01", 7.2}, {"2025-03-02", 7.5}, {"2025-03-03", 7.8}}));
    // Numbers stop at a comma, so a grouped "12,003" would have been read as 12. Getting 12003
    // back shows that the line writes steps without grouping.
    EXPECT_EQ(series[4].points.last().value, 12003);
}

// Series that match move to the front but keep their slice order among themselves: the question
// names sleep before HRV, yet HRV comes first because its cell does. "sleepy" finds Sleep while
// "asleep" does not, and "eat" finds Food while "eating" does not. With no match in question or
// reply, the slice order stands.
TEST(PageBuilder, RanksByTheQuestionThenTheReply) {
    const auto series =
        measures(fortnight("Steps 8000 | HRV 45 | Sleep 7.1 | Temp 0.2 | REM 90 | Food 2000"));
    struct Case {
        const char* question;
        const char* reply;
        QStringList first;
    } cases[] = {
        {"How did I sleep and what about my HRV?", "", {qs("HRV"), qs("Sleep"), qs("Steps")}},
        {"Anything new?", "Your temperature rose.", {qs("Temperature"), qs("Steps"), qs("HRV")}},
        {"Did I remember my REMs?", "", {qs("REM sleep"), qs("Steps"), qs("HRV")}},
        {"Was I asleep?", "", {qs("Steps"), qs("HRV"), qs("Sleep")}},
        {"Am I sleepy after eating?", "", {qs("Sleep"), qs("Steps"), qs("HRV")}},
        {"What did I eat?", "", {qs("Food"), qs("Steps"), qs("HRV")}},
        {"How many pushes?", "", {qs("Steps"), qs("HRV"), qs("Sleep")}},
    };
    // Six series are ranked, but comparing the first three is enough to show what moved.
    for (const Case& c : cases)
        EXPECT_EQ(names(rank(series, qs(c.question), qs(c.reply))).mid(0, 3), c.first) << c.question;
}

TEST(PageBuilder, TableOfDaysNewestFirst) {
    const QList<ArtifactSeries> series = {
        test::series("Sleep", "h", "bar", 1,
                     test::points({{"2025-03-01", 7}, {"2025-03-02", 7.5}, {"2025-03-03", 6.9}})),
        test::series("HRV", "ms", "line", 0,
                     test::points({{"2025-03-02", 44}, {"2025-03-03", 51}, {"2025-03-04", 47}}))};
    // The rows are the union of the days of both series. Sleep has no 4 March and HRV no 1 March,
    // so a dash fills the gap and no value slips into another day's row. 6.9 hours are 414
    // minutes, written 6h 54m.
    const block::Days table = daysTable(series);
    EXPECT_EQ(table.headers, (QStringList{qs("Day"), qs("Sleep"), qs("HRV")}));
    EXPECT_EQ(table.rows, (QList<QStringList>{{qs("4 Mar"), qs("\u2014"), qs("47 ms")},
                                              {qs("3 Mar"), qs("6h 54m"), qs("51 ms")},
                                              {qs("2 Mar"), qs("7h 30m"), qs("44 ms")},
                                              {qs("1 Mar"), qs("7h"), qs("\u2014")}}));
}

TEST(PageBuilder, BuildsThePageWithCheckedWords) {
    const QString slice = fortnight("Steps 8000 | HRV 45 | Sleep 7.5 | Weight 70.2 | Food 2000");
    const QString question = qs("How did I sleep and what about my HRV?");
    const QString reply = qs("Your sleep and HRV were steady.");
    // These words hold no numbers and meet the length limits, so the check accepts them and they
    // must appear unchanged on the page.
    const Narrative words{qs("Steady sleep"),
                          qs("Your sleep held at about the same length every night this fortnight."),
                          {qs("HRV stayed flat all fortnight.")},
                          {qs("Keep the same wake time.")}};

    const auto spec = build(question, reply, slice, qs("Sleep \u00b7 14 nights"), words);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->title, qs("Steady sleep"));
    // Intro, tiles, three series, notes, to-do and days make eight. Of the five measures in the
    // slice three are drawn: HRV and Sleep from the question, then Steps as the first of the rest.
    ASSERT_EQ(spec->blocks.size(), 8);
    // The part of the chip before the dot is kept, and the range actually found in the data
    // replaces "14 nights".
    EXPECT_EQ(spec->blocks[0],
              ArtifactBlock(block::Intro{qs("Sleep \u00b7 1 Mar \u2013 14 Mar"), words.summary}));
    const auto& stats = std::get<block::Stats>(spec->blocks[1]).stats;
    ASSERT_EQ(stats.size(), 3);
    EXPECT_EQ(stats[0].label, qs("HRV"));
    // Tiles and series blocks run in the same order, so the second tile must belong to the second
    // series, at index 3. std::get throws on another block type, which makes these lines check the
    // kinds as well.
    EXPECT_EQ(stats[1], stat(std::get<block::Series>(spec->blocks[3]).series));
    EXPECT_EQ(std::get<block::Series>(spec->blocks[2]).series.name, qs("HRV"));
    EXPECT_EQ(std::get<block::Series>(spec->blocks[3]).series.name, qs("Sleep"));
    EXPECT_EQ(std::get<block::Series>(spec->blocks[4]).series.name, qs("Steps"));
    EXPECT_EQ(spec->blocks[5], ArtifactBlock(block::Notes{qs("What stands out"), words.points}));
    EXPECT_EQ(spec->blocks[6], ArtifactBlock(block::Todo{qs("Worth trying"), words.next}));
    const auto& days = std::get<block::Days>(spec->blocks[7]);
    EXPECT_EQ(days.headers, (QStringList{qs("Day"), qs("HRV"), qs("Sleep"), qs("Steps")}));
    EXPECT_EQ(days.rows.size(), 14);
}

TEST(PageBuilder, FallsBackWhenTheWordsAreRefusedOrMissing) {
    const QString slice = fortnight("Sleep 7.5 | HRV 45");
    const QString reply = qs("I don't have enough to go on.");
    // 52 is neither in the slice nor in the reply, and it is too large to pass as a small count,
    // so the whole narrative is refused.
    const Narrative invented{
        qs("Great sleep"), qs("Your HRV averaged 52 ms, which is a clear gain on last month."), {}, {}};

    // A refused narrative and a missing one must lead to the same page. The reply admits to a lack
    // of data, so the summary is written from the series instead of quoting it.
    for (const std::optional<Narrative>& n :
         {std::optional<Narrative>(invented), std::optional<Narrative>()}) {
        const auto spec = build(qs("Sleep?"), reply, slice, std::nullopt, n);
        ASSERT_TRUE(spec);
        EXPECT_EQ(spec->title, qs("Sleep, HRV"));
        ASSERT_EQ(spec->blocks.size(), 5); // intro, stats, two series, days: no notes, no todo
        const auto& intro = std::get<block::Intro>(spec->blocks[0]);
        EXPECT_EQ(intro.eyebrow, qs("1 Mar \u2013 14 Mar"));
        EXPECT_TRUE(intro.summary.startsWith(qs("Sleep averaged 7h 30m over 14 days")));
        EXPECT_TRUE(std::holds_alternative<block::Days>(spec->blocks[4]));
    }
    // An empty chip leaves the range alone.
    const auto chipless = build(qs("Sleep?"), reply, slice, qs(""), std::nullopt);
    EXPECT_EQ(std::get<block::Intro>(chipless->blocks[0]).eyebrow, qs("1 Mar \u2013 14 Mar"));

    // Without a single measure there is no page at all, whatever the question and reply say.
    EXPECT_EQ(build(qs("Q"), reply, qs("no data"), std::nullopt, std::nullopt), std::nullopt);

    // A refused narrative over an answer written in Markdown: the page says the
    // answer's words, without its marks.
    const QString markdown = qs("### Your nights\n\nYour **sleep** held at `7.5` hours on _most_ nights.\n\n"
                                "- HRV stayed near *45 ms*\n- Nothing stood out");
    const auto marked = build(qs("How did I sleep?"), markdown, slice, std::nullopt, invented);
    ASSERT_TRUE(marked);
    const QString summary = std::get<block::Intro>(marked->blocks[0]).summary;
    // Three pieces are taken: the heading line, the sentence and the first list item. A line
    // without an end mark counts as a piece, and the point inside 7.5 ends nothing. The second
    // item would be the fourth piece.
    EXPECT_EQ(summary, qs("Your nights Your sleep held at 7.5 hours on most nights. HRV stayed near 45 ms"));
    for (const QChar mark : {u'*', u'_', u'#', u'`', u'-'})
        EXPECT_FALSE(summary.contains(mark)) << QString(mark).toStdString();
}
