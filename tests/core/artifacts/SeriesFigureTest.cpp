/*
 * Checks the SVG that seriesFigure writes by looking for exact pieces of its text, so a change of
 * one decimal in a coordinate shows up. The axis helpers ticks and tickLabel are tested directly,
 * as tables of input and wanted result. The figure tests then go from no drawable point through
 * one, two, three and seven points to values near the limit of a double. Expected coordinates
 * follow from a plot that runs from x 4 to 596, with y 18 at the top of the range and the base
 * line at 176, or at 126 in the lower figure.
 */
#include "artifacts/SeriesFigure.h"

#include "core/artifacts/PagesTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace vitrel;
using namespace vitrel::ArtifactPage;
using test::qs;

namespace {

// Returns the whole text of each match in document order, so a test can check number, order and
// content at once. Groups in the pattern don't change what is returned.
QStringList all(const QString& html, const char* pattern) {
    QStringList out;
    auto it = QRegularExpression(QString::fromLatin1(pattern)).globalMatch(html);
    while (it.hasNext())
        out.append(it.next().captured(0));
    return out;
}

// Grid labels and day labels are both text elements, told apart here by x alone: the grid labels
// sit at 638.0, right of the plot's end at 596. If that column moves, this filter has to move with
// it.
QStringList dayLabels(const QString& html) {
    // Day labels are the texts that are not right-aligned grid labels.
    QStringList out;
    for (const QString& t :
         all(html, R"re(<text x="[^"]*" y="[^"]*" text-anchor="(start|middle|end)">[^<]*</text>)re"))
        if (!t.contains(QStringLiteral("x=\"638.0\""))) out.append(t);
    return out;
}

} // namespace

TEST(SeriesFigure, TicksAndTheirLabelsAsTable) {
    // Equal bounds, and a low bound above the high one, give the low bound as the single tick.
    // Otherwise ticks are multiples of a round step within the range: 0 to 8.64 with step 2.5
    // stops at 7.5, since 10 would lie outside.
    struct Case {
        double low, high;
        QList<double> want;
    } cases[] = {
        {0, 8.64, {0, 2.5, 5, 7.5}},
        {40, 40, {40}},
        {41, 40, {41}},
        {0, 100000, {0, 25000, 50000, 75000, 100000}},
        {49, 51, {49, 49.5, 50, 50.5, 51}},
        {-5, 5, {-5, -2.5, 0, 2.5, 5}},
        {0, 1, {0, 0.25, 0.5, 0.75, 1}},
        {3, 3.0001, {3, 3.00005, 3.0001}}, // the range lies a hair above 1e-4: step 5e-5
    };
    for (const Case& c : cases) {
        const QList<double> got = ticks(c.low, c.high);
        // Has to stop the test here, because the loop below indexes both lists by the size of one.
        ASSERT_EQ(got.size(), c.want.size()) << c.low << ".." << c.high;
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-12) << c.low << ".." << c.high << " #" << i;
        // The upper limit holds for every row, whatever its range, so the grid can't become
        // crowded.
        EXPECT_LE(got.size(), 6);
    }

    const ArtifactSeries plain = test::series("S", "", "bar", 0, {});
    const ArtifactSeries hours = test::series("Sleep", "h", "bar", 1, {});
    // Values exactly halfway go to the even digit: 2500 gives 2k, -1500 gives -2k and 0.25 gives
    // 0.2. With the unit h the fraction becomes minutes, so 7.5 reads 7h 30m.
    struct Label {
        double value;
        const ArtifactSeries* s;
        const char* want;
    } labels[] = {{0, &plain, "0"},       {25000, &plain, "25k"}, {100000, &plain, "100k"},
                  {12000, &plain, "12k"}, {2500, &plain, "2k"},   {-1500, &plain, "-2k"},
                  {40, &plain, "40"},     {-5, &plain, "-5"},     {7.5, &plain, "7.5"},
                  {0.25, &plain, "0.2"},  {6, &hours, "6h"},      {7.5, &hours, "7h 30m"}};
    for (const Label& l : labels)
        EXPECT_EQ(tickLabel(l.value, *l.s), qs(l.want)) << l.value;
}

TEST(SeriesFigure, NoFiniteValueGivesNoFigure) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty series and one whose values are all NaN end alike, in an empty string and not in an
    // empty frame.
    EXPECT_TRUE(seriesFigure(test::series("S", "", "bar", 0, {}), true, true).isEmpty());
    EXPECT_TRUE(
        seriesFigure(test::series("S", "", "line", 0, test::points({{"a", nan}})), true, true).isEmpty());
    // Non-finite points are skipped, the others drawn.
    const QString one =
        seriesFigure(test::series("S", "", "line", 0, test::points({{"a", nan}, {"b", 5}})), true, false);
    // Places are given out after the NaN point is dropped: b is second in the input but starts at
    // x 4.0, the left edge.
    EXPECT_TRUE(one.contains(QStringLiteral("<polyline class=\"line\" points=\"4.0,")));
    EXPECT_FALSE(one.contains(QStringLiteral("nan")));
}

