// Every chart kind and editorial part on one report page, on four months of
// generated phone data, as a person sees it: light and dark at two window
// widths, saved as PNGs beside the test program.
#include "../../model/ModelFixture.h"
#include "ReportChartSupport.h"
#include "../../Palettes.h"
#include "../../../../bench/BenchLibrary.h"

#include "app/kit/chart/ChartView.h"
#include "app/pages/reports/ReportBody.h"
#include "app/pages/reports/ReportPage.h"
#include "report/records/ReportFormat.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <cmath>

namespace vitrel::test {
namespace {

using B = ReportBlock;

// Two measures of the same days as one paired series, and a daily share,
// made from the run's own series so that they carry its real days.
void addPairedAndShare(ReportRegistry& registry, const ReportSeries& y, const ReportSeries& x) {
    // The copy keeps the id-independent parts of y, such as its label, format and source, so the
    // paired series reads as y measured against x.
    ReportSeries pairs = y;
    pairs.id = QStringLiteral("pairs_test");
    pairs.xLabel = x.label;
    pairs.xFormat = x.format;
    pairs.points.clear();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (const ReportPoint& p : y.points) {
        // Days are matched by their date text. A day that x lacks, or that has no value on either
        // side, is dropped, so the paired points are complete and n counts exactly those.
        const auto other = std::find_if(x.points.begin(), x.points.end(), [&](const ReportPoint& q) { return q.date == p.date; });
        if (other == x.points.end() || !other->value || !p.value) continue;
        const QDate d = QDate::fromString(p.date, Qt::ISODate);
        // Qt numbers the weekdays from Monday as 1, so 6 and 7 are Saturday and Sunday. Other days
        // get no group at all rather than a second name.
        pairs.points.push_back(ReportPoint{p.date, p.value, other->value,
                                           d.dayOfWeek() >= 6 ? std::optional(QStringLiteral("Weekend")) : std::nullopt});
        sx += *other->value;
        sy += *p.value;
        sxx += *other->value * *other->value;
        sxy += *other->value * *p.value;
        ++n;
    }
    // A least squares line. For the points (1,2), (2,4) and (3,6) the sums are n 3, sx 6, sy 12,
    // sxx 14 and sxy 28, which gives a slope of (84 - 72) / (42 - 36) = 2 and an intercept of 0.
    // The divisor is zero when the x values are all the same, and then no line is set here.
    if (n > 1 && n * sxx - sx * sx != 0) {
        pairs.trendSlope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        pairs.trendIntercept = (sy - *pairs.trendSlope * sx) / n;
    }
    registry.series.push_back(pairs);

    ReportSeries share = y;
    share.id = QStringLiteral("share_test");
    share.label = QStringLiteral("Nights at the goal");
    share.format = QStringLiteral("share");
    // The band is in the unit of y and would mean nothing on a scale from 0 to 1.
    share.bandLow.reset();
    share.bandHigh.reset();
    share.bandLabel.reset();
    // Shares are parts of the highest value, so 6 and 8 become 0.75 and 1. Missing days count as 0
    // in this search and stay missing in the result, and without a positive value the points stay
    // as they are.
    double top = 0;
    for (const ReportPoint& p : y.points) top = std::max(top, p.value.value_or(0));
    for (ReportPoint& p : share.points)
        if (p.value && top > 0) p.value = *p.value / top;
    registry.series.push_back(share);
}

// An index past the end gives the last fact, so with three facts both 2 and 3 name the third. With
// no facts the id is an empty string.
QString idOf(const std::vector<ReportFact>& facts, size_t i) {
    return facts.empty() ? QString() : facts[std::min(i, facts.size() - 1)].id;
}

// The run's own page with one block of every chart kind and part after it.
ReportRun withEveryPart(ReportRun run) {
    // The run came by value and this is a reference into it, so the series added below leave with
    // the returned run and the caller's own stays unchanged.
    ReportRegistry& registry = run.input.registry;
    ReportDraft draft = *run.draft();
    // This must be a copy. addPairedAndShare appends to the same vector while it still reads its
    // arguments, and an append can move the elements, which would leave a reference into the
    // vector dangling.
    const ReportSeries first = registry.series.front();
    // A second measure of other days' worth: a series named otherwise.
    ReportSeries second = first;
    // Takes the first series that has another label and at least three points. If there is none,
    // second stays equal to first and the charts below compare the series with itself.
    for (const ReportSeries& s : registry.series)
        if (s.label != first.label && s.points.size() > 2) {
            second = s;
            break;
        }
    addPairedAndShare(registry, first, second);
    const auto& facts = registry.facts;
    // The first fact stands in until an id ending in _delta is found. With several of them the
    // last one wins, as the loop doesn't stop.
    QString delta = idOf(facts, 0);
    for (const ReportFact& f : facts)
        if (f.id.endsWith(QStringLiteral("_delta"))) delta = f.id;
    QList<ReportBlock> more;
    // The scatter and the heat map name the two series made above by their ids, so these blocks
    // depend on addPairedAndShare having run on the same registry.
    more << B(B::Chart{QStringLiteral("trend_line"), {first.id, second.id}, QStringLiteral("full"), std::nullopt})
         << B(B::Chart{QStringLiteral("bars"), {first.id}, QStringLiteral("full"), std::nullopt})
         << B(B::Chart{QStringLiteral("range_band"), {first.id, second.id}, QStringLiteral("full"),
                       B::Annotation{QStringLiteral("Late dinner"), idOf(facts, 1)}})
         << B(B::Chart{QStringLiteral("scatter"), {QStringLiteral("pairs_test")}, QStringLiteral("full"), std::nullopt})
         << B(B::Chart{QStringLiteral("calendar_heatmap"), {QStringLiteral("share_test")}, QStringLiteral("full"),
                       std::nullopt})
         << B(B::ThenVsNow{QStringLiteral("Each night, before and now"), {first.id}})
         << B(B::WeekTimeline{QStringLiteral("Your week and what came with it"), first.id,
                              {QStringLiteral("caffeine"), QStringLiteral("alcohol"), QStringLiteral("late_meal"),
                               QStringLiteral("session"), QStringLiteral("note")}})
         << B(B::SmallTable{{QStringLiteral("Now"), QStringLiteral("Before"), QStringLiteral("Change")},
                            {B::TableRow{QStringLiteral("This week"), {idOf(facts, 0), idOf(facts, 1), delta}},
                             B::TableRow{QStringLiteral("Spread"), {idOf(facts, 2), idOf(facts, 3), delta}}}})
         << B(B::RecordBadge{QStringLiteral("Longest night in a month"), idOf(facts, 0), idOf(facts, 1)})
         << B(B::ProgressRing{QStringLiteral("Nights at your goal"), idOf(facts, 0), idOf(facts, 1)})
         << B(B::OnePicture{first.id});
    draft.blocks << more;
    // draft is a separate copy, so the added blocks reach the run only when it is written back as
    // JSON.
    run.reportJSON = draft.json();
    return run;
}

class ReportPartPictures : public ModelFixture {
protected:
    // Four months: the weeks and months a report compares and the baselines
    // before them, at a fraction of three years' making.
    void SetUp() override {
        // The library file has to be there before make() builds the model in the test body. A
        // failed ASSERT in SetUp keeps the body from running at all.
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    }
};

TEST_F(ReportPartPictures, EveryKindInLightAndDarkAtTwoWidths) {
    AppModel& m = make();
    m.setAppleNote(QStringLiteral("No on-device model on this computer."));
    // waitFor runs an event loop until the coroutine is done, so the run can be read on the next
    // line.
    const auto made = QCoro::waitFor(
        m.runRoutine(ReportRoutine::builtIns().at(0).id, ReportTrigger::onDemand, true));
    ASSERT_TRUE(made && made->draft());
    // book is a local copy, and stored points into it. Editing the run changes nothing in the
    // model until setReportBook hands the copy back, which must come before a page is built from
    // the run's id.
    ReportBook book = m.reportBook();
    const auto stored = std::find_if(book.runs.begin(), book.runs.end(), [&](const ReportRun& r) { return r.id == made->id; });
    ASSERT_NE(stored, book.runs.end());
    *stored = withEveryPart(*stored);
    m.setReportBook(book);

    const QDir out(QCoreApplication::applicationDirPath());
    // The palette belongs to the whole application, so it is set before the page is built and put
    // back to light after the loops for the tests that follow.
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        for (const int width : {1180, 640}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(dark).arg(width).toStdString());
            ReportPage page(made->id, m);
            page.resize(width, 900);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            const QStringList views = shownViews(page.body());
            for (const char* kind : {"thenVsNow", "weekTimeline", "table", "record", "ring", "onePicture"})
                EXPECT_TRUE(views.contains(QLatin1String(kind))) << kind;
            // withEveryPart adds five Chart blocks, one of each kind, and the exact count leaves
            // no room for a sixth on the page.
            EXPECT_EQ(views.count(QStringLiteral("reportChart")), 5);
            // Open one values list, as a reader would.
            auto* toggle = page.body()->findChild<QAbstractButton*>(QStringLiteral("valuesToggle"));
            ASSERT_TRUE(toggle);
            QTest::mouseClick(toggle, Qt::LeftButton);
            // Tall enough to show the whole page at once, measured at the
            // width the content really gets.
            QWidget* content = page.scrollArea()->widget();
            // The page grows by what the content needs beyond the viewport. With a page of 900, a
            // viewport of 860 and a need of 3000 it becomes 3042, the viewport 3002, and the next
            // pass gives 3042 again. More than one pass is needed because a new size can change
            // the content's width, and with it the height it needs.
            for (int pass = 0; pass < 3; ++pass) {
                QCoreApplication::processEvents();
                const int need = content->heightForWidth(content->width());
                page.resize(width, page.height() + need - page.scrollArea()->viewport()->height() + 2);
            }
            QCoreApplication::processEvents();
            // On a page with room to spare, a plot higher than its minimum would mean that the
            // layout has stretched it.
            for (auto* plot : page.findChildren<kit::ChartView*>()) {
                EXPECT_GT(plot->width(), 100);
                EXPECT_EQ(plot->height(), plot->minimumHeight()) << plot->accessibleName().left(60).toStdString();
            }

            const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QString name = QStringLiteral("report-parts-%1-%2.png")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(width);
            ASSERT_TRUE(image.save(out.filePath(name)));
        }
    }
    QApplication::setPalette(lightPalette());
}

