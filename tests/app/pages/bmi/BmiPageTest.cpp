// The BMI page driven as a person would, on an empty library and on the
// project's realistic library (four months of it): the frame, the hero, the signals,
// the trend's range switch, the small charts, the ask row by mouse and
// keyboard; plus pictures in light and dark at two widths.

#include "app/pages/bmi/BmiPage.h"
#include "../HealthPageShots.h"
#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/widgets/AskRow.h"
#include "app/kit/widgets/BandScale.h"
#include "app/model/BmiModel.h"
#include "app/model/ModelFixture.h"
#include "app/pages/PageFactory.h"
#include "app/pages/bmi/BmiRules.h"
#include "support/Printers.h"

#include <QLabel>
#include <QToolButton>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class BmiPageTest : public ModelFixture {
protected:
    // Set before a test calls make(), so the flag is already in place when the model is built.
    void SetUp() override { onDeviceReady = true; }
    // Has to be called before make(), because the model reads library.json while it is
    // constructed. A failed write ends only this helper, not the calling test.
    void useRealisticLibrary() {
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), realisticLibraryFile()));
    }

    // A label that is not found gives a marker with its name instead of a null pointer, so the
    // comparison fails with a readable message and the test goes on. Passing a card as the root
    // limits the search to that card.
    static QString text(QWidget* root, const char* name) {
        auto* label = root->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // Searches again on each call, so a test holds no old pointer across a range switch that may
    // replace the layer. Gives null when the chart box or its layer is absent.
    static const kit::ChartTipLayer* tips(QWidget* root, const char* box) {
        auto* chart = root->findChild<kit::ExpandableChart*>(QLatin1String(box));
        return chart ? chart->chart()->findChild<kit::ChartTipLayer*>() : nullptr;
    }
};

} // namespace

TEST_F(BmiPageTest, WithoutABodyHistoryOnlyTheEmptyStateShows) {
    AppModel& m = make();
    std::unique_ptr<QWidget> page(PageFactory::make(Place::bmi(), m));
    // The factory hands back a plain widget; this check is what makes the static_cast below valid.
    ASSERT_NE(qobject_cast<BmiPage*>(page.get()), nullptr);
    page->resize(900, 700);
    page->show();
    auto* bmi = static_cast<BmiPage*>(page.get());
    EXPECT_TRUE(bmi->showsEmptyState());
    EXPECT_EQ(text(bmi, "bmiEmptyTitle"), QStringLiteral("No body history yet"));
    EXPECT_EQ(text(bmi, "bmiEmptyDescription"),
              QStringLiteral("Weight, body fat, and waist arrive with the next send from the iPhone."));
    // In the empty state the hero is not built at all, rather than built and hidden.
    EXPECT_EQ(bmi->findChild<QWidget*>(QStringLiteral("bmiHero")), nullptr);
    EXPECT_EQ(bmi->windowTitle(), QStringLiteral("BMI"));

    // The toolbar's one action asks the window for its importer.
    auto* open = bmi->findChild<QToolButton*>();
    ASSERT_NE(open, nullptr);
    open->click();
    // The click only raises a request on the model, so no file dialog opens during the test.
    EXPECT_TRUE(m.showImporter());
}

TEST_F(BmiPageTest, RealisticDataFillsTheHeroSignalsAndCharts) {
    useRealisticLibrary();
    AppModel& m = make();
    BmiPage page(m);
    page.resize(1000, 900);
    page.show();
    settleEvents();
    ASSERT_FALSE(page.showsEmptyState());
    // Most expected texts are worked out from the same board data the page shows, using the page's
    // rules, so the test checks the wiring and does not depend on the library's exact figures. The
    // rules have their own tests with fixed numbers.
    const HealthBoard& board = m.boards().health();
    ASSERT_TRUE(board.body);
    const BodyReport& r = *board.body;
    ASSERT_TRUE(r.bmi);

    EXPECT_EQ(text(&page, "bmiValue"), BmiRules::bmiText(r.bmi));
    EXPECT_EQ(text(&page, "bmiBand"), BodyReport::band(*r.bmi, BodyReport::bmiBands()).label);
    // The label must exist exactly when the BMI is outside the healthy band. Comparing the two
    // conditions covers both cases, whichever one the library gives.
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("bmiDistance")) != nullptr,
              r.toHealthy().direction != QLatin1String("in"));
    // The same two-way check: a change too small to show must leave no label behind.
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("bmiChange")) != nullptr,
              BmiRules::change(r.bmi, r.startBmi).has_value());
    EXPECT_EQ(text(&page, "bmiWeight"), BmiRules::weightText(r.weight));
    EXPECT_EQ(text(&page, "bmiHeight"), QStringLiteral("168 cm"));
    EXPECT_EQ(text(&page, "bmiMeaningText"), r.meaning);
    auto* scale = page.findChild<kit::BandScale*>(QStringLiteral("bmiScale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->value(), *r.bmi);
    EXPECT_EQ(scale->start(), r.startBmi);
    EXPECT_TRUE(scale->showsLabels());

    // Without this, a report with no signals would skip the loop and pass.
    ASSERT_FALSE(r.signals.empty());
    for (const BodyReport::Signal& s : r.signals) {
        auto* entry = page.findChild<QWidget*>(QStringLiteral("bmiSignal-") + s.id);
        ASSERT_NE(entry, nullptr) << s.id.toStdString();
        // The value labels share one object name across the signals, so the search starts at this
        // signal's entry. From the page it could find another signal's label.
        EXPECT_EQ(text(entry, "signalValue"), BmiRules::signalValue(s));
        EXPECT_EQ(entry->findChild<QLabel*>(QStringLiteral("signalVerdict"))->text(), s.verdict);
        EXPECT_FALSE(entry->findChild<kit::BandScale*>()->showsLabels());
    }
    // The note about a missing waist stands in exactly when there is no waist ratio.
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("bmiNoWaist")) != nullptr, !r.whtr);

    auto* weight = page.findChild<QWidget*>(QStringLiteral("bmiWeightCard"));
    auto* fat = page.findChild<QWidget*>(QStringLiteral("bmiBodyFatCard"));
    ASSERT_NE(weight, nullptr);
    ASSERT_NE(fat, nullptr);
    EXPECT_EQ(text(weight, "smallLatest"), BmiRules::smallHeader(board.weight, QStringLiteral(" kg")));
    EXPECT_EQ(text(fat, "smallCaption"), BmiRules::smallCaption(board.bodyFat, QStringLiteral("%")));
    EXPECT_EQ(weight->height(), fat->height()); // side by side, one height
    EXPECT_EQ(text(&page, "bmiFootnote"), BmiPage::kFootnote);
}