TEST(SeriesFigure, OnePointLineAndOnePointBar) {
    // A single value has no span to scale by, so the range is widened by 1 on both sides. 50 then
    // lies halfway between 18 and 176, at y 97.
    const QString line =
        seriesFigure(test::series("HRV", "ms", "line", 0, test::points({{"2025-03-07", 50}})), true, true);
    // Range 49 to 51 around one value; the point sits in the middle of the plot.
    EXPECT_TRUE(line.contains(QStringLiteral("<polyline class=\"line\" points=\"4.0,97.0\"/>")))
        << line.toStdString();
    // The area starts on the base line under the first point, follows the line and returns to the
    // base line under the last. With one point it folds into a vertical stroke.
    EXPECT_TRUE(
        line.contains(QStringLiteral("<polygon class=\"area\" points=\"4.0,176.0 4.0,97.0 4.0,176.0\"/>")));
    EXPECT_TRUE(line.contains(QStringLiteral("<circle class=\"dot\" cx=\"4.0\" cy=\"97.0\" r=\"4.5\"/>")));
    EXPECT_EQ(dayLabels(line),
              QStringList{QStringLiteral("<text x=\"4.0\" y=\"196.0\" text-anchor=\"start\">7 Mar</text>")});

    const QString bar =
        seriesFigure(test::series("Steps", "", "bar", 0, test::points({{"2025-03-07", 8000}})), false, true);
    // The second argument false selects the lower figure, 150 units high, with its base line at
    // 126. The bar range ends 8 % above the largest value: 8000 / 8640 of the 108 units is 100,
    // which puts the top at y 26.
    EXPECT_TRUE(bar.contains(QStringLiteral("viewBox=\"0 0 640 150\"")));
    EXPECT_EQ(all(bar, "<rect [^>]*>"),
              QStringList{QStringLiteral("<rect class=\"bar last\" x=\"286.0\" y=\"26.0\" width=\"28.0\" "
                                         "height=\"100.0\" rx=\"4.0\"/>")});
    EXPECT_EQ(dayLabels(bar), QStringList{QStringLiteral(
                                  "<text x=\"300.0\" y=\"146.0\" text-anchor=\"middle\">7 Mar</text>")});
}

TEST(SeriesFigure, SevenBarsAndTheirLabels) {
    QList<ArtifactPoint> pts;
    for (int d = 1; d <= 7; ++d)
        pts.append({QStringLiteral("2025-03-0%1").arg(d), double(d)});
    const QString svg = seriesFigure(test::series("Steps", "", "bar", 0, pts), true, true);
    const QStringList rects = all(svg, "<rect [^>]*>");
    ASSERT_EQ(rects.size(), 7);
    // Seven bars share 592 units, 84.57 each. The first centre is 4 + 42.29 = 46.3, and half the
    // bar width of 28 to its left is 32.3.
    EXPECT_TRUE(rects[0].startsWith(QStringLiteral("<rect class=\"bar\" x=\"32.3\"")));
    EXPECT_TRUE(rects[0].contains(QStringLiteral("width=\"28.0\"")) &&
                rects[0].contains(QStringLiteral("rx=\"4.0\"")));
    EXPECT_EQ(all(svg, "bar last").size(), 1);
    EXPECT_TRUE(rects[6].startsWith(QStringLiteral("<rect class=\"bar last\"")));
    // Labels at the first, middle and last index (0, 3, 6), under the bars' centres.
    EXPECT_EQ(
        dayLabels(svg),
        (QStringList{QStringLiteral("<text x=\"46.3\" y=\"196.0\" text-anchor=\"middle\">1 Mar</text>"),
                     QStringLiteral("<text x=\"300.0\" y=\"196.0\" text-anchor=\"middle\">4 Mar</text>"),
                     QStringLiteral("<text x=\"553.7\" y=\"196.0\" text-anchor=\"middle\">7 Mar</text>")}));
}

