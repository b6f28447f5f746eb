// The values under a chart, the calendar heat map and the editorial parts:
// their texts, colours and arithmetic, then each driven offscreen with the
// pointer and the keyboard.
#include "ReportChartSupport.h"
#include "app/InkPixels.h"

#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/pages/reports/CalendarHeat.h"
#include "app/pages/reports/ChartFacts.h"
#include "app/pages/reports/DeltaLabel.h"
#include "app/pages/reports/OnePicturePart.h"
#include "app/pages/reports/RecordRingParts.h"
#include "app/pages/reports/ReportChart.h"
#include "app/pages/reports/ReportChartView.h"
#include "app/pages/reports/ReportPartViews.h"
#include "app/pages/reports/TablePart.h"
#include "app/pages/reports/ThenVsNowPart.h"
#include "app/pages/reports/TimelinePart.h"
#include "common/Days.h"
#include "phone/Corpus.h"
#include "report/compute/ReportCompute.h"
#include "report/records/ReportRoutine.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>

namespace vitrel::test {
namespace {

// A value that is there but is no number, which is a different case from a missing optional.
// Comparisons with it are false, even with itself, so code that only tests for less or greater can
// let it through.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One fixed mood for the tests, so that the colours they expect, its art and its accent, come from
// the same source as those the parts are given.
ReportMood calm() {
    return ReportMood::make(QStringLiteral("calm"), false);
}

// Collects the texts of the labels with this object name at whatever depth below root, in child
// order. No match gives an empty list, which several tests use to show that a part is absent.
QStringList texts(QWidget* root, const char* name) {
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name))) out << label->text();
    return out;
}

// The id also serves as the label. The display text is read as UTF-8, so it may hold signs such as
// an en dash, while the id and the unit are taken as Latin-1.
ReportFact partFact(const char* id, const char* display, std::optional<double> value, const char* unit = "") {
    ReportFact f;
    f.id = QString::fromLatin1(id);
    f.label = QString::fromLatin1(id);
    f.display = QString::fromUtf8(display);
    f.value = value;
    f.unit = QString::fromLatin1(unit);
    return f;
}

