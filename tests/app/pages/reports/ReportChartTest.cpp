// The report chart's data side, without a window: day keys, points and gaps,
// value texts, domains, headers and legends, the day axis, the marks of each
// kind and the scatter.
#include "ReportChartSupport.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/pages/reports/ReportChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vitrel::test {
namespace {

using Chart = HydratedBlock::Chart;
namespace RC = ReportChart;

// Calls the chart functions directly and checks the values, mark lists, axes and tips they return,
// so nothing has to be painted. Most input comes from the series and chartOf builders, with days
// in March 2026, and marksOf picks one kind of mark out of a finished spec. A chart holds copies
// of its series, so a test that edits a series builds a new chart before calling again. The helper
// here gives the x value that a calendar day has in the marks.
double day(int y, int m, int d) {
    return kit::dayValue(QDate(y, m, d));
}

// Pieces between dashes that are empty or not numbers are skipped, and exactly three numbers must
// remain. So "2026-x-03-07" is a date, "07T08" is no number and leaves only two, and a fourth
// number is one too many. Days past the month's end roll over: 30 February 2026 becomes 2 March,
// as that February has 28 days.
TEST(ReportChartDate, ReadsThreeNumbersBetweenDashes) {
    const struct {
        const char* key;
        QDate date;
    } cases[] = {
        {"2026-03-07", QDate(2026, 3, 7)}, {"2026-3-7", QDate(2026, 3, 7)},  {"2026--03-07", QDate(2026, 3, 7)},
        {"2026-02-30", QDate(2026, 3, 2)}, {"2026/03/07", QDate()},          {"2026-03", QDate()},
        {"2026-03-07T08", QDate()},        {"", QDate()},                    {"a-b-c", QDate()},
        {"2026-x-03-07", QDate(2026, 3, 7)}, {"2026-03-07-01", QDate()},
    };
    for (const auto& c : cases) {
        const auto d = RC::date(QString::fromLatin1(c.key));
        // A missing result becomes an invalid QDate, and two invalid dates compare equal, so one
        // table covers both outcomes.
        EXPECT_EQ(d.value_or(QDate()), c.date) << c.key;
    }
}

TEST(ReportChartPoints, SegmentsGapsAndPeriods) {
    // Days 1, 2, 4 and 5 have values; day 3 does not.
    ReportSeries s = series("sleep", "Sleep", "hours", {{1, 7.0}, {2, 7.5}, {3, {}}, {4, 6.0}, {5, 8.0}});
    // The start day belongs to the current period, so day 4 is already current.
    s.currentFrom = key(4);
    const Chart c = chartOf("trend_line", {s});
    const auto pts = RC::points(c);
    ASSERT_EQ(pts.size(), 4u);
    // The empty day 3 yields no point but raises the segment number, which is what keeps a line
    // from being drawn across the gap.
    const int segments[] = {0, 0, 1, 1};
    const bool current[] = {false, false, true, true};
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i].segment, segments[i]) << i;
        EXPECT_EQ(pts[i].current, current[i]) << i;
        EXPECT_EQ(pts[i].series, QStringLiteral("Sleep"));
    }
    EXPECT_EQ(RC::missing(c), std::vector<QDate>{QDate(2026, 3, 3)});

    // Without a current start every day is current; the range narrows the days.
    s.currentFrom.reset();
    for (const auto& p : RC::points(chartOf("bars", {s}))) EXPECT_TRUE(p.current);
    s.currentFrom = key(4);
    EXPECT_EQ(RC::points(chartOf("bars", {s}, "current")).size(), 2u);
    // Day 3 lies before the current start, so the narrowed range removes the gap along with the
    // early values.
    EXPECT_TRUE(RC::missing(chartOf("bars", {s}, "current")).empty());

    // A day missing in two series is listed for each; a bad key drops out.
    ReportSeries other = series("hrv", "HRV", "count", {{3, {}}});
    other.points.push_back(ReportPoint{QStringLiteral("2026-03"), 5.0, {}, {}});
    EXPECT_EQ(RC::missing(chartOf("trend_line", {s, other})).size(), 2u);
    // Neither entry survives: day 3 has a day but no value, and the other has a value but no
    // readable day.
    EXPECT_EQ(RC::points(chartOf("trend_line", {other})).size(), 0u);
}