TEST_F(BmiPageTest, TheRangeSwitchShowsTheLastFiftySixReadingsOrAllWithoutRebuildingThePage) {
    useRealisticLibrary();
    AppModel& m = make();
    BmiPage page(m);
    page.resize(1000, 900);
    page.show();
    settleEvents();
    const auto& series = m.boards().health().body->bmiSeries;
    // With 56 readings or fewer both ranges would show the same points, and the switch could not
    // be told from a button that does nothing.
    ASSERT_GT(series.size(), 56u);
    // Taken before the first switch and compared at the very end, so both switches, the hovering
    // and the repaint all have to leave the page itself in place.
    const quint64 builds = page.builds();
    ASSERT_NE(tips(&page, "bmiTrendBox"), nullptr);
    EXPECT_EQ(tips(&page, "bmiTrendBox")->tips().size(), series.size());
    EXPECT_TRUE(page.findChild<QToolButton*>(QStringLiteral("bmiRange-all"))->isChecked());

    QTest::mouseClick(page.findChild<QToolButton*>(QStringLiteral("bmiRange-recent")), Qt::LeftButton);
    settleEvents();
    EXPECT_TRUE(m.feature<BmiModel>().recent());
    ASSERT_NE(tips(&page, "bmiTrendBox"), nullptr);
    EXPECT_EQ(tips(&page, "bmiTrendBox")->tips().size(), 56u);
    // The count alone would also hold for the oldest 56, so the last tip must belong to the newest
    // reading.
    EXPECT_EQ(tips(&page, "bmiTrendBox")->tips().back().id, series.back().date);

    // Keyboard: the other segment, then Space.
    auto* all = page.findChild<QToolButton*>(QStringLiteral("bmiRange-all"));
    all->setFocus();
    // Space presses a focused Qt button, so this covers the route without a mouse.
    QTest::keyClick(all, Qt::Key_Space);
    settleEvents();
    EXPECT_FALSE(m.feature<BmiModel>().recent());
    EXPECT_EQ(tips(&page, "bmiTrendBox")->tips().size(), series.size());

    // Hovering the charts and painting rebuild nothing.
    auto* chart = page.findChild<kit::ExpandableChart*>(QStringLiteral("bmiTrendBox"))->chart();
    for (int x = 10; x < chart->width(); x += 40)
        QTest::mouseMove(chart, QPoint(x, chart->height() / 2));
    page.repaint();
    settleEvents();
    EXPECT_EQ(page.builds(), builds);
}

TEST_F(BmiPageTest, TheAskRowStartsAChatByClickAnywhereOrByKeyboard) {
    useRealisticLibrary();
    AppModel& m = make();
    BmiPage page(m);
    page.resize(1000, 900);
    page.show();
    settleEvents();
    auto* ask = page.findChild<kit::AskRow*>(QStringLiteral("bmiAsk"));
    ASSERT_NE(ask, nullptr);
    // The empty middle of the row takes the click too.
    QTest::mouseClick(ask, Qt::LeftButton, {}, QPoint(ask->width() / 2, ask->height() / 2));
    // The chat exists as soon as the click returns, but its first message comes later, so only the
    // message is waited for.
    ASSERT_EQ(m.sessions().size(), 1);
    EXPECT_EQ(m.place(), Place::chat(m.sessions().front().id));
    ASSERT_TRUE(waitUntil([&] { return !m.sessions().front().messages.isEmpty(); }));
    EXPECT_EQ(m.sessions().front().messages.front().content, BmiModel::kQuestion);

    // The row itself takes the focus and the key. A second use starts another chat instead of
    // returning to the first.
    ask->setFocus();
    QTest::keyClick(ask, Qt::Key_Return);
    EXPECT_EQ(m.sessions().size(), 2);
}

// Both signals are sent before the event loop runs again, so they must merge: the build count
// rises by one, not two. The page stays empty throughout, as a rebuild does not depend on there
// being data.
TEST_F(BmiPageTest, ChangedBoardsRebuildThePageOncePerTurn) {
    AppModel& m = make();
    BmiPage page(m);
    page.show();
    EXPECT_TRUE(page.showsEmptyState());
    const quint64 builds = page.builds();
    Q_EMIT m.boardInputsChanged();
    Q_EMIT m.boardInputsChanged();
    settleEvents();
    EXPECT_EQ(page.builds(), builds + 1);
}

TEST_F(BmiPageTest, PicturesInLightAndDark) {
    useRealisticLibrary();
    AppModel& m = make();
    // The function is called four times, for two palettes at two widths, and each page is made
    // after its palette is set, so colours read during construction are right too. All pages share
    // one model.
    savePageShots([&] { return std::make_unique<BmiPage>(m); }, QStringLiteral("bmi"),
                  QStringLiteral("bmiScrollContent"));
}
