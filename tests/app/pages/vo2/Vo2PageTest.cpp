// The VO2max page driven as a person would, on an empty library, on the
// realistic library with and without a profile; plus pictures in light and
// dark at two widths.

#include "app/pages/vo2/Vo2Page.h"
#include "../HealthPageShots.h"
#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/model/ModelFixture.h"
#include "app/model/Vo2Model.h"
#include "app/pages/PageFactory.h"
#include "app/pages/vo2/DistributionScale.h"
#include "app/pages/vo2/Vo2Rules.h"
#include "common/Numbers.h"
#include "support/Printers.h"

#include <QLabel>
#include <QToolButton>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// Builds the page over an AppModel and reads it back through the object names of its widgets. A
// test that needs data writes the library file first, and shifts the clock if it has to, and only
// then calls make(), so that the model starts from that state. Expected figures on the full page
// come largely from the same model and from Vo2Rules, so what is proved there is that the right
// figure reaches the right label, not the arithmetic behind it. The last test needs no page and
// asks Vo2Model directly.
class Vo2PageTest : public ModelFixture {
protected:
    // The tests call this before make(). A failed write ends only this helper, as a gtest ASSERT
    // returns from the function it stands in.
    void useLibrary(const QByteArray& file) {
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), file));
    }

    // Searches all descendants of root, so a name used more than once needs a narrower root. A
    // missing label gives "<missing name>", which fails the comparison with a readable message
    // instead of dereferencing null.
    static QString text(QWidget* root, const char* name) {
        auto* label = root->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // Tells only whether a widget of that name exists below root, not whether it is visible; a
    // collapsed body would still count.
    static bool has(QWidget* root, const char* name) {
        return root->findChild<QWidget*>(QLatin1String(name));
    }
};

} // namespace

TEST_F(Vo2PageTest, WithoutReadingsOnlyTheEmptyStateShows) {
    // No library is written here, so the model has no readings to show.
    AppModel& m = make();
    std::unique_ptr<QWidget> made(PageFactory::make(Place::vo2(), m));
    auto* page = qobject_cast<Vo2Page*>(made.get());
    ASSERT_NE(page, nullptr);
    page->show();
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->windowTitle(), QStringLiteral("VO\u2082max"));
    EXPECT_EQ(text(page, "vo2EmptyTitle"), QStringLiteral("No VO\u2082max yet"));
    EXPECT_FALSE(has(page, "vo2Hero"));
    EXPECT_NE(page->findChild<QToolButton*>(), nullptr); // the toolbar stays
}