// Hours round to whole minutes: 7.02 h is 421.2 minutes, shown as 7 h 01. Counts below 1000 are
// cut, not rounded, so 999.9 stays 999, and from there they are written in thousands. Clock values
// are minutes after midnight: 1365 = 22 * 60 + 45. Shares are multiplied by 100. NaN, infinities
// and numbers too large to show give an en dash.
TEST(ReportChartFormat, ValueTextsByFormat) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"hours", 7.5, "7 h 30"},   {"hours", 7.0, "7 h"},     {"hours", 7.02, "7 h 01"}, {"count", 999.9, "999"},
        {"count", 1234, "1.2k"},    {"count", 12345, "12.3k"}, {"share", 0.42, "42 %"},   {"steps", 41.6, "42"},
        {"", 2.5, "3"},             {"clock", 1365, "22:45"},  {"hours", nan, "\u2013"},  {"count", nan, "\u2013"},
        {"share", 1e300, "\u2013"}, {"other", -INFINITY, "\u2013"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RC::format(QString::fromLatin1(c.format), c.value), QString::fromUtf8(c.text))
            << c.format << " " << c.value;
    // With no series at all the last rule applies.
    EXPECT_EQ(RC::format(chartOf("bars", {}), 2.5), QStringLiteral("3"));
}

// Bars start at zero and end 8 percent above the highest value or band edge: the band at 6 beats
// the bar at 5, and 6 * 1.08 = 6.48. Without values the top counts as 1, hence 1.08. Trend lines
// get room on both sides instead, so 50 to 60 becomes 44 to 66. Series that are all zero or all
// negative fall back to 0 to 1.
TEST(ReportChartDomain, ByKindAndNeverEmpty) {
    ReportSeries bars = series("s", "Steps", "count", {{1, 3.0}, {2, 5.0}});
    bars.bandHigh = 6;
    const ReportSeries empty = series("e", "Empty", "count", {{1, {}}});
    const ReportSeries zeros = series("z", "Zero", "count", {{1, 0.0}, {2, 0.0}});
    const ReportSeries negative = series("n", "Balance", "count", {{1, -10.0}, {2, -5.0}});
    const ReportSeries fifties = series("f", "Pulse", "count", {{1, 50.0}, {2, 60.0}});
    const struct {
        const char* kind;
        ReportSeries s;
        double lower;
        double upper;
    } cases[] = {
        {"bars", bars, 0, 6.48},           {"bars", empty, 0, 1.08},          {"bars", zeros, 0, 1},
        {"bars", negative, 0, 1},          {"trend_line", fifties, 44, 66},  {"trend_line", empty, 0, 1},
        {"trend_line", zeros, 0, 1},       {"range_band", negative, 0, 1},   {"mystery", fifties, 44, 66},
    };
    for (const auto& c : cases) {
        const kit::Range r = RC::domain(chartOf(c.kind, {c.s}));
        EXPECT_NEAR(r.lower, c.lower, 1e-9) << c.kind << " " << c.s.id.toStdString();
        EXPECT_NEAR(r.upper, c.upper, 1e-9) << c.kind << " " << c.s.id.toStdString();
        // The upper end must be strictly greater, since a range of zero height leaves nothing to
        // place values on.
        EXPECT_GT(r.upper, r.lower);
    }
}