TEST(SeriesFigure, FlatLineZeroBarsAndTwoPoints) {
    // All 50: pad 1, range 49..51; the average line lies on the data line.
    const QString flat = seriesFigure(
        test::series("HR", "bpm", "line", 0, test::points({{"a", 50}, {"b", 50}, {"c", 50}})), true, false);
    // Points on a line are spread edge to edge, so three of them stand at 4, 300 and 596, while
    // bars are centred in equal slots.
    EXPECT_TRUE(flat.contains(QStringLiteral("points=\"4.0,97.0 300.0,97.0 596.0,97.0\"")));
    EXPECT_TRUE(flat.contains(
        QStringLiteral("<line class=\"avg\" x1=\"4.0\" x2=\"596.0\" y1=\"97.0\" y2=\"97.0\"/>")));
    EXPECT_TRUE(flat.contains(QStringLiteral(">avg 50 bpm \u00b7 latest 50 bpm<")));

    // All 0: hi becomes 1 and every bar is a 1.5-unit stub on the zero line.
    const QString zero = seriesFigure(
        test::series("Z", "", "bar", 0, test::points({{"a", 0}, {"b", 0}, {"c", 0}})), true, false);
    // The count is checked first, since the loop would pass without testing anything if no bar
    // were drawn.
    const QStringList rects = all(zero, "<rect [^>]*>");
    ASSERT_EQ(rects.size(), 3);
    for (const QString& r : rects)
        EXPECT_TRUE(r.contains(QStringLiteral("y=\"176.0\"")) && r.contains(QStringLiteral("height=\"1.5\"")))
            << r.toStdString();

    // A negative bar is a stub at zero.
    const QString negative =
        seriesFigure(test::series("T", "", "bar", 0, test::points({{"a", -2}, {"b", 4}})), true, false);
    // The bar for -2 keeps the height of a zero bar and doesn't reach below the base line, so its
    // sign can't be read from the drawing.
    EXPECT_TRUE(all(negative, "<rect [^>]*>").at(0).contains(QStringLiteral("height=\"1.5\"")));

    // Two points on a line: labels at index 0 (start) and 1 (end) only.
    const QString two =
        seriesFigure(test::series("W", "", "line", 1, test::points({{"a", 70}, {"b", 71}})), true, false);
    EXPECT_EQ(dayLabels(two),
              (QStringList{QStringLiteral("<text x=\"4.0\" y=\"196.0\" text-anchor=\"start\">a</text>"),
                           QStringLiteral("<text x=\"596.0\" y=\"196.0\" text-anchor=\"end\">b</text>")}));
}

TEST(SeriesFigure, EveryTextFromTheSeriesIsEscaped) {
    // Three points, so that the first, middle and last labels cover every hostile text. The
    // apostrophe stays as it is, because the label is element content and not a quoted attribute.
    const QString svg = seriesFigure(
        test::series("A&B", "", "line", 0, test::points({{"<img onerror=x>", 1}, {"\"q\"", 2}, {"x'y", 3}})),
        true, false);
    EXPECT_TRUE(svg.contains(QStringLiteral("<span class=\"name\">A&amp;B</span>")));
    EXPECT_TRUE(svg.contains(QStringLiteral("aria-label=\"A&amp;B\"")));
    EXPECT_TRUE(svg.contains(QStringLiteral(">&lt;img onerror=x&gt;</text>")));
    EXPECT_TRUE(svg.contains(QStringLiteral(">&quot;q&quot;</text>")));
    EXPECT_TRUE(svg.contains(QStringLiteral(">x'y</text>")));
    EXPECT_FALSE(svg.contains(QStringLiteral("<img")));
}

// Values near the end of the double range overflow the placing formula: every
// coordinate written stays a finite number of modest size, and a value that
// cannot be placed draws nothing.
TEST(SeriesFigure, HugeValuesNeverWriteAnInfiniteCoordinate) {
    // The largest double is about 1.8e308, so the span from -1e308 to 1e308 is already infinite
    // before any scaling.
    const double max = std::numeric_limits<double>::max();
    const struct {
        const char* what;
        std::vector<double> values;
    } cases[] = {
        {"near 1e306", {0, 1e306}},          {"1e306 and small", {1, 2, 1e306, 3}},
        {"both ends", {-1e308, 1e308}},      {"the largest double", {max, 1}},
        {"the lowest double", {-max, -1}},   {"all huge", {1e307, 1e307, 9e307}},
    };
    // The names aren't anchored on the left, so rx and viewBox are read as well. An attribute may
    // hold several numbers, as points does, and is split at spaces and commas below.
    const QRegularExpression number(QStringLiteral(R"re((?:x|y|x1|x2|y1|y2|cx|cy|width|height|points)="([^"]*)")re"));
    for (const auto& c : cases) {
        for (const char* kind : {"line", "bar"}) {
            SCOPED_TRACE(std::string(c.what) + " " + kind);
            QList<ArtifactPoint> raw;
            for (double v : c.values) raw.append({QStringLiteral("d"), v});
            const QString svg = seriesFigure(test::series("S", "", kind, 0, raw), true, false);
            // Searches the whole text, so labels and the caption are covered too, not just the
            // coordinates checked below.
            EXPECT_FALSE(svg.contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << svg.toStdString();
            EXPECT_FALSE(svg.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << svg.toStdString();
            auto it = number.globalMatch(svg);
            while (it.hasNext()) {
                for (const QString& piece :
                     it.next().captured(1).split(QRegularExpression(QStringLiteral("[ ,]")), Qt::SkipEmptyParts)) {
                    bool ok = false;
                    const double v = piece.toDouble(&ok);
                    // The bound is far wider than the 640-unit drawing: it allows a place outside
                    // the plot but rejects a huge finite number, which isfinite alone would let
                    // through.
                    EXPECT_TRUE(ok && std::isfinite(v) && std::fabs(v) <= 100000) << piece.toStdString();
                }
            }
        }
    }
}