// The strength week's then-vs-now has one point a week: its bars are bands
// as wide in both panels, and its lines count weeks.
TEST_F(ReportPartPictures, TheStrengthWeekComparesWeeks) {
    // The same path as above: run the routine, edit the stored run in a copy of the book, hand the
    // book back, then build pages from the run's id.
    AppModel& m = make();
    m.setAppleNote(QStringLiteral("No on-device model on this computer."));
    const QString id = QStringLiteral("builtin.strength_week");
    ASSERT_TRUE(m.routine(id));
    const auto made = QCoro::waitFor(m.runRoutine(id, ReportTrigger::onDemand, true));
    ASSERT_TRUE(made && made->draft());
    ReportBook book = m.reportBook();
    const auto stored = std::find_if(book.runs.begin(), book.runs.end(),
                                     [&](const ReportRun& r) { return r.id == made->id; });
    ASSERT_NE(stored, book.runs.end());
    ReportDraft draft = *stored->draft();
    // The run may bring a then-vs-now block of its own. One is added only if it doesn't, and the
    // checks below hold for either.
    const bool has = std::any_of(draft.blocks.begin(), draft.blocks.end(),
                                 [](const ReportBlock& b) { return b.as<B::ThenVsNow>() != nullptr; });
    if (!has) {
        draft.blocks << B(B::ThenVsNow{QStringLiteral("Strength days, before and now"),
                                       {QStringLiteral("series_strength_weeks")}});
        stored->reportJSON = draft.json();
    }
    m.setReportBook(book);

    const QDir out(QCoreApplication::applicationDirPath());
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        ReportPage page(made->id, m);
        page.resize(880, 900);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        auto* part = page.findChild<QWidget*>(QStringLiteral("thenVsNow"));
        ASSERT_TRUE(part);
        QStringList lines;
        // The labels are read in the order they come as children, and the checks rely on the
        // earlier side being first. Only the end of each line is compared, so the number of weeks
        // that have data is left free.
        for (auto* label : part->findChildren<QLabel*>(QStringLiteral("coverageLine")))
            lines << label->text();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" of 4 weeks with data"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" of 1 week with data"))) << lines[1].toStdString();
        // The sides name the days the receipt names: the usual four weeks it
        // compares with, and the period, each to the end of its last week.
        ASSERT_TRUE(made->compareFrom && made->compareTo);
        QStringList titles;
        for (auto* label : part->findChildren<QLabel*>(QStringLiteral("panelTitle")))
            titles << label->text();
        EXPECT_EQ(titles,
                  (QStringList{QStringLiteral("Before \u00B7 ") +
                                   ReportFormat::period(*made->compareFrom, *made->compareTo),
                               QStringLiteral("Now \u00B7 ") + ReportFormat::period(made->from, made->to)}));
        const auto plots = part->findChildren<kit::ChartView*>();
        ASSERT_EQ(plots.size(), 2);
        // Both panels need the same plot width, as otherwise bands of one scale would be drawn
        // wider on one side.
        EXPECT_EQ(plots[0]->width(), plots[1]->width());
        // The picture of the whole page shows only what is scrolled into view, so the part is
        // brought there first and the events are processed before the grab.
        page.scrollArea()->ensureWidgetVisible(part);
        QCoreApplication::processEvents();
        const QImage image = part->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(
            image.save(out.filePath(QStringLiteral("strength-week-then-vs-now-%1.png")
                                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")))));
        const QImage whole = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(
            whole.save(out.filePath(QStringLiteral("strength-week-%1.png")
                                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")))));
    }
    QApplication::setPalette(lightPalette());
}

} // namespace
} // namespace vitrel::test