TEST(ReportChartHeader, TitleAndLegendsPerKind) {
    const QPalette pal = lightPalette();
    ReportSeries sleep = series("sleep", "Sleep", "hours", {{1, 7.0}});
    sleep.bandLow = 6.75;
    sleep.bandHigh = 7.5;
    ReportSeries steps = series("steps", "Steps", "count", {{1, 7000.0}});
    // The end of the previous period is what brings in the "Before" and "This period" entries.
    // They appear for bars over the full range only: the current range has no earlier days left to
    // explain, and trend lines do not colour by period.
    steps.previousTo = key(1);
    // The band limits go through the series' own format, so 6.75 and 7.5 hours read as 6 h 45 and
    // 7 h 30.
    const QString band = QStringLiteral("Band 6 h 45\u20137 h 30");
    const struct {
        const char* kind;
        std::vector<ReportSeries> s;
        const char* range;
        QString title;
        QStringList legend;
    } cases[] = {
        {"bars", {steps}, "full", "Steps", {"Before", "This period"}},
        {"bars", {steps}, "current", "Steps", {}},
        {"trend_line", {steps}, "full", "Steps", {}},
        {"bars", {sleep}, "full", "Sleep", {band}},
        {"range_band", {sleep, steps}, "full", "Sleep and Steps", {band}},
        {"trend_line", {steps, sleep}, "full", "Steps and Sleep", {}},
        {"scatter", {}, "full", "", {}},
    };
    for (const auto& c : cases) {
        const RC::Header h = RC::header(chartOf(c.kind, c.s, c.range), pal);
        EXPECT_EQ(h.title, c.title) << c.kind;
        QStringList texts;
        for (const auto& item : h.legend) texts << item.text;
        // In the cases with two series the band entry appears when the first series has a band,
        // and not when only the second has one.
        EXPECT_EQ(texts, c.legend) << c.kind << c.range;
    }
    // A label on the series replaces the word "Band" and leaves the limits as they were.
    sleep.bandLabel = QStringLiteral("Usual");
    const auto h = RC::header(chartOf("trend_line", {sleep}), pal);
    ASSERT_EQ(h.legend.size(), 1u);
    EXPECT_EQ(h.legend[0].text, QStringLiteral("Usual 6 h 45\u20137 h 30"));
    // The legend swatch uses opacity 0.4, stronger than the 0.25 of the band in the plot, so the
    // two values must not be merged.
    EXPECT_EQ(h.legend[0].color, kit::Design::withOpacity(kit::HomeColor::ok(), 0.4));
    const auto periods = RC::header(chartOf("bars", {steps}), pal).legend;
    // The swatch has the same colour and opacity as the earlier bars in the spec, so the legend
    // matches what is drawn.
    EXPECT_EQ(periods[0].color, kit::Design::withOpacity(kit::Design::secondary(pal), 0.35));
    EXPECT_EQ(periods[1].color, kit::Design::accent(pal));
}

// The kind must be exactly "trend_line". An unknown kind is drawn like a trend line but still gets
// no series legend. Colours follow the order of the series, accent first and then heart, as the
// lines do.
TEST(ReportChartLegend, SeriesLegendOnlyForTwoTrendLines) {
    const QPalette pal = lightPalette();
    const ReportSeries a = series("a", "Sleep", "hours", {{1, 7.0}});
    const ReportSeries b = series("b", "Nap", "hours", {{1, 1.0}});
    EXPECT_TRUE(RC::seriesLegend(chartOf("trend_line", {a}), pal).empty());
    EXPECT_TRUE(RC::seriesLegend(chartOf("bars", {a, b}), pal).empty());
    EXPECT_TRUE(RC::seriesLegend(chartOf("mystery", {a, b}), pal).empty());
    const auto legend = RC::seriesLegend(chartOf("trend_line", {a, b}), pal);
    ASSERT_EQ(legend.size(), 2u);
    EXPECT_EQ(legend[0], (RC::LegendItem{QStringLiteral("Sleep"), kit::Design::accent(pal)}));
    EXPECT_EQ(legend[1], (RC::LegendItem{QStringLiteral("Nap"), kit::Design::heart()}));
}