// A widget shown offscreen at a width, laid out.
template <typename W> void showAt(W& w, int width) {
    // heightForWidth is negative for a widget whose height doesn't depend on its width, and then
    // the size hint gives the height. A failed ASSERT below leaves only this helper, and the
    // calling test goes on.
    w.resize(width, w.heightForWidth(width) > 0 ? w.heightForWidth(width) : w.sizeHint().height());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// The fixture puts the application's palette back to light before each test. Expected colours are
// worked out from lightPalette(), and a test that stopped early in its dark pass would otherwise
// leave the dark one behind.
class ReportParts : public ::testing::Test {
protected:
    void SetUp() override { QApplication::setPalette(lightPalette()); }
};

// ---- Values under a chart ----

TEST_F(ReportParts, ChartFactsLinesAndAxisNotes) {
    // Day 2 is in the series without a value, so it counts among the days but not among those with
    // data: 2 of 3.
    ReportSeries pulse = series("pulse", "Pulse", "count", {{1, 50.0}, {2, {}}, {3, 60.0}});
    pulse.source = QStringLiteral("Watch");
    pulse.bandLabel = QStringLiteral("Usual 52–58");
    pulse.bandLow = 52;
    EXPECT_EQ(ChartFacts::lines({pulse}, QStringLiteral("full")),
              (QStringList{"2 of 3 days · Watch", "Band: Usual 52–58."}));
    // The band line depends on the low end. With a label and a high end but no low, only the
    // coverage line is left.
    ReportSeries noLow = pulse;
    noLow.bandLow.reset();
    noLow.bandHigh = 58;
    EXPECT_EQ(ChartFacts::lines({noLow}, QStringLiteral("full")).size(), 1);

    // Three ranges to tell the axis rules apart. The margin isn't fixed: 50 to 60 expects an axis
    // from 44 to 66, which is 6 on each side, 80 to 90 expects 9, and the two together, 50 to 90,
    // expect 20. Steps from 1 to 10 expect no note.
    const ReportSeries small = series("steps", "Steps", "count", {{1, 1.0}, {2, 10.0}});
    const ReportSeries plain = series("p", "Pulse", "count", {{1, 50.0}, {2, 60.0}});
    const ReportSeries other = series("h", "HRV", "count", {{1, 80.0}, {2, 90.0}});
    const QString note = QStringLiteral("Axis from 44 to 66, not from zero.");
    using A = ChartFacts::Axis;
    // Each row gives a chart kind, its series, the axis rule and the notes expected. A kind that
    // nobody knows is treated like trend_line and gets the note, while bars, the heat map and the
    // scatter get none, and neither does fromZero.
    const struct {
        const char* kind;
        std::vector<ReportSeries> s;
        A axis;
        QStringList notes;
    } cases[] = {
        {"trend_line", {plain}, A::byKind, {note}},
        {"mystery", {plain}, A::byKind, {note}},
        {"bars", {plain}, A::byKind, {}},
        {"calendar_heatmap", {plain}, A::byKind, {}},
        {"scatter", {plain}, A::byKind, {}},
        {"trend_line", {small}, A::byKind, {}},
        {"trend_line", {}, A::byKind, {}},
        {"line", {plain}, A::fromZero, {}},
        // Each panel names its own range, not the one of both series.
        {"range_band", {plain}, A::byKind, {note}},
        {"range_band", {plain, other}, A::byKind,
         {"Pulse: " + note, QStringLiteral("HRV: Axis from 71 to 99, not from zero.")}},
        {"trend_line", {plain, other}, A::byKind, {QStringLiteral("Axis from 30 to 110, not from zero.")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartFacts::notes(c.s, QString::fromLatin1(c.kind), c.axis), c.notes) << c.kind;
}

TEST_F(ReportParts, ChartFactsValuesOpenWithTheLinkAndTheKeyboard) {
    // One day without a value and one with, so that both forms of a cell are seen: a missing day
    // is listed and said to have no data, not left out.
    ReportSeries s = series("sleep", "Sleep", "hours", {{4, {}}, {5, 7.5}});
    EXPECT_EQ(ChartFacts::cells(s, QStringLiteral("full")), (QStringList{"4 Mar: no data", "5 Mar: 7 h 30"}));
    ChartFacts facts({s, series("nap", "Nap", "hours", {{5, 0.5}})}, QStringLiteral("full"),
                     QStringLiteral("trend_line"));
    showAt(facts, 400);
    QPushButton* toggle = facts.toggle();
    EXPECT_EQ(toggle->text(), QStringLiteral("Show values"));
    // The cells don't exist until the list is opened, so this empty list is what tells the closed
    // state from the open one.
    EXPECT_TRUE(texts(&facts, "valueCell").isEmpty());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(facts.valuesShown());
    EXPECT_EQ(toggle->text(), QStringLiteral("Hide values"));
    // The cells come series by series, not day by day, so 5 Mar appears twice. Each series has a
    // grid of its own, hence two.
    EXPECT_EQ(texts(&facts, "valueCell"), (QStringList{"4 Mar: no data", "5 Mar: 7 h 30", "5 Mar: 0 h 30"}));
    EXPECT_EQ(facts.findChildren<QWidget*>(QStringLiteral("valuesGrid")).size(), 2);
    // A key press goes to a button as a person's would only if it has the focus. Space then acts
    // like a click and closes the list again.
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(facts.valuesShown());
    EXPECT_EQ(toggle->text(), QStringLiteral("Show values"));
}

// ---- Calendar heat map ----

TEST_F(ReportParts, HeatCellsWeeksAndWeekdays) {
    // 2026-03-04 is a Wednesday.
    const auto cells = CalendarHeat::cells(series("s", "Share", "share", {{4, 0.5}, {5, {}}, {9, 1.0}, {22, 0.2}}));
    // A cell holds its date, week row, weekday column and share, with Monday as column 0. The
    // first row is the week of 2 Mar, so 4 Mar is row 0, column 2. Monday 9 Mar opens row 1, and
    // Sunday 22 Mar ends row 2 at column 6.
    const std::vector<CalendarHeat::Cell> expected{{key(4), 0, 2, 0.5},
                                                   {key(5), 0, 3, std::nullopt},
                                                   {key(9), 1, 0, 1.0},
                                                   {key(22), 2, 6, 0.2}};
    EXPECT_EQ(cells, expected);
    // The last cell is in row 2, and rows count from 0, so there are three weeks.
    EXPECT_EQ(CalendarHeat::weeks(cells), 3);

    // 2 and 16 Mar are both Mondays, two weeks apart, which leaves the row between them without a
    // day.
    ReportSeries gap = series("s", "Share", "share", {{2, 0.1}, {16, 0.3}});
    // A date that names only a month has no tile to go to. Put in the middle, it is dropped alone,
    // and the cells on both sides keep their rows.
    gap.points.insert(gap.points.begin() + 1, ReportPoint{QStringLiteral("2026-03"), 0.9, {}, {}});
    CalendarHeat heat(gap);
    EXPECT_EQ(heat.rowLabel(0), QStringLiteral("2 Mar"));
    EXPECT_EQ(heat.rowLabel(1), QString()); // a week without points keeps its row
    EXPECT_EQ(heat.rowLabel(2), QStringLiteral("16 Mar"));
    EXPECT_EQ(CalendarHeat::cells(gap).size(), 2u);

    // A malformed first day, or no series: no cells, one empty row.
    ReportSeries bad = gap;
    // The same kind of fault in the first point empties the whole map, unlike the one in the
    // middle above.
    bad.points.front().date = QStringLiteral("soon");
    EXPECT_TRUE(CalendarHeat::cells(bad).empty());
    EXPECT_TRUE(CalendarHeat::cells(std::nullopt).empty());
    EXPECT_EQ(CalendarHeat::weeks({}), 1);
}

TEST_F(ReportParts, HeatTilesAndTips) {
    const QPalette pal = lightPalette();
    const QColor faint = kit::Design::withOpacity(kit::Design::secondary(pal), 0.15);
    // Fill and tip follow different rules. A positive share gets the accent at an opacity of 0.25
    // + 0.75 * share, so 0.5 gives 0.625, and full colour is reached at 1. Zero, negative, missing
    // and NaN shares get the faint fill. The tip isn't cut off, so it says -20 % and 140 %, and it
    // rounds 62.5 up to 63.
    const struct {
        std::optional<double> share;
        QColor fill;
        const char* tip;
    } cases[] = {
        {0.0, faint, "4 Mar: 0 %"},
        {std::nullopt, faint, "4 Mar: 0 %"},
        {-0.2, faint, "4 Mar: -20 %"},
        {0.5, kit::Design::withOpacity(kit::Design::accent(pal), 0.625), "4 Mar: 50 %"},
        {1.0, kit::Design::accent(pal), "4 Mar: 100 %"},
        {1.4, kit::Design::accent(pal), "4 Mar: 140 %"},
        {0.625, kit::Design::withOpacity(kit::Design::accent(pal), 0.25 + 0.75 * 0.625), "4 Mar: 63 %"},
        {kNaN, faint, "4 Mar: \u2013"},
    };
    for (const auto& c : cases) {
        const CalendarHeat::Cell cell{key(4), 0, 2, c.share};
        EXPECT_EQ(CalendarHeat::fill(&cell, pal), c.fill) << c.share.value_or(-99);
        EXPECT_EQ(CalendarHeat::tip(&cell), QString::fromUtf8(c.tip));
    }
    // A null cell stands for a tile without a day. It has no fill, which differs from the faint
    // fill of a day whose value is missing, and its tip is empty.
    EXPECT_FALSE(CalendarHeat::fill(nullptr, pal));
    EXPECT_EQ(CalendarHeat::tip(nullptr), QString());

    // tileRect takes the week row and then the weekday, so (0, 2) is Wednesday 4 Mar, the first
    // day of this series.
    CalendarHeat heat(series("s", "Share", "share", {{4, 0.625}, {5, 0.1}}));
    showAt(heat, 300);
    EXPECT_EQ(heat.tipAt(heat.tileRect(0, 2).center()), QStringLiteral("4 Mar: 63 %"));
    EXPECT_EQ(heat.tipAt(heat.tileRect(0, 0).center()), QString()); // Monday before the first day
    EXPECT_EQ(heat.tipAt(QPoint(2, 2)), QString());
    // The hint must leave at least 280 pixels, of which 32 go to each of the seven weekday
    // columns.
    EXPECT_GE(heat.sizeHint().width(), 56 + 7 * 32);
}

// ---- Then vs now ----

HydratedBlock::ThenVsNow thenVsNow(const char* format, double low, double high) {
    // Seven earlier days, with 3 Mar missing, against four later ones. The values are minutes
    // after midnight, 23:00 and 23:15, whatever format is asked for. Callers that draw with the
    // hours format therefore pass 1500 as the high end to keep the bars on the scale.
    HydratedBlock::ThenVsNow part;
    part.label = QStringLiteral("Bedtime");
    part.format = QString::fromLatin1(format);
    part.low = low;
    part.high = high;
    HydratedBlock::Panel before{QStringLiteral("Before · 1–7 Mar"), {}};
    for (int d = 1; d <= 7; ++d) before.points.push_back(ReportPoint{key(d), d == 3 ? std::nullopt : std::optional(1380.0), {}, {}});
    HydratedBlock::Panel now{QStringLiteral("Now · 8–11 Mar"), {}};
    for (int d = 8; d <= 11; ++d) now.points.push_back(ReportPoint{key(d), 1395.0, {}, {}});
    part.panels = {before, now};
    return part;
}

TEST_F(ReportParts, ThenVsNowTexts) {
    // 1365 minutes are 22 * 60 + 45, which is where the note gets its 22:45. A low end of zero is
    // put into words instead.
    const auto clock = thenVsNow("clock", 1365, 1410);
    EXPECT_EQ(ThenVsNowPart::scaleNote(clock), QStringLiteral("Both sides share one scale, from 22:45."));
    EXPECT_EQ(ThenVsNowPart::scaleNote(thenVsNow("hours", 0, 9)),
              QStringLiteral("Both sides share one scale, from zero."));
    using Spacing = ThenVsNowPart::Spacing;
    EXPECT_EQ(ThenVsNowPart::spacing(clock), Spacing::days);
    // Six days with data out of seven are enough to go without the remark, and four are not. An
    // empty panel is also a small sample, said as 0 days.
    EXPECT_FALSE(ThenVsNowPart::smallSample(clock.panels[0], Spacing::days));
    EXPECT_EQ(ThenVsNowPart::smallSample(clock.panels[1], Spacing::days),
              QStringLiteral("Small sample: 4 days"));
    EXPECT_EQ(ThenVsNowPart::smallSample(HydratedBlock::Panel{QStringLiteral("Now"), {}}, Spacing::days),
              QStringLiteral("Small sample: 0 days"));
    // The second number counts the panel's points, with or without a value, so the missing 3 Mar
    // makes it 6 of 7.
    EXPECT_EQ(ThenVsNowPart::coverageLine(clock.panels[0], Spacing::days),
              QStringLiteral("Before · 1–7 Mar: 6 of 7 days with data"));
    EXPECT_EQ(ThenVsNowPart::coverageLine(HydratedBlock::Panel{QStringLiteral("Now"), {}}, Spacing::days),
              QStringLiteral("Now: 0 of 0 days with data"));
    EXPECT_EQ(ThenVsNowPart::spoken(clock.panels[1], clock.format),
              QStringLiteral("Now · 8–11 Mar: 8 Mar 23:15, 9 Mar 23:15, 10 Mar 23:15, 11 Mar 23:15"));
    // The spoken text names the missing day too, so a listener learns of the gap that a viewer
    // sees as a cross.
    EXPECT_TRUE(ThenVsNowPart::spoken(clock.panels[0], clock.format).contains(QStringLiteral("3 Mar no data")));
}

TEST_F(ReportParts, ThenVsNowSharesOneScale) {
    const QPalette pal = lightPalette();
    const ReportMood mood = calm();
    // Both formats go through the same checks, as they differ in marks and in the low end but not
    // in the rule that the two sides share a scale. The ends come straight from the part, not from
    // what each panel holds.
    for (const char* format : {"clock", "hours"}) {
        const auto part = thenVsNow(format, std::string(format) == "clock" ? 1365 : 0, 1500);
        const auto earlier = ThenVsNowPart::spec(part, part.panels[0], false, mood, pal);
        const auto current = ThenVsNowPart::spec(part, part.panels[1], true, mood, pal);
        EXPECT_EQ(earlier.y, current.y) << format;
        EXPECT_EQ(std::get<kit::LinearScale>(current.y), (kit::LinearScale{part.low, 1500}));
        const bool clock = std::string(format) == "clock";
        // Clock times are dots; the rest bars from zero. Crosses sit on the scale's foot.
        EXPECT_EQ(marksOf<kit::BarMark>(current).size(), clock ? 0u : 4u);
        // The missing 3 Mar is the only cross. With clock times it joins six dots and makes seven
        // points, and with hours the six values are bars, so it is alone. It comes first in the
        // list although it is the third day.
        const auto earlierPoints = marksOf<kit::PointMark>(earlier);
        ASSERT_EQ(earlierPoints.size(), clock ? 7u : 1u);
        EXPECT_EQ(earlierPoints[0].symbol, kit::PointMark::Symbol::Cross);
        EXPECT_EQ(earlierPoints[0].y, part.low);
        if (clock) {
            // The earlier side is drawn in a faded secondary colour and the current side in the
            // mood's art colour, so they can be told apart although they share a scale.
            EXPECT_EQ(earlierPoints[1].color, kit::Design::withOpacity(kit::Design::secondary(pal), 0.45));
            EXPECT_EQ(marksOf<kit::PointMark>(current)[0].color, mood.art);
        } else {
            EXPECT_EQ(marksOf<kit::BarMark>(earlier)[0].color,
                      kit::Design::withOpacity(kit::Design::secondary(pal), 0.45));
            EXPECT_EQ(marksOf<kit::BarMark>(current)[0].color, mood.art);
            EXPECT_EQ(marksOf<kit::BarMark>(current)[0].yStart, 0);
        }
        EXPECT_LE(current.xAxis.ticks.size(), 3u);
        EXPECT_FALSE(current.xAxis.grid);
    }

    // Only the later panel has too few days, so just one small sample remark is shown, while both
    // panels have a coverage line.
    ThenVsNowPart card(thenVsNow("clock", 1365, 1410), calm());
    showAt(card, 520);
    const QList<QLabel*> titles = card.findChildren<QLabel*>(QStringLiteral("panelTitle"));
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[1]->palette().color(QPalette::WindowText), calm().accent);
    EXPECT_EQ(texts(&card, "smallSample"), QStringList{"Small sample: 4 days"});
    EXPECT_EQ(texts(&card, "coverageLine").size(), 2);
    EXPECT_TRUE(card.accessibleName().contains(QStringLiteral("Both sides share one scale, from 22:45.")));
}

// A series of one point a week (the strength weeks): seven weeks before, one now.
HydratedBlock::ThenVsNow weekly() {
    // The values repeat 0, 1, 2, so three of the seven earlier weeks are zero. A zero is data and
    // not a gap, and the tests below expect 7 of 7 weeks.
    HydratedBlock::ThenVsNow part;
    part.label = QStringLiteral("Strength days each week");
    part.format = QStringLiteral("count");
    part.low = 0;
    part.high = 7;
    // 5 Jan 2026 is a Monday. The earlier weeks run to 16 Feb, and 49 days after the start comes
    // 23 Feb, the one current week, so the step of seven days also holds between the panels.
    const QDate first(2026, 1, 5);
    HydratedBlock::Panel before{QStringLiteral("Before"), {}};
    for (int w = 0; w < 7; ++w)
        before.points.push_back(
            ReportPoint{first.addDays(7 * w).toString(Qt::ISODate), double(w % 3), {}, {}});
    HydratedBlock::Panel now{QStringLiteral("Now"), {}};
    now.points.push_back(ReportPoint{first.addDays(49).toString(Qt::ISODate), 2.0, {}, {}});
    part.panels = {before, now};
    return part;
}

TEST_F(ReportParts, ThenVsNowCountsWeeksOfAWeeklySeries) {
    using Spacing = ThenVsNowPart::Spacing;
    const auto part = weekly();
    // The spacing is judged for the part as a whole. The current panel has a single point and
    // couldn't show a step by itself.
    EXPECT_EQ(ThenVsNowPart::spacing(part), Spacing::weeks);
    // Only 1 takes the singular. Zero goes with the plural in both spacings.
    const struct {
        qint64 n;
        Spacing spacing;
        const char* text;
    } counts[] = {{0, Spacing::days, "0 days"},  {1, Spacing::days, "1 day"},
                  {2, Spacing::days, "2 days"},  {0, Spacing::weeks, "0 weeks"},
                  {1, Spacing::weeks, "1 week"}, {7, Spacing::weeks, "7 weeks"}};
    for (const auto& c : counts)
        EXPECT_EQ(ThenVsNowPart::count(c.n, c.spacing), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(ThenVsNowPart::coverageLine(part.panels[0], Spacing::weeks),
              QStringLiteral("Before: 7 of 7 weeks with data"));
    // The noun follows the total, which is why it says week here and weeks for the earlier panel.
    EXPECT_EQ(ThenVsNowPart::coverageLine(part.panels[1], Spacing::weeks),
              QStringLiteral("Now: 1 of 1 week with data"));
    EXPECT_EQ(ThenVsNowPart::smallSample(part.panels[1], Spacing::weeks),
              QStringLiteral("Small sample: 1 week"));

    // Spacing other than a week apart, or too few points to tell, counts days.
    auto uneven = part;
    uneven.panels[1].points[0].date = QStringLiteral("2026-02-24"); // 8 days after the last week
    // The earlier panel itself still has steps of seven days. Only the step from its last point,
    // 16 Feb, to the current panel's point is off, so the seam between the panels counts as well.
    EXPECT_EQ(ThenVsNowPart::spacing(uneven), Spacing::days);
    HydratedBlock::ThenVsNow single = part;
    single.panels = {part.panels[1]};
    EXPECT_EQ(ThenVsNowPart::spacing(single), Spacing::days);

    // One band per point, as many bands in each panel: bars equally wide, each
    // panel's points from its first band on.
    const QPalette pal = lightPalette();
    const auto earlier = ThenVsNowPart::spec(part, part.panels[0], false, calm(), pal);
    const auto current = ThenVsNowPart::spec(part, part.panels[1], true, calm(), pal);
    // Both panels get seven bands, as many as the longer one has points. If the current panel had
    // a scale of its own, its single bar would fill the whole plot.
    EXPECT_EQ(earlier.x, (kit::Scale{kit::SlotScale{0, 7}}));
    EXPECT_EQ(current.x, earlier.x);
    // Bars are placed by their position in the panel, not by date. The three weeks with a zero
    // still have a bar each, so no later bar moves up.
    const auto bars = marksOf<kit::BarMark>(earlier);
    ASSERT_EQ(bars.size(), 7u);
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(bars[i].x, double(i));
    ASSERT_EQ(marksOf<kit::BarMark>(current).size(), 1u);
    EXPECT_EQ(marksOf<kit::BarMark>(current)[0].x, 0);
    ASSERT_FALSE(earlier.xAxis.ticks.empty());
    EXPECT_LE(earlier.xAxis.ticks.size(), 3u);
    EXPECT_EQ(earlier.xAxis.ticks.front().label, QStringLiteral("5 Jan"));
    // The single tick stands at band 0 and is labelled with the current panel's own date, though
    // the scale is the one of the earlier panel.
    EXPECT_EQ(current.xAxis.ticks, (std::vector<kit::Tick>{{0, QStringLiteral("23 Feb")}}));
    // A tip sits over its bar.
    const auto tips = ThenVsNowPart::tips(part, part.panels[0], Qt::red);
    ASSERT_EQ(tips.size(), 7u);
    EXPECT_EQ(tips[3].x, 3);

    // A daily series keeps its scale of days.
    const auto daily = thenVsNow("hours", 0, 9);
    EXPECT_TRUE(std::holds_alternative<kit::SlotScale>(
        ThenVsNowPart::spec(daily, daily.panels[0], false, calm(), pal).x));
    EXPECT_EQ(ThenVsNowPart::spec(daily, daily.panels[0], false, calm(), pal).x,
              ReportChart::dayScale(QStringList{key(1), key(7)}));

    ThenVsNowPart card(part, calm());
    showAt(card, 520);
    EXPECT_EQ(texts(&card, "smallSample"), QStringList{"Small sample: 1 week"});
    EXPECT_EQ(texts(&card, "coverageLine"),
              (QStringList{"Before: 7 of 7 weeks with data", "Now: 1 of 1 week with data"}));
}

// ---- Week timeline ----

TEST_F(ReportParts, TimelineDays) {
    const QPalette pal = lightPalette();
    const ReportMood mood = calm();
    // A Day holds its date, value, display text and events. The three cover a value, a true zero
    // and a missing value, which must not be mixed up in the text although the last two have bars
    // of the same height.
    const HydratedBlock::Day valued{key(2), 7.0, QStringLiteral("7 h 00"), {}};
    const HydratedBlock::Day zero{key(3), 0.0, QStringLiteral("0 h 00"), {}};
    const HydratedBlock::Day empty{key(4), std::nullopt, std::nullopt, {}};
    const QString hours = QStringLiteral("hours");
    EXPECT_EQ(TimelinePart::valueText(valued, hours), QStringLiteral("7 h 00"));
    EXPECT_EQ(TimelinePart::valueText(empty, hours), QStringLiteral("no data"));
    // Without a format there is no series to speak of, so the text is a single space and not the
    // words for missing data.
    EXPECT_EQ(TimelinePart::valueText(empty, std::nullopt), QStringLiteral(" "));
    // The full height is 110, reached at the high end of the scale. That end lies 5 % above the
    // value here, so 7 out of 7.35 gives 110 / 1.05, about 104.8.
    EXPECT_NEAR(TimelinePart::barHeight(valued, 7.0 * 1.05), 110 / 1.05, 1e-9);
    // Zero, missing and NaN values share the least height of 4, so the day keeps a visible stub.
    EXPECT_EQ(TimelinePart::barHeight(zero, 7.35), 4);
    EXPECT_EQ(TimelinePart::barHeight(empty, 7.35), 4);
    EXPECT_EQ(TimelinePart::barHeight(HydratedBlock::Day{key(5), kNaN, {}, {}}, 7.35), 4);

    const QColor blue = kit::Theme::dynamic({0, 122, 255}, {10, 132, 255}).resolve(pal);
    // The kinds are matched with their case: caffeine has a colour of its own, while Caffeine
    // falls back to the mood's art colour like a kind that isn't known.
    const struct {
        const char* kind;
        QColor color;
    } chips[] = {{"caffeine", kit::HomeColor::lowStrong()},
                 {"late_meal", kit::HomeColor::lowStrong()},
                 {"alcohol", kit::HomeColor::lowStrong()},
                 {"session", blue},
                 {"note", blue},
                 {"Caffeine", mood.art},
                 {"workout", mood.art}};
    for (const auto& c : chips)
        EXPECT_EQ(TimelinePart::chipColor(QString::fromLatin1(c.kind), mood, pal), c.color) << c.kind;
    EXPECT_EQ(TimelinePart::weekday(key(2)), QStringLiteral("Mon"));
    // A date that can't be read gives an empty weekday and no error.
    EXPECT_EQ(TimelinePart::weekday(QStringLiteral("someday")), QString());
}

TEST_F(ReportParts, TimelineColumnsChipsAndSpokenText) {
    HydratedBlock::Timeline part;
    part.label = QStringLiteral("Your week");
    part.format = QStringLiteral("hours");
    // The highest value is 8, for 8 Mar, and the scale ends 5 % above it.
    part.high = 8 * 1.05;
    // 2 to 8 Mar 2026 run from Monday to Sunday. Each value is the day's number, so a mix-up of
    // columns would show, and 5 Mar has neither value nor display text.
    for (int d = 2; d <= 8; ++d) {
        HydratedBlock::Day day{key(d), d == 5 ? std::nullopt : std::optional(double(d)), {}, {}};
        if (day.value) day.display = QString::number(d) + QStringLiteral(" h");
        part.days << day;
    }
    // These belong to 3 Mar. Times are minutes after midnight, so 930 is 15:30. The note has no
    // time, and it stands between two events that have one, which checks that a missing time is
    // accepted.
    part.days[1].events = {ReportEvent{key(3), 930, QStringLiteral("caffeine"), QStringLiteral("Espresso")},
                           ReportEvent{key(3), std::nullopt, QStringLiteral("note"),
                                       QStringLiteral("A long note about a very long evening out with friends")},
                           ReportEvent{key(3), 1300, QStringLiteral("alcohol"), QStringLiteral("Wine")}};
    TimelinePart card(part, calm());
    showAt(card, 640);
    EXPECT_EQ(card.findChildren<QWidget*>(QStringLiteral("timelineDay")).size(), 7);
    // Seven bars for six values: the day without data keeps its column and its stub.
    EXPECT_EQ(card.findChildren<QWidget*>(QStringLiteral("dayBar")).size(), 7);
    const QList<QLabel*> chips = card.findChildren<QLabel*>(QStringLiteral("eventChip"));
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->accessibleName(), QStringLiteral("Espresso 15:30"));
    EXPECT_LE(chips[1]->text().count(QLatin1Char('\n')), 1); // two lines at most
    EXPECT_EQ(texts(&card, "weekday").front(), QStringLiteral("Mon"));
    EXPECT_TRUE(card.accessibleName().startsWith(QStringLiteral("Your week. 2 Mar 2 h; 3 Mar 3 h, Espresso 15:30")));
    // Index 3 is 5 Mar, the day without a value, as the columns start at 2 Mar.
    EXPECT_TRUE(card.findChildren<QWidget*>(QStringLiteral("timelineDay"))[3]->toolTip().contains(
        QStringLiteral("no data")));

    // Without a series: no bars, blank values.
    part.format.reset();
    TimelinePart bare(part, calm());
    EXPECT_TRUE(bare.findChildren<QWidget*>(QStringLiteral("dayBar")).isEmpty());
}

// ---- Table ----

TEST_F(ReportParts, TableCellsAreFactsOrChangeLabels) {
    // A change is recognised by the ending of its id alone. The underscore is part of the ending
    // and the case counts, so delta, sleep_Delta and gap_days are not changes.
    EXPECT_TRUE(TablePart::isChange(QStringLiteral("sleep_delta")));
    for (const char* id : {"a_change", "bed_gap", "mid_shift"}) EXPECT_TRUE(TablePart::isChange(QString::fromLatin1(id)));
    for (const char* id : {"delta", "sleep_Delta", "gap_days", ""}) EXPECT_FALSE(TablePart::isChange(QString::fromLatin1(id)));

    ReportRegistry registry;
    registry.facts = {partFact("sleep_now", "7 h 30", 7.5), partFact("sleep_before", "7 h 05", 7.08),
                      partFact("sleep_delta", "+25 min", 25, "min")};
    HydratedBlock::Table part;
    part.columns = {QStringLiteral("Now"), QStringLiteral("Before"), QStringLiteral("Change")};
    // The second row is uneven on purpose: three cells but two ids, and the first of those ids
    // isn't in the registry.
    part.rows = {HydratedBlock::Row{QStringLiteral("Sleep"), {"7 h 30", "7 h 05", "+25 min"},
                                    {"sleep_now", "sleep_before", "sleep_delta"}},
                 HydratedBlock::Row{QStringLiteral("Naps"), {"–", "+25 min", "extra"}, {"gone", "sleep_delta"}}};
    // A cell becomes a change label only if it has an id, the id has the ending of a change and
    // the registry knows it. The column doesn't matter.
    EXPECT_FALSE(TablePart::changeFact(part.rows[0], 0, registry));
    EXPECT_TRUE(TablePart::changeFact(part.rows[0], 2, registry));
    EXPECT_FALSE(TablePart::changeFact(part.rows[1], 0, registry)); // unknown id: the dash as text
    EXPECT_TRUE(TablePart::changeFact(part.rows[1], 1, registry));  // a change in the second column
    EXPECT_FALSE(TablePart::changeFact(part.rows[1], 2, registry)); // more cells than ids: plain text

    TablePart card(part, calm(), registry);
    showAt(card, 520);
    // Two of the six cells are change labels, the last of the first row and the middle one of the
    // second. The other four are plain text, and a star marks those in bold, which here is just
    // the one in the second column.
    EXPECT_EQ(card.findChildren<DeltaLabel*>().size(), 2);
    const QList<QLabel*> cells = card.findChildren<QLabel*>(QStringLiteral("tableCell"));
    QStringList plain;
    for (QLabel* c : cells) plain << c->text() + (c->font().bold() ? QStringLiteral("*") : QString());
    EXPECT_EQ(plain, (QStringList{"7 h 30", "7 h 05*", "–", "extra"}));
    EXPECT_EQ(card.findChildren<QWidget*>(QStringLiteral("tableDivider")).size(), 2);

    // A table without columns or rows can still be built and simply has no cells.
    TablePart none(HydratedBlock::Table{}, calm(), registry);
    EXPECT_TRUE(none.findChildren<QLabel*>(QStringLiteral("tableCell")).isEmpty());
}

// A month whose resting pulse writes the same before and now, and whose HRV
// slips across a whole millisecond: the rows read as their numbers do.
TEST_F(ReportParts, TableChangesReadAsTheirValues) {
    std::vector<AdvisorDay> days;
    // The days are added from the oldest to 31 Mar. The last thirty, from 2 Mar on, get the
    // current values, and the thirty before them the earlier ones.
    for (int i = 59; i >= 0; --i) {
        AdvisorDay d;
        d.date = Days::shift(QStringLiteral("2026-03-31"), -i);
        // The values are chosen to round against their difference. The pulse moves by 0.8 but
        // reads 59 on both sides, and the HRV moves by only 0.1 but reads 42 and then 41.
        d.restingHeartRate = i < 30 ? 58.6 : 59.4;
        d.hrv = i < 30 ? 41.4 : 41.5;
        days.push_back(d);
    }
    ReportRoutine routine;
    for (const ReportRoutine& r : ReportRoutine::builtIns())
        if (r.routineTemplate == ReportRoutine::Template::monthReview) routine = r;
    // Limits the review to the two measures whose facts are looked up below.
    routine.data = {QStringLiteral("resting"), QStringLiteral("hrv")};
    const ReportRegistry registry =
        ReportCompute::monthReview(routine, {}, days, QStringLiteral("2026-03-31")).registry;
    HydratedBlock::Table part;
    part.columns = {QStringLiteral("Before"), QStringLiteral("Now"), QStringLiteral("Change")};
    for (const char* key : {"resting", "hrv"}) {
        const QString id = QStringLiteral("fact_") + QLatin1String(key);
        // The order of the ids follows the columns: before, now, change. The cells are filled from
        // the same ids, so a text and its fact can't drift apart.
        HydratedBlock::Row row{QLatin1String(key), {}, {id + "_previous", id + "_current", id + "_delta"}};
        for (const QString& fact : row.ids) {
            ASSERT_TRUE(registry.fact(fact)) << fact.toStdString();
            row.cells << registry.fact(fact)->display;
        }
        part.rows << row;
    }
    const QDir out(QCoreApplication::applicationDirPath());
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        TablePart card(part, calm(), registry);
        showAt(card, 520);
        EXPECT_EQ(texts(&card, "tableCell"), (QStringList{"59 bpm", "59 bpm", "42 ms", "41 ms"}));
        const QList<DeltaLabel*> changes = card.findChildren<DeltaLabel*>();
        ASSERT_EQ(changes.size(), 2);
        // The change is expected to agree with the numbers next to it. Rounding the raw
        // differences of -0.8 and -0.1 would give 1 lower for the pulse and nothing for the HRV,
        // the opposite of what a reader can work out from the row.
        EXPECT_EQ(changes[0]->text(), QStringLiteral("\u2192 no change"));
        EXPECT_EQ(changes[0]->accessibleName(),
                  QStringLiteral("Change in resting heart rate: \u00B10 bpm, no change"));
        EXPECT_EQ(changes[1]->text(), QStringLiteral("\u2193 1 ms lower"));
        // A coloured change reads on the card as drawn, in either look.
        int read = 0;
        inkpixels::readAll(&card, [&](QWidget* w, const std::optional<inkpixels::Reading>& reading) {
            if (w != changes[1]) return;
            ++read;
            ASSERT_TRUE(reading);
            EXPECT_GE(reading->ratio, 4.5) << reading->ink.name().toStdString() << " on "
                                           << reading->ground.name().toStdString();
            EXPECT_TRUE(reading->reach >= 0.6 && reading->off <= 24);
        });
        // The callback passes over other widgets, so without this count the colour checks would
        // succeed even if the label was never visited. An ASSERT inside the callback also leaves
        // only the callback.
        EXPECT_EQ(read, 1) << "the worse change records no ink";
        ASSERT_TRUE(card.grab().save(
            out.filePath(QStringLiteral("report-table-changes-%1.png").arg(dark ? "dark" : "light"))));
    }
    QApplication::setPalette(lightPalette());
}

// ---- Record and ring ----

TEST_F(ReportParts, RecordSentence) {
    // The earlier best has no end date at first. Once it has one, a readable date is put in short
    // form, and a text that isn't a date is said as it stands.
    ReportFact previous = partFact("best", "7 h 55", 7.9);
    EXPECT_EQ(RecordPart::sentence(partFact("now", "8 h 10", 8.2), previous), QStringLiteral("Now: 8 h 10. Before: 7 h 55."));
    previous.to = key(3);
    EXPECT_EQ(RecordPart::sentence(partFact("now", "8 h 10", 8.2), previous),
              QStringLiteral("Now: 8 h 10. Before: 7 h 55, up to 3 Mar."));
    previous.to = QStringLiteral("last week");
    EXPECT_EQ(RecordPart::sentence(partFact("now", "8 h 10", 8.2), previous),
              QStringLiteral("Now: 8 h 10. Before: 7 h 55, up to last week."));
}

TEST_F(ReportParts, RingFractionAndPercent) {
    // With a target above zero the fraction is value / target, held between 0 and 1, so 80 of 60
    // is 1. With a target of zero or below, a positive value fills the ring and zero leaves it
    // empty. Without a target the value is itself the fraction. A missing or NaN value gives 0.
    const struct {
        std::optional<double> value;
        std::optional<double> target;
        double fraction;
        const char* percent;
    } cases[] = {
        {45, 60, 0.75, "75 %"},      {80, 60, 1, "100 %"},         {-5, 60, 0, "0 %"},
        {kNaN, 60, 0, "0 %"},        {0.0001, 0, 1, "100 %"},      {0, 0, 0, "0 %"},
        {0.5, -3, 1, "100 %"},       {0.42, std::nullopt, 0.42, "42 %"}, {3, std::nullopt, 1, "100 %"},
        {std::nullopt, 60, 0, "0 %"}, {12.5, 100, 0.125, "13 %"},   {1, kNaN, 1, "100 %"},
    };
    for (const auto& c : cases) {
        const double f = RingPart::fraction(partFact("v", "x", c.value), partFact("t", "y", c.target));
        EXPECT_DOUBLE_EQ(f, c.fraction) << c.value.value_or(-1) << " of " << c.target.value_or(-1);
        // percent gets the fraction after it was limited, so it can't pass 100 %. 12.5 is rounded
        // up to 13.
        EXPECT_EQ(RingPart::percent(f), QString::fromLatin1(c.percent));
    }
    RingPart ring(HydratedBlock::Ring{QStringLiteral("Steps goal"), partFact("steps", "45", 45), partFact("goal", "60", 60)},
                  calm());
    EXPECT_EQ(texts(&ring, "ringValue"), QStringList{"45 of 60"});
    EXPECT_EQ(ring.findChild<QWidget*>(QStringLiteral("progressRing"))->accessibleName(), QStringLiteral("75 %"));
    RecordPart record(HydratedBlock::Record{QStringLiteral("Longest sleep"), partFact("now", "8 h 10", 8.2),
                                            partFact("best", "7 h 55", 7.9)},
                      calm());
    EXPECT_EQ(texts(&record, "recordSentence"), QStringList{"Now: 8 h 10. Before: 7 h 55."});
    // The sentence already tells the record in words, and the badge picture must not add a name of
    // its own.
    EXPECT_TRUE(record.findChild<QWidget*>(QStringLiteral("recordBadge"))->accessibleName().isEmpty());
}

// ---- One picture ----

TEST_F(ReportParts, OnePictureScaleDimmingAndSample) {
    const QPalette pal = lightPalette();
    const ReportMood mood = calm();
    // The top lies 8 % above the highest value, so 4 gives 4.32 and 5 gives 5.4. Without values it
    // is 1.08, as for a highest value of 1, and with none above zero it is 0.0001, which keeps the
    // scale from having no height. Four values among five days are still a small sample, five are
    // not.
    const struct {
        std::vector<std::pair<int, std::optional<double>>> days;
        double top;
        bool small;
    } cases[] = {
        {{}, 1.08, true},
        {{{1, {}}, {2, {}}}, 1.08, true},
        {{{1, 0.0}, {2, -3.0}}, 0.0001, true},
        {{{1, 1.0}, {2, 2.0}, {3, {}}, {4, 3.0}, {5, 4.0}}, 4.32, true},
        {{{1, 1.0}, {2, 2.0}, {3, 3.0}, {4, 4.0}, {5, 5.0}}, 5.4, false},
    };
    for (const auto& c : cases) {
        const ReportSeries s = series("s", "Steps", "count", c.days);
        EXPECT_NEAR(OnePicturePart::top(s), c.top, 1e-12);
        EXPECT_EQ(OnePicturePart::smallSample(s), c.small);
    }
    ReportSeries s = series("s", "Steps", "count", {{1, 5.0}, {7, 6.0}, {8, 7.0}, {9, {}}, {10, 8.0}});
    // The current part begins with 8 Mar itself. The bars of 1 and 7 Mar are therefore dimmed, and
    // those of 8 and 10 Mar take the art colour. 9 Mar has no bar, only a cross at zero, so
    // bars[3] is 10 Mar.
    s.currentFrom = key(8);
    const auto spec = OnePicturePart::spec(s, mood, pal);
    const auto bars = marksOf<kit::BarMark>(spec);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].color, kit::Design::secondary(pal));
    EXPECT_DOUBLE_EQ(bars[0].opacity, 0.4);
    EXPECT_EQ(bars[1].color, kit::Design::secondary(pal));
    EXPECT_EQ(bars[2].color, mood.art);
    EXPECT_EQ(bars[3].color, mood.art);
    EXPECT_DOUBLE_EQ(bars[0].cornerRadius, 4);
    const auto crosses = marksOf<kit::PointMark>(spec);
    ASSERT_EQ(crosses.size(), 1u);
    EXPECT_EQ(crosses[0].y, 0);
    EXPECT_EQ(std::get<kit::LinearScale>(spec.y), (kit::LinearScale{0, 8 * 1.08}));
    EXPECT_EQ(OnePicturePart::markKind(s), QStringLiteral("bars"));
    // Without a start of the current part there is nothing to set apart, so no bar is dimmed.
    s.currentFrom.reset();
    for (const auto& b : marksOf<kit::BarMark>(OnePicturePart::spec(s, mood, pal)))
        EXPECT_EQ(b.color, mood.art);

    // Clock times: dots in the art colour, never dimmed, the list told "line".
    ReportSeries bed = series("bed", "Bedtime", "clock", {{1, 1380.0}, {2, 1400.0}});
    // 1 Mar lies before this date and would be dimmed if it were a bar, which is what makes the
    // check on the dots' colour worth having.
    bed.currentFrom = key(2);
    const auto clock = OnePicturePart::spec(bed, mood, pal);
    EXPECT_TRUE(marksOf<kit::BarMark>(clock).empty());
    for (const auto& p : marksOf<kit::PointMark>(clock))
        EXPECT_EQ(p.color, mood.art);
    EXPECT_EQ(OnePicturePart::markKind(bed), QStringLiteral("line"));

    // Its scale starts at zero: no axis note even for bedtimes near midnight.
    OnePicturePart card(bed, mood);
    EXPECT_TRUE(texts(&card, "axisNote").isEmpty());
    EXPECT_EQ(texts(&card, "smallSample"), QStringList{"Small sample"});
}