TEST_F(Vo2PageTest, RealisticDataWithAProfileShowsEveryCard) {
    useLibrary(realisticLibraryFile());
    AppModel& m = make();
    Vo2Page page(m);
    page.resize(1000, 900);
    page.show();
    settleEvents();
    ASSERT_FALSE(page.showsEmptyState());
    // Taken from the model the page was built on, so the checks below follow the library's data
    // and need no copied numbers.
    const Vo2Model::Reading r = m.feature<Vo2Model>().reading();
    ASSERT_TRUE(r.comparison);
    const Fitness::Comparison& c = *r.comparison;

    EXPECT_EQ(text(&page, "vo2Value"), fixed(r.points.back().value, 1));
    // A literal, unlike the figures around it: it pins the wording and the day of the library's
    // last reading.
    EXPECT_EQ(text(&page, "vo2Latest"), QStringLiteral("Latest 14 Dec"));
    EXPECT_EQ(text(&page, "vo2Category"), c.category);
    EXPECT_EQ(text(&page, "vo2Peers"), c.peerPhrase());
    ASSERT_FALSE(r.trend.stale);
    // The three change cells use the same name, "vo2DeltaValue", for their inner label, so the
    // cell is found first and the label is looked up inside it. Searching from the page would
    // return the same label three times.
    for (const auto& [name, delta] :
         {std::pair{"vo2Delta7", r.trend.delta7}, std::pair{"vo2Delta30", r.trend.delta30},
          std::pair{"vo2Delta90", r.trend.delta90}}) {
        auto* cell = page.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(cell, nullptr) << name;
        EXPECT_EQ(text(cell, "vo2DeltaValue"), Vo2Rules::deltaText(delta)) << name;
    }

    auto* title = page.findChild<kit::CardTitle*>(QStringLiteral("vo2TrendTitle"));
    EXPECT_EQ(title->detail(), QString::number(r.points.size()) + QStringLiteral(" readings"));
    auto* chart = page.findChild<kit::ExpandableChart*>(QStringLiteral("vo2TrendBox"));
    ASSERT_NE(chart, nullptr);
    // One tip for one reading: a reading dropped from the chart would show here even though the
    // count in the title was right.
    EXPECT_EQ(chart->chart()->findChild<kit::ChartTipLayer*>()->tips().size(), r.points.size());
    EXPECT_EQ(text(&page, "vo2TrendSentence"), r.trend.sentence);

    EXPECT_EQ(page.findChild<kit::CardTitle*>(QStringLiteral("vo2BenchmarkTitle"))->title(),
              QStringLiteral("Women aged 41 \u00B7 FRIEND reference"));
    EXPECT_NE(page.findChild<DistributionScale*>(), nullptr);
    EXPECT_EQ(text(&page, "vo2MedianGap"), Vo2Rules::medianGap(c).figure);
    // The milestone card depends on there being a next category; someone already in the top one
    // has none, so presence is compared with c.next and not simply expected.
    EXPECT_EQ(has(&page, "vo2Milestone"), c.next.has_value());
    EXPECT_EQ(text(&page, "vo2FitnessAgeFigure"), Vo2Rules::fitnessAge(c).figure);
    EXPECT_EQ(text(&page, "vo2LongevityLine"), Vo2Rules::longevityLine(c));
    EXPECT_FALSE(has(&page, "vo2ProfileMissing"));
    const auto tiles = Vo2Rules::tiles(r.points, r.trend);
    // The tiles are numbered from 0 in the order Vo2Rules::tiles returns them, and all three name
    // their value label "tileValue", hence the lookup inside the tile.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(text(page.findChild<QWidget*>(QStringLiteral("vo2Tile%1").arg(i)), "tileValue"),
                  tiles[i].value);
}