TEST(ReportChartAxis, DayTicks) {
    // No days give no ticks, so an empty chart needs no special handling before this call.
    EXPECT_TRUE(RC::dayTicks({}, 6).empty());
    // Seven days given out of order with a repeat: days 1, 3, 5 and 7.
    const auto ticks = RC::dayTicks({key(7), key(1), key(3), key(3), key(2), key(4), key(5), key(6)}, 6);
    std::vector<double> at;
    QStringList labels;
    for (const auto& t : ticks) {
        at.push_back(t.value);
        labels << t.label;
    }
    // The days are sorted and the repeated 3 counts once. Seven days are too many for the 6 passed
    // in, so every second one gets a tick.
    EXPECT_EQ(at, (std::vector<double>{day(2026, 3, 1), day(2026, 3, 3), day(2026, 3, 5), day(2026, 3, 7)}));
    EXPECT_EQ(labels, (QStringList{"1", "3", "5", "7"}));
    // The scale gives each calendar day one slot.
    const auto scale = std::get<kit::SlotScale>(RC::dayScale({key(7), key(1)}));
    // Two keys are enough to fix the scale: it spans every calendar day from the earliest to the
    // latest, 7 - 1 + 1 = 7 slots, whatever order the keys come in.
    EXPECT_EQ(scale.count, 7);
    EXPECT_EQ(scale.first, QDate(2026, 3, 1).toJulianDay());
}

TEST(ReportChartKinds, ViewsHeightsAndPanels) {
    const ReportSeries a = series("a", "Sleep", "hours", {{1, 7.0}});
    const ReportSeries b = series("b", "HRV", "count", {{1, 50.0}});
    EXPECT_EQ(RC::view(QStringLiteral("scatter")), RC::View::scatter);
    EXPECT_EQ(RC::view(QStringLiteral("calendar_heatmap")), RC::View::heatMap);
    EXPECT_EQ(RC::view(QStringLiteral("range_band")), RC::View::panels);
    // Names are matched exactly, including case, so "Range_band" is not a panel chart. Anything
    // unrecognised falls back to the single view.
    for (const char* kind : {"bars", "trend_line", "band_panel", "Range_band", "mystery"})
        EXPECT_EQ(RC::view(QString::fromLatin1(kind)), RC::View::single) << kind;
    EXPECT_EQ(RC::height(chartOf("scatter", {a})), 260);
    EXPECT_EQ(RC::height(chartOf("band_panel", {a})), 220);
    EXPECT_EQ(RC::height(chartOf("mystery", {a})), 220);
    // One panel gets the full chart height; with two, each is lower so that the stack does not
    // double in size.
    EXPECT_EQ(RC::panelHeight(1), 220);
    EXPECT_EQ(RC::panelHeight(2), 140);

    Chart band = chartOf("range_band", {a, b});
    band.note = QStringLiteral("Trip");
    band.noteDate = key(1);
    // The note names its series by id, not by label or position. Splitting the chart gives one
    // band_panel per series, and only the panel whose series has this id keeps the note.
    band.noteSeries = QStringLiteral("b");
    const auto panels = RC::panels(band);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].kind, QStringLiteral("band_panel"));
    EXPECT_FALSE(panels[0].note);
    EXPECT_EQ(panels[1].note, QStringLiteral("Trip"));
    EXPECT_EQ(panels[1].series.front().id, QStringLiteral("b"));
    // Checks the split in the drawn result too: the note's rule appears in the second panel and
    // not in the first.
    EXPECT_EQ(marksOf<kit::RuleMark>(RC::spec(panels[0], lightPalette())).size(), 0u);
    EXPECT_EQ(marksOf<kit::RuleMark>(RC::spec(panels[1], lightPalette())).size(), 1u);

    // The spoken text joins each series' summary.
    EXPECT_EQ(RC::spoken(chartOf("bars", {series("e", "Steps", "count", {{1, {}}})})),
              QStringLiteral("Steps: no data in this period."));
}