// ---- Tips on every chart ----

// Hovers where a chart's tip number `index` sits and returns the tip it shows.
std::optional<kit::ChartTip> hoverTip(kit::ChartView* plot, size_t index = 0) {
    // The chart must have been shown and laid out before, as the place of a tip depends on the
    // plot's size. A missing layer or index is reported as a failure, and the caller gets no tip
    // instead of a crash.
    auto* layer = plot->findChild<kit::ChartTipLayer*>();
    if (!layer || index >= layer->tips().size()) {
        ADD_FAILURE() << "no tip " << index << " layer " << (layer != nullptr);
        return std::nullopt;
    }
    const auto at = kit::ChartTips::position(layer->tips()[index], *plot, layer->plot());
    if (!at) {
        ADD_FAILURE() << "tip " << index << " has no place";
        return std::nullopt;
    }
    // Sent to the layer itself: the pointer of the offscreen screen is shared
    // by every window the test shows.
    const QRectF inside = layer->plot().adjusted(2, 2, -2, -2);
    // A tip can sit on the very edge of the plot. Its height is held two pixels inside so that the
    // event falls within the plot, and x is kept as it picks the day.
    const QPointF to(at->x(), std::clamp(at->y(), inside.top(), inside.bottom()));
    QMouseEvent move(QEvent::MouseMove, to, layer->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent returns only after the layer has handled the move, so the tip can be read at once
    // without waiting for events.
    QCoreApplication::sendEvent(layer, &move);
    return layer->shownTip();
}

TEST_F(ReportParts, EveryChartShowsATipUnderThePointer) {
    ReportSeries sleep = series("sleep", "Sleep", "hours", {{1, 7.0}, {2, 7.5}, {3, {}}, {4, 6.5}, {5, 8.0}});
    sleep.currentFrom = key(4);
    ReportSeries pairs = sleep;
    // A scatter needs an x for its points, here 3000, 4000 and so on. The missing third day gets
    // one too but still has no value.
    for (size_t i = 0; i < pairs.points.size(); ++i) pairs.points[i].x = 3000.0 + 1000 * double(i);
    for (const char* kind : {"bars", "trend_line", "range_band", "scatter"}) {
        // kind is a plain character pointer, so one side is made a string to compare the text and
        // not the address.
        ReportChartView view(chartOf(kind, {kind == std::string("scatter") ? pairs : sleep}));
        showAt(view, 560);
        ASSERT_EQ(view.plots().size(), 1) << kind;
        EXPECT_EQ(view.plots()[0]->accessibleName(), QStringLiteral("Sleep. 4 of 5 nights. Lowest 6 h 30 on 4 Mar, "
                                                                     "highest 8 h 00 on 5 Mar."))
            << kind;
        // The widgets and the drawn spec are recorded before the hover, so that the comparison
        // after it and a repaint shows whether something was built or changed.
        const int widgets = int(view.findChildren<QWidget*>().size());
        const kit::ChartSpec drawn = view.plots()[0]->spec();
        // Tip 1 is 2 Mar with 7.5 hours. It lies before the missing day, so its number is the same
        // whether or not a kind gives that day a tip.
        const auto tip = hoverTip(view.plots()[0], 1);
        ASSERT_TRUE(tip) << kind;
        // A hover or a paint draws again; it builds nothing.
        view.repaint();
        EXPECT_EQ(view.findChildren<QWidget*>().size(), widgets) << kind;
        EXPECT_EQ(view.plots()[0]->spec(), drawn) << kind;
        // Only the start of the title is compared, as a kind may add more after the date.
        EXPECT_EQ(tip->title.left(5), QStringLiteral("2 Mar")) << kind;
        EXPECT_TRUE(tip->lines.join(QLatin1Char(' ')).contains(QStringLiteral("7 h 30"))) << kind;
    }
    // The hours format is given a high end of 1500 because the sample values are near 1400. Index
    // 2 is within reach in both panels, as the shorter one has four days.
    ThenVsNowPart then(thenVsNow("hours", 0, 1500), calm());
    showAt(then, 560);
    for (auto* plot : then.findChildren<kit::ChartView*>())
        EXPECT_TRUE(hoverTip(plot, 2));
    OnePicturePart picture(sleep, calm());
    showAt(picture, 560);
    // Index 2 is 3 Mar, the day without a value. It still has a tip, which says so.
    const auto tip = hoverTip(picture.findChild<kit::ChartView*>(), 2);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->title, QStringLiteral("3 Mar"));
    EXPECT_EQ(tip->lines, QStringList{"Sleep: no data"});
}