TEST_F(Vo2PageTest, TheMethodOpensAndClosesByMouseAndKeyboard) {
    useLibrary(realisticLibraryFile());
    AppModel& m = make();
    Vo2Page page(m);
    page.resize(1000, 900);
    page.show();
    settleEvents();
    auto* toggle = page.findChild<QToolButton*>(QStringLiteral("vo2MethodToggle"));
    auto* body = page.findChild<QWidget*>(QStringLiteral("vo2MethodBody"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(body->isVisible()); // starts collapsed
    // Remembered before the first click, to be compared after the method has opened and closed:
    // toggling must change visibility in place. The toggle and body pointers are also used across
    // both steps, which relies on these widgets staying alive.
    const quint64 builds = page.builds();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(body->isVisible());
    // The labels are gathered as a list because the two texts are looked for anywhere in the body,
    // whatever their order.
    QStringList texts;
    for (QLabel* l : body->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(Fitness::citation()));
    EXPECT_TRUE(texts.contains(QStringLiteral("Your data")));
    toggle->setFocus();
    // Space activates a focused button in Qt, so this second toggle goes by the keyboard and
    // closes what the mouse opened.
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(page.builds(), builds);
}

TEST_F(Vo2PageTest, WithoutAgeAndSexTheProfileCardReplacesThePeerCards) {
    QJsonObject o = QJsonDocument::fromJson(realisticLibraryFile()).object();
    // Only the sex is taken out; that alone is enough to leave the model without a comparison, and
    // the rest of the library stays as it was.
    o.remove(QStringLiteral("@settings/gender"));
    useLibrary(QJsonDocument(o).toJson(QJsonDocument::Compact));
    AppModel& m = make();
    Vo2Page page(m);
    page.resize(1000, 900);
    page.show();
    settleEvents();
    EXPECT_FALSE(page.showsEmptyState());
    EXPECT_TRUE(has(&page, "vo2ProfileMissing"));
    // These widgets all draw on the comparison with peers, so none may be built without it. The
    // cards in the next loop need readings alone and must remain.
    for (const char* name :
         {"vo2Category", "vo2Peers", "vo2Benchmark", "vo2Milestone", "vo2FitnessAge", "vo2Longevity"})
        EXPECT_FALSE(has(&page, name)) << name;
    for (const char* name : {"vo2Hero", "vo2TrendCard", "vo2Highlights", "vo2Method"})
        EXPECT_TRUE(has(&page, name)) << name;
}

TEST_F(Vo2PageTest, AStaleReadingPausesTheTrendInTheHero) {
    useLibrary(realisticLibraryFile());
    // Has to come before make(), so that the model is built with the later time and finds the last
    // reading too old.
    now = now.addDays(45);
    AppModel& m = make();
    Vo2Page page(m);
    page.show();
    settleEvents();
    const Fitness::Trend trend = m.feature<Vo2Model>().reading().trend;
    ASSERT_TRUE(trend.stale);
    // The prefix stops after the first digit of the reading's age, so the check leaves the exact
    // number of days open.
    EXPECT_TRUE(trend.sentence.startsWith(QStringLiteral("Your latest reading is 4")));
    EXPECT_EQ(text(&page, "vo2Paused"), trend.sentence);
    // The paused sentence stands in place of the change cells, which would otherwise compare
    // against an outdated reading.
    EXPECT_FALSE(has(&page, "vo2Delta7"));
}

TEST_F(Vo2PageTest, PicturesInLightAndDark) {
    useLibrary(realisticLibraryFile());
    AppModel& m = make();
    // The function passed in builds a new page whenever it is called and opens the method first,
    // so that the pictures include its text. It holds the model by reference, so m has to outlive
    // the call.
    savePageShots(
        [&] {
            auto page = std::make_unique<Vo2Page>(m);
            page->findChild<QToolButton*>(QStringLiteral("vo2MethodToggle"))->click();
            return page;
        },
        QStringLiteral("vo2"), QStringLiteral("vo2ScrollContent"));
}

// The trend's days are elapsed time in the computer's zone as it is now: a
// week across the spring change in Warsaw is an hour short, so its reference
// is an older reading there than in UTC, and a zone change while the app runs
// is followed at the next build.
TEST_F(Vo2PageTest, TheTrendFollowsANewZone) {
    // The week back from 31 March starts on 24 March. In UTC that is 168 hours, so 41.5 is the
    // reference and the change is 42 - 41.5 = 0.5. In Warsaw the clocks go forward on 29 March,
    // leaving 167 hours; the reference falls back to 16 March and the change is 42 - 41 = 1.0.
    const std::vector<MetricPoint> points = {{QStringLiteral("2026-03-01"), 40},
                                             {QStringLiteral("2026-03-16"), 41},
                                             {QStringLiteral("2026-03-24"), 41.5},
                                             {QStringLiteral("2026-03-31"), 42}};
    const QDateTime at(QDate(2026, 4, 1), QTime(10, 0), QTimeZone::utc());
    // Builds a new reading on every call, so a zone set between two calls takes effect. The moment
    // itself is fixed in UTC and does not move with the zone.
    const auto delta7 = [&] { return Vo2Rules::deltaText(Vo2Model::make(points, {}, at).trend.delta7); };
    EXPECT_EQ(delta7(), Vo2Rules::deltaText(0.5));
    {
        // The guard lives only for this block; the check after it shows that the earlier zone is
        // in force again.
        ZoneGuard warsaw("Europe/Warsaw");
        EXPECT_EQ(delta7(), Vo2Rules::deltaText(1.0));
    }
    EXPECT_EQ(delta7(), Vo2Rules::deltaText(0.5));
}