TEST(ReportChartMarks, ColoursAndShapesByKind) {
    const QPalette pal = lightPalette();
    ReportSeries s = series("s", "Steps", "count", {{1, 3.0}, {2, 4.0}, {3, {}}, {4, 5.0}, {5, 6.0}});
    // Days 1 and 2 are earlier, day 3 is a gap, and days 4 and 5 are current. The expectations
    // below rest on this split.
    s.currentFrom = key(4);
    s.bandLow = 3.5;
    s.bandHigh = 4.5;

    // Bars: earlier days grey at 0.35, current days in the accent; the band behind them.
    const auto bars = RC::spec(chartOf("bars", {s}), pal);
    const auto rects = marksOf<kit::RectangleMark>(bars);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].yStart, 3.5);
    EXPECT_EQ(rects[0].yEnd, 4.5);
    EXPECT_EQ(rects[0].color, kit::HomeColor::ok());
    EXPECT_DOUBLE_EQ(rects[0].opacity, 0.25);
    // Marks are drawn in list order, so the band must come first or it would tint the bars.
    EXPECT_TRUE(std::holds_alternative<kit::RectangleMark>(bars.marks.front()));
    const auto b = marksOf<kit::BarMark>(bars);
    ASSERT_EQ(b.size(), 4u);
    // Bars come in day order, and the empty day 3 has none, so indices 0 and 1 are the earlier
    // days and 2 and 3 the current ones.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(b[i].color, kit::Design::secondary(pal));
        EXPECT_DOUBLE_EQ(b[i].opacity, 0.35);
    }
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(b[i].color, kit::Design::accent(pal));
        EXPECT_DOUBLE_EQ(b[i].opacity, 1);
    }
    EXPECT_DOUBLE_EQ(b[0].cornerRadius, 3);
    // One cross and its "no data" at the domain's foot.
    const auto crosses = marksOf<kit::PointMark>(bars);
    ASSERT_EQ(crosses.size(), 1u);
    EXPECT_EQ(crosses[0].symbol, kit::PointMark::Symbol::Cross);
    // The cross sits on the missing day itself, at the lower end of the bars' domain, which is
    // zero.
    EXPECT_EQ(crosses[0].x, day(2026, 3, 3));
    EXPECT_EQ(crosses[0].y, 0);
    const auto texts = marksOf<kit::TextMark>(bars);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("no data"));
    EXPECT_EQ(texts[0].pixelSize, 8);

    // Trend lines: one line per run, coloured by series, dots of 18; current ignored.
    ReportSeries second = series("t", "Goal", "count", {{1, 2.0}, {2, 2.0}});
    const auto trend = RC::spec(chartOf("trend_line", {s, second}), pal);
    const auto lines = marksOf<kit::LineMark>(trend);
    // The gap splits the first series into two runs and the second series adds one, so three
    // lines. Colour goes by series and not by line, which is why the first two match.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].color, kit::Design::accent(pal));
    EXPECT_EQ(lines[1].color, kit::Design::accent(pal));
    EXPECT_EQ(lines[2].color, kit::Design::heart());
    EXPECT_EQ(lines[0].curve, kit::Curve::linear);
    for (const auto& p : marksOf<kit::PointMark>(trend))
        if (p.symbol == kit::PointMark::Symbol::Circle) {
            EXPECT_EQ(p.size, 18);
        }

    // Range panels: a smooth secondary line before the current start that
    // reaches its first day, then the accent; dots of 14.
    const auto panel = RC::spec(chartOf("band_panel", {s}), pal);
    const auto curves = marksOf<kit::LineMark>(panel);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].color, kit::Design::secondary(pal));
    // Day 3 breaks the run here, so the earlier line holds days 1 and 2 and the current one days 4
    // and 5, two points each.
    EXPECT_EQ(curves[0].points.size(), 2u);
    EXPECT_EQ(curves[1].color, kit::Design::accent(pal));
    EXPECT_EQ(curves[1].points.size(), 2u);
    EXPECT_TRUE(curves[0].curve == kit::Curve::monotone && curves[1].curve == kit::Curve::monotone);
    const auto dots = marksOf<kit::PointMark>(panel);
    // Counting by size leaves out the cross on day 3, so the four are exactly the days with
    // values.
    EXPECT_EQ(std::count_if(dots.begin(), dots.end(), [](const auto& p) { return p.size == 14; }), 4);

    // An unknown kind draws like a trend line.
    EXPECT_EQ(marksOf<kit::LineMark>(RC::spec(chartOf("mystery", {s}), pal)).size(), 2u);
}