// A chart card, as a reader hears it whole: each thing it shows is said
// once. Its title, a series' name on its axis, a panel's caption and a
// legend are said by each line's summary (its name, its nights and where
// they come from, its lowest and highest); the lines under the chart
// (how many nights, from where) are too.
TEST_F(ReportParts, AChartCardSaysEachThingOnce) {
    ReportSeries sleep = series("sleep", "Sleep", "hours", {{1, 7.0}, {2, 7.5}, {3, {}}, {4, 6.5}, {5, 8.0}});
    sleep.source = QStringLiteral("Apple Watch");
    ReportSeries hrv = series("hrv", "HRV", "count", {{1, 50.0}, {2, 60.0}, {4, 55.0}});
    hrv.source = QStringLiteral("Oura");
    // Copied after the source was set, so the scatter's series names where it comes from just like
    // the plain one.
    ReportSeries pairs = sleep;
    for (size_t i = 0; i < pairs.points.size(); ++i)
        pairs.points[i].x = 3000.0 + 1000 * double(i);
    for (const char* kind : {"bars", "trend_line", "range_band", "scatter", "calendar_heatmap"}) {
        const bool scatter = kind == std::string("scatter");
        // Each kind is heard with one line and with two, as the title, the captions and the legend
        // differ between them. For a scatter the first line is the one that has x values.
        for (const std::vector<ReportSeries>& lines :
             {std::vector<ReportSeries>{scatter ? pairs : sleep},
              std::vector<ReportSeries>{scatter ? pairs : sleep, hrv}}) {
            SCOPED_TRACE(std::string(kind) + (lines.size() > 1 ? ", two lines" : ", one line"));
            // The card gets a parent with a layout, which then gives it its width. The holder is
            // new in each round, so nothing of the previous card is left to be heard.
            QWidget holder;
            new QVBoxLayout(&holder);
            QWidget* card = ReportPartViews::chart(chartOf(kind, lines), &holder);
            holder.layout()->addWidget(card);
            showAt(holder, 560);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
            ASSERT_TRUE(face);
            // Name and description are joined because a thing said in one and again in the other
            // is heard twice.
            const QString heard =
                face->text(QAccessible::Name) + QLatin1Char(' ') + face->text(QAccessible::Description);
            // Its title once; each line's name said on its own once at most (its
            // summary's first sentence), where each line comes from once.
            const QString title =
                lines.size() > 1 ? QStringLiteral("Sleep and HRV") : QStringLiteral("Sleep");
            // With one line the title is also the series' name, so the word Sleep may occur just
            // once in the whole text. With two, only the joined title is counted here.
            EXPECT_EQ(heard.count(title), 1) << heard.toStdString();
            QStringList parts; // as a reader pauses: at a sentence's stop or a comma
            for (const QString& sentence : heard.split(QStringLiteral(". "), Qt::SkipEmptyParts))
                for (const QString& part : sentence.split(QStringLiteral(", "), Qt::SkipEmptyParts))
                    parts << part.trimmed();
            // A name is counted only where it stands as a part by itself. Sleep inside the title
            // Sleep and HRV doesn't count, as that part is a different text. The source is counted
            // wherever it occurs.
            for (const ReportSeries& s : lines) {
                EXPECT_LE(parts.count(s.label), 1) << heard.toStdString();
                EXPECT_EQ(heard.count(*s.source), 1) << heard.toStdString();
            }
            // The other direction of the rule: leaving something out would also avoid saying it
            // twice, so each word the card shows has to be heard.
            for (const QString& word : kit::shownWords(card))
                EXPECT_TRUE(heard.contains(word))
                    << "\"" << word.toStdString() << "\" is not said: " << heard.toStdString();
        }
    }
}