TEST(ReportChartMarks, NoteNeedsADay) {
    const ReportSeries s = series("s", "Steps", "count", {{1, 3.0}, {2, 4.0}});
    // A rule needs both the text and a readable day: "2026-13" has only two numbers and yields no
    // date. The range-for keeps the temporary vector alive while the bindings refer into it.
    for (const auto& [note, date, drawn] : std::vector<std::tuple<std::optional<QString>, std::optional<QString>, bool>>{
             {QStringLiteral("Holiday"), key(2), true},
             {QStringLiteral("Holiday"), std::nullopt, false},
             {QStringLiteral("Holiday"), QStringLiteral("2026-13"), false},
             {std::nullopt, key(2), false}}) {
        Chart c = chartOf("trend_line", {s});
        c.note = note;
        c.noteDate = date;
        const auto rules = marksOf<kit::RuleMark>(RC::spec(c, lightPalette()));
        ASSERT_EQ(rules.size(), drawn ? 1u : 0u) << date.value_or("none").toStdString();
        // When no rule is expected the list is empty, so the checks on its first element have to
        // be skipped.
        if (!drawn) continue;
        EXPECT_EQ(rules[0].orientation, kit::RuleMark::Orientation::Vertical);
        EXPECT_EQ(rules[0].value, day(2026, 3, 2));
        EXPECT_EQ(rules[0].label, QStringLiteral("Holiday"));
        EXPECT_EQ(rules[0].dash, (QList<qreal>{3, 3}));
        EXPECT_DOUBLE_EQ(rules[0].opacity, 0.5);
    }
}

TEST(ReportChartMarks, AxesUseTheChartsFormat) {
    const auto spec = RC::spec(chartOf("bars", {series("s", "Sleep", "hours", {{1, 7.0}, {2, 8.0}})}), lightPalette());
    // Without this check an empty tick list would let the loop below pass without testing
    // anything.
    ASSERT_FALSE(spec.yAxis.ticks.empty());
    for (const auto& t : spec.yAxis.ticks)
        EXPECT_TRUE(t.label.contains(QStringLiteral(" h"))) << t.label.toStdString();
    EXPECT_TRUE(spec.xAxis.grid);
    // Two days fit without thinning, so each gets its own tick.
    EXPECT_EQ(spec.xAxis.ticks.size(), 2u);
}

TEST(ReportChartTips, OneTipPerDayWithEverySeries) {
    const ReportSeries a = series("a", "Sleep", "hours", {{1, 7.5}, {2, {}}});
    const ReportSeries b = series("b", "Nap", "hours", {{1, 0.5}, {2, 1.0}});
    const auto tips = RC::tips(chartOf("trend_line", {a, b}), lightPalette());
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].title, QStringLiteral("1 Mar"));
    // With two series each line starts with the label. Tips always write the minutes here, 0 h 30
    // and 1 h 00, while the plain format shortens 7.0 hours to 7 h.
    EXPECT_EQ(tips[0].lines, (QStringList{"Sleep: 7 h 30", "Nap: 0 h 30"}));
    EXPECT_EQ(tips[0].y, 7.5);
    // A day gets its tip as soon as one series has a value, and the other series says "no data"
    // instead of being left out.
    EXPECT_EQ(tips[1].lines, (QStringList{"Sleep: no data", "Nap: 1 h 00"}));
    // One series: its value alone.
    EXPECT_EQ(RC::tips(chartOf("bars", {a}), lightPalette())[0].lines, QStringList{"7 h 30"});
}

TEST(ReportScatter, DotsGroupsAndTrend) {
    const QPalette pal = lightPalette();
    ReportSeries s = series("s", "Deep sleep", "hours", {});
    s.xLabel = QStringLiteral("Steps");
    // Takes x before y to read like a coordinate pair, and swaps them because ReportPoint stores
    // the value, the y, ahead of x.
    const auto point = [](int d, std::optional<double> x, std::optional<double> y, std::optional<QString> g) {
        return ReportPoint{key(d), y, x, g};
    };
    s.points = {point(1, 20, 5.5, QStringLiteral("Weekend")), point(2, 80, 5.9, QStringLiteral("weekend")),
                point(3, 140, 6.1, std::nullopt),              point(4, 60, std::nullopt, std::nullopt),
                point(5, std::nullopt, 6.0, std::nullopt),     point(6, 100, 6.3, QStringLiteral("Holiday"))};
    s.trendSlope = 0.01;
    s.trendIntercept = 5;
    const ReportSeries ignored = series("t", "Other", "count", {{1, 1.0}});
    const Chart c = chartOf("scatter", {s, ignored});
    const auto dots = RC::dots(c);
    // Points 4 and 5 lack one coordinate and drop out, leaving four of six. The second series adds
    // no dots, since a scatter uses only the first.
    ASSERT_EQ(dots.size(), 4u);
    EXPECT_EQ(dots[0].group, QStringLiteral("Weekend"));
    // Only the exact text "Weekend" forms its own group. The lower-case spelling, a missing group
    // and "Holiday" all count as "Weekday".
    for (size_t i = 1; i < dots.size(); ++i) EXPECT_EQ(dots[i].group, QStringLiteral("Weekday")) << i;
    const auto t = RC::trend(c);
    ASSERT_TRUE(t);
    // The line runs from the smallest to the largest x of the dots and takes y from slope and
    // intercept: 5 + 0.01 * 20 = 5.2 and 5 + 0.01 * 140 = 6.4.
    EXPECT_DOUBLE_EQ(t->first.x(), 20);
    EXPECT_DOUBLE_EQ(t->first.y(), 5.2);
    EXPECT_DOUBLE_EQ(t->second.x(), 140);
    EXPECT_DOUBLE_EQ(t->second.y(), 6.4);

    const auto spec = RC::scatterSpec(c, pal);
    const auto points = marksOf<kit::PointMark>(spec);
    ASSERT_EQ(points.size(), 4u);
    // The weekend dot has its own colour and the weekday dots share the accent.
    EXPECT_EQ(points[0].color, kit::HomeColor::lowStrong());
    EXPECT_EQ(points[1].color, kit::Design::accent(pal));
    EXPECT_EQ(points[0].size, 40);
    const auto lines = marksOf<kit::LineMark>(spec);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].color, kit::Design::secondary(pal));
    EXPECT_DOUBLE_EQ(lines[0].lineWidth, 1.5);
    // Neither axis is forced to zero.
    const auto y = std::get<kit::LinearScale>(spec.y);
    // The dots span only 5.5 to 6.3, but the trend line ends at 5.2 and 6.4. The axis must cover
    // both, or the line would leave the plot.
    EXPECT_GT(y.lower, 0);
    EXPECT_LE(y.lower, 5.2);
    EXPECT_GE(y.upper, 6.4);

    // One distinct x, or half a trend: dots without a line.
    ReportSeries same = s;
    // With every x equal the line would have no length, so there is no trend even though slope and
    // intercept are both set.
    for (auto& p : same.points) p.x = 50;
    EXPECT_FALSE(RC::trend(chartOf("scatter", {same})));
    ReportSeries half = s;
    // A slope without an intercept does not place a line, so the trend is dropped rather than
    // drawn through zero.
    half.trendIntercept.reset();
    EXPECT_FALSE(RC::trend(chartOf("scatter", {half})));
    EXPECT_TRUE(marksOf<kit::LineMark>(RC::scatterSpec(chartOf("scatter", {half}), pal)).empty());
    // No series: an empty plot in the count format.
    EXPECT_TRUE(RC::dots(chartOf("scatter", {})).empty());
    EXPECT_TRUE(RC::scatterSpec(chartOf("scatter", {}), pal).marks.empty());
}