TEST_F(ReportParts, ChartBlockLayoutByKind) {
    const ReportSeries a = series("a", "Sleep", "hours", {{1, 7.0}, {2, 7.5}});
    const ReportSeries b = series("b", "HRV", "count", {{1, 50.0}, {2, 60.0}});
    // A range band gives each series its own plot. A single one is 220 high and needs no caption,
    // and two are captioned with their names and the second is 140 high.
    ReportChartView one(chartOf("range_band", {a}));
    EXPECT_TRUE(one.findChildren<QLabel*>(QStringLiteral("panelCaption")).isEmpty());
    EXPECT_EQ(one.plots()[0]->height(), 220);
    ReportChartView two(chartOf("range_band", {a, b}));
    EXPECT_EQ(texts(&two, "panelCaption"), (QStringList{"Sleep", "HRV"}));
    ASSERT_EQ(two.plots().size(), 2);
    EXPECT_EQ(two.plots()[1]->height(), 140);
    ReportChartView scatter(chartOf("scatter", {a}));
    EXPECT_EQ(scatter.plots()[0]->height(), 260);
    // The heat map isn't a ChartView, so the list of plots stays empty. The widget is made even
    // when there is no series to show.
    ReportChartView heat(chartOf("calendar_heatmap", {}));
    EXPECT_TRUE(heat.plots().isEmpty());
    EXPECT_TRUE(heat.findChild<CalendarHeat*>());
    // A trend line puts both series into one card, so the title joins their names and a legend
    // tells the lines apart.
    ReportChartView trend(chartOf("trend_line", {a, b}));
    EXPECT_EQ(texts(&trend, "chartTitle"), QStringList{"Sleep and HRV"});
    EXPECT_TRUE(trend.findChild<QWidget*>(QStringLiteral("legendRow")));
}

} // namespace
} // namespace vitrel::test