TEST(ReportScatter, AxisLabelsByFormat) {
    ReportSeries s = series("s", "Sleep", "hours", {});
    s.points = {ReportPoint{key(1), 7.0833, 0.4, {}}, ReportPoint{key(2), 7.5, 0.6, {}}};
    s.xFormat = QStringLiteral("share");
    const auto spec = RC::scatterSpec(chartOf("scatter", {s}), lightPalette());
    // Looks for one label anywhere among the ticks, so the test does not depend on how many ticks
    // there are or where they start.
    const auto has = [](const std::vector<kit::Tick>& ticks, const QString& label) {
        return std::any_of(ticks.begin(), ticks.end(), [&](const auto& t) { return t.label == label; });
    };
    EXPECT_TRUE(has(spec.xAxis.ticks, QStringLiteral("40 %")));
    // Without a format of its own the x axis writes large numbers in thousands, as counts do, and
    // does not borrow the hours of the y values.
    s.xFormat.reset();
    s.points = {ReportPoint{key(1), 7.0, 8000, {}}, ReportPoint{key(2), 7.5, 14000, {}}};
    EXPECT_TRUE(has(RC::scatterSpec(chartOf("scatter", {s}), lightPalette()).xAxis.ticks, QStringLiteral("12.0k")));
    const auto tips = RC::scatterTips(chartOf("scatter", {s}), lightPalette());
    ASSERT_EQ(tips.size(), 2u);
    // The tip writes x in full, 8000, where the axis would shorten it. The name "x" stands in
    // because the series has no x label.
    EXPECT_EQ(tips[0].lines, (QStringList{"Sleep: 7 h 00", "x: 8000"}));
}

} // namespace
} // namespace vitrel::test

namespace vitrel::test {
namespace {

// Lines must be built per series and not per label. Grouping by label would join the two sets of
// points into one line that visits each day twice.
TEST(ReportChartMarks, SeriesSharingALabelStillDrawTwoLines) {
    const ReportSeries a = series("a", "Sleep", "hours", {{1, 7.0}, {2, 8.0}});
    const ReportSeries b = series("b", "Sleep", "hours", {{1, 6.0}, {2, 5.0}});
    std::vector<kit::LineMark> lines;
    for (const kit::Mark& m : ReportChart::spec(chartOf("trend_line", {a, b}), lightPalette()).marks)
        if (const auto* l = std::get_if<kit::LineMark>(&m)) lines.push_back(*l);
    ASSERT_EQ(lines.size(), 2u);
    // The first line holds only its own two values in day order, which shows that nothing from the
    // second series was mixed in.
    EXPECT_EQ(lines[0].points, (std::vector<QPointF>{{kit::dayValue(QDate(2026, 3, 1)), 7.0},
                                                     {kit::dayValue(QDate(2026, 3, 2)), 8.0}}));
    EXPECT_EQ(lines[1].points.front().y(), 6.0);
    EXPECT_EQ(lines[0].color, lines[1].color); // one label, one colour
}

} // namespace
} // namespace vitrel::test
