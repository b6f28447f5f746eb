// The sleep page driven as a person would: the night choice and the request
// other pages leave, the hero and its ask row, the night list with mouse and
// keys, the cards of a night with and without stages, the history chart's
// click and the week chart's tips; plus pictures on the realistic three-year
// library in light and dark at two widths, saved next to the tests.

#include "app/pages/sleep/SleepPage.h"
#include "../../../../bench/BenchLibrary.h"
#include "app/Palettes.h"
#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/ink/Typography.h"
#include "app/model/ModelFixture.h"
#include "app/model/SleepModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/sleep/NightList.h"
#include "app/pages/sleep/SleepDrawings.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <utility>
#include <variant>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// The start is in minutes after the night's startIso, not a clock time. In the fixture each start
// is the previous start plus the previous minutes: 0 + 100 = 100, 100 + 60 = 160, and so on up to
// 292. A changed length therefore means moving every later start.
QJsonObject pageSegment(const char* stage, double minutes, double start) {
    return {{QStringLiteral("stage"), QLatin1String(stage)},
            {QStringLiteral("minutes"), minutes},
            {QStringLiteral("t0"), start}};
}

// The library the phone sends with these nights and, when given, mornings.
QByteArray libraryOf(const QJsonObject& nights, const QJsonObject& recovery = {}) {
    QJsonObject lib;
    // The nights go in as a string that itself holds compact JSON, not as a nested object, so a
    // reader has to parse twice: once for the library and once for this value.
    // NightsKeyedFarAwayNeitherFreezeNorShow does the second parse when it looks into the store.
    lib.insert(
        QStringLiteral("@nights/derived_v1"),
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("nights"), nights}}).toJson(QJsonDocument::Compact)));
    // With no mornings the recovery key is left out altogether rather than written as an empty
    // object, so needAtTheTopLibrary() yields a library holding nothing but nights.
    if (!recovery.isEmpty())
        lib.insert(QStringLiteral("@recovery/scores_v1"),
                   QString::fromUtf8(QJsonDocument(recovery).toJson(QJsonDocument::Compact)));
    return QJsonDocument(lib).toJson(QJsonDocument::Compact);
}

// Three nights: the latest with stages, awakenings and a morning; one with
// no stages at all; one with stage totals only.
QByteArray fixtureLibrary() {
    // The figures of the latest night agree with each other, and the tests rely on it. The
    // segments add up to 100 + 60 + 12 + 100 + 20 + 200 = 492 minutes, which is also the sum of
    // the totals (60 + 300 + 100 + 32) and the asleepMinutes. With the 12 minutes of latency that
    // gives the 504 in bed, the span from 23:10 to 07:34. Change one and the others have to
    // follow.
    QJsonObject nights;
    nights.insert(QStringLiteral("2026-03-05"),
                  QJsonObject{{QStringLiteral("asleepMinutes"), 492.0},
                              {QStringLiteral("startIso"), QStringLiteral("2026-03-05T23:10:00Z")},
                              {QStringLiteral("endIso"), QStringLiteral("2026-03-06T07:34:00Z")},
                              {QStringLiteral("inBedMinutes"), 504.0},
                              {QStringLiteral("latencyMinutes"), 12.0},
                              {QStringLiteral("efficiency"), 91.0},
                              {QStringLiteral("awakenings"), 2.0},
                              {QStringLiteral("score"), 85.0},
                              {QStringLiteral("source"), QStringLiteral("Apple\u00A0Watch")},
                              {QStringLiteral("totals"), QJsonObject{{QStringLiteral("DEEP"), 60.0},
                                                                     {QStringLiteral("CORE"), 300.0},
                                                                     {QStringLiteral("REM"), 100.0},
                                                                     {QStringLiteral("AWAKE"), 32.0}}},
                              {QStringLiteral("segments"),
                               QJsonArray{pageSegment("CORE", 100, 0), pageSegment("DEEP", 60, 100),
                                          pageSegment("AWAKE", 12, 160), pageSegment("REM", 100, 172),
                                          pageSegment("AWAKE", 20, 272), pageSegment("CORE", 200, 292)}}});
    // Only a duration and a score: no totals, segments, start or end. The hypnogram, the stage
    // bars, the hero's time span and this night's column in the history all have to cope with its
    // gaps.
    nights.insert(QStringLiteral("2026-03-04"),
                  QJsonObject{{QStringLiteral("asleepMinutes"), 420.0}, {QStringLiteral("score"), 70.0}});
    // Totals without segments: enough for a column in the history chart, which is why that chart
    // has two tips for three nights.
    nights.insert(QStringLiteral("2026-03-03"),
                  QJsonObject{{QStringLiteral("asleepMinutes"), 450.0},
                              {QStringLiteral("score"), 90.0},
                              {QStringLiteral("totals"), QJsonObject{{QStringLiteral("DEEP"), 70.0},
                                                                     {QStringLiteral("CORE"), 280.0},
                                                                     {QStringLiteral("REM"), 95.0},
                                                                     {QStringLiteral("AWAKE"), 20.0}}}});
    // A morning is keyed on the day after its night, so 6 March belongs to the night of 5 March.
    // The night of 4 March would need an entry for 5 March; there is none, and its morning card
    // stays away.
    QJsonObject recovery;
    recovery.insert(QStringLiteral("2026-03-06"),
                    QJsonObject{{QStringLiteral("score"), 72.0},
                                {QStringLiteral("label"), QStringLiteral("Good")},
                                {QStringLiteral("components"), QJsonObject{{QStringLiteral("sleep"), 80.0},
                                                                           {QStringLiteral("hrv"), 30.0}}}});
    return libraryOf(nights, recovery);
}

// Eight nights: seven of 7h 35m with the usual stages, then a short one, so
// that the need (7h 35m) is the top of the week's nights and the shown
// night's Core bar runs to a scale below the usual Core of the nights before.
QByteArray needAtTheTopLibrary() {
    // Asleep minutes equal deep, core and REM together, without the time awake: 60 + 300 + 95 =
    // 455, which is 7h 35m, and 60 + 100 + 60 = 220 for the short night. Keep these sums when
    // changing a stage.
    QJsonObject nights;
    for (int day = 1; day <= 8; ++day) {
        // The short night has to be the last date, because the page opens on the latest night and
        // the Core bar under test is the one of the night shown.
        const bool last = day == 8;
        // The day is padded to two digits, so day 1 gives 2026-03-01 and the keys have the same
        // form as in the other fixtures.
        nights.insert(
            QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0')),
            QJsonObject{{QStringLiteral("asleepMinutes"), last ? 220.0 : 455.0},
                        {QStringLiteral("totals"), QJsonObject{{QStringLiteral("DEEP"), 60.0},
                                                               {QStringLiteral("CORE"), last ? 100.0 : 300.0},
                                                               {QStringLiteral("REM"), last ? 60.0 : 95.0},
                                                               {QStringLiteral("AWAKE"), 20.0}}}});
    }
    return libraryOf(nights);
}

// Searches the whole tree below the root, not just direct children, and returns null when nothing
// of that type has the name. Tests use the null to prove that a card is absent, so call settle()
// first when the page has just changed.
template <typename T> T* named(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

// A missing label comes back as a readable marker instead of a null pointer, so a comparison fails
// with the name of the label in its message and the test does not crash.
QString text(QWidget* root, const char* name) {
    auto* label = named<QLabel>(root, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// Every label text under `root`, in widget order.
QStringList texts(QWidget* root) {
    // Hidden labels are collected too, since findChildren() does not look at visibility; finding a
    // text here shows that the label exists, not that it can be seen.
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

// Handling one event may post others, such as a layout followed by a paint, hence several passes.
// Objects given to deleteLater() are not destroyed by processEvents() called outside a running
// event loop, so they are flushed explicitly at the end. Without that, named() could still find a
// widget that is only waiting to be deleted, and the checks for absent cards would fail.
void settle() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Polls every 10 ms, at most 500 times, so it gives up after about five seconds. The condition is
// asked once more at the end, which lets a change during the last wait still count.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// Each test writes library.json before it calls make(), then opens a page on the model it gets.
// The page holds on to that model, so the tests keep the page in a local that goes away at the end
// of the test body, ahead of the fixture's teardown.
class SleepPageTest : public ModelFixture {
protected:
    void SetUp() override { onDeviceReady = true; }
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper; the
    // calling test is marked failed but runs on.
    void useFixture() { ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), fixtureLibrary())); }
    void useRealistic() {
        // The bytes are static, so the library of 3 * 365 + 1 = 1096 days is generated once per
        // process and each further call only writes the file again.
        static const QByteArray bytes = libraryFile(bench::realisticLibrary(3 * 365 + 1));
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), bytes));
    }

    // The page on screen, as tall as asked (tall enough, every card is on
    // screen and the pointer reaches any chart).
    static std::unique_ptr<SleepPage> shown(AppModel& m, int height = 900, int width = 1100) {
        // Height comes before width in the parameters, so shown(m, 2400) is a tall page of the
        // usual width. The size is set before show() so that the first layout already uses it, and
        // settle() lets that layout finish before a test reads positions.
        auto page = std::make_unique<SleepPage>(m);
        page->resize(width, height);
        page->show();
        settle();
        return page;
    }

    // Null when the chart is not on the page or has no tip layer, so callers assert on the result
    // before using it.
    static kit::ChartTipLayer* tipsOf(QWidget* page, const char* chartName) {
        auto* view = named<kit::ChartView>(page, QString::fromLatin1(chartName));
        return view ? view->findChild<kit::ChartTipLayer*>() : nullptr;
    }
    // Where a tip sits on its layer.
    static QPoint tipPoint(kit::ChartTipLayer* layer, const QString& id) {
        // The cast is unchecked: the layer's direct parent must be the ChartView. The point takes
        // its x from the tip and its y from the middle of the plot, whatever value the tip stands
        // for. An unknown id, or a tip without a position, gives the point (0, 0), so a mistyped
        // date shows up as a missing tip in the test that hovers there.
        auto* view = static_cast<kit::ChartView*>(layer->parentWidget());
        for (const auto& tip : layer->tips())
            if (tip.id == id)
                if (const auto at = kit::ChartTips::position(tip, *view, layer->plot()))
                    return QPoint(int(at->x()), int(layer->plot().center().y()));
        return {};
    }
};

} // namespace

// The request is left before the page exists, and there is no night it could open. It still has to
// be consumed, otherwise it would wait in the model and jump to that night once nights arrive.
TEST_F(SleepPageTest, NoNightsShowsTheEmptyStateAndStillClearsTheRequest) {
    AppModel& m = make();
    m.setSelectedNightDate(QStringLiteral("2026-03-05"));
    const auto owned = shown(m, 800);
    SleepPage& page = *owned;
    EXPECT_TRUE(page.showsEmptyState());
    EXPECT_EQ(text(&page, "sleepEmptyTitle"), QStringLiteral("No nights yet"));
    EXPECT_FALSE(page.nightList()->isVisible());
    EXPECT_EQ(m.selectedNightDate(), std::nullopt);
    EXPECT_TRUE(m.feature<SleepModel>().selectedDate() == std::nullopt);
}

// This test builds its page through the factory instead of shown(), so it also proves that the
// sleep place leads to a SleepPage.
TEST_F(SleepPageTest, TheLatestNightFillsTheHeroAndItsRowIsSelected) {
    useFixture();
    AppModel& m = make();
    std::unique_ptr<QWidget> made(PageFactory::make(Place::sleep(), m));
    auto* page = qobject_cast<SleepPage*>(made.get());
    ASSERT_NE(page, nullptr);
    page->resize(1100, 900);
    page->show();
    settle();
    ASSERT_FALSE(page->showsEmptyState());
    EXPECT_EQ(page->shownDate(), QStringLiteral("2026-03-05"));
    // The source in the fixture is written with a no-break space, while the title is expected with
    // a plain one, so the text has to be normalised on its way to the screen.
    EXPECT_EQ(text(page, "heroTitle"), QStringLiteral("Night of 5 Mar \u00B7 Apple Watch"));
    // 492 minutes: 8.2 hours, read as 8h 12m both in the hero and in the list.
    EXPECT_EQ(named<QWidget>(page, QStringLiteral("heroAsleep"))->accessibleName(),
              QStringLiteral("8h 12m asleep"));
    EXPECT_EQ(text(page, "heroSpan"), QStringLiteral("23:10 \u2013 07:34 \u00B7 8h 24m in bed"));
    EXPECT_EQ(text(page, "fact-Efficiency"), QStringLiteral("91%"));
    EXPECT_EQ(text(page, "fact-Wake-ups"), QStringLiteral("2"));
    // The night carries no HRV of its own, so the fact shows a dash. The 30 checked further down
    // is the hrv component of the morning's recovery, a different value from a different part of
    // the library.
    EXPECT_EQ(text(page, "fact-HRV"), QStringLiteral("\u2014"));
    EXPECT_EQ(named<QWidget>(page, QStringLiteral("sleepScoreRing"))->accessibleName(),
              QStringLiteral("Score 85"));

    // The list runs from the newest night to the oldest, so row 0 is 5 March, row 1 is 4 March and
    // row 2 is 3 March. The other tests on this fixture pick nights by these rows.
    QListWidget* list = page->nightList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("5 Mar"));
    // The second line of a row lives in its own item role for the delegate to draw; the item's
    // text holds the date alone.
    EXPECT_EQ(list->item(0)->data(NightRowDelegate::kDetailRole).toString(),
              QStringLiteral("8h 12m \u00B7 score 85"));

    // The cards of a night with stages, awakenings and a morning.
    EXPECT_NE(named<QWidget>(page, QStringLiteral("sleepHypnogram")), nullptr);
    EXPECT_NE(named<QWidget>(page, QStringLiteral("stageBar-Deep")), nullptr);
    EXPECT_NE(named<QWidget>(page, QStringLiteral("sleepRestorative")), nullptr);
    EXPECT_NE(named<QWidget>(page, QStringLiteral("sleepVitals")), nullptr);
    EXPECT_EQ(text(page, "morningScore"), QStringLiteral("72"));
    EXPECT_EQ(text(page, "morningLabel"), QStringLiteral("Good"));
    EXPECT_EQ(text(page, "component-hrv"), QStringLiteral("30"));
    // The chips are all labels with the same object name, so they are gathered and searched by
    // text, whatever their order. The two awake segments cut the night into three blocks: core
    // with deep, REM, and core. The first deep segment starts 100 minutes after 23:10, which is
    // 00:50.
    QStringList chips;
    for (auto* chip : page->findChildren<QLabel*>(QStringLiteral("sleepChip")))
        chips << chip->text();
    EXPECT_TRUE(chips.contains(QStringLiteral("2 wake-ups"))) << chips.join(u'|').toStdString();
    EXPECT_TRUE(chips.contains(QStringLiteral("3 sleep blocks"))) << chips.join(u'|').toStdString();
    EXPECT_TRUE(chips.contains(QStringLiteral("First deep at 00:50"))) << chips.join(u'|').toStdString();
    EXPECT_EQ(named<QWidget>(page, QStringLiteral("sleepCompare")), nullptr); // only two nights before
    EXPECT_NE(named<QWidget>(page, QStringLiteral("sleepHistory")), nullptr);
}

// The cards of the first night must be gone after the switch, not merely hidden, because
// findChild() finds hidden widgets as well.
TEST_F(SleepPageTest, ANightWithoutStagesShowsVitalsAloneAndNoMorning) {
    useFixture();
    AppModel& m = make();
    const auto owned = shown(m);
    SleepPage& page = *owned;
    QListWidget* list = page.nightList();
    // Item views take their mouse events on the viewport, and visualItemRect() is in viewport
    // coordinates, so the click goes there and not to the list widget itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    settle();
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-04"));
    EXPECT_EQ(m.feature<SleepModel>().selectedDate(), QStringLiteral("2026-03-04"));
    EXPECT_EQ(named<QWidget>(&page, QStringLiteral("sleepHypnogram")), nullptr);
    EXPECT_EQ(named<QWidget>(&page, QStringLiteral("stageBar-Deep")), nullptr);
    EXPECT_EQ(named<QWidget>(&page, QStringLiteral("sleepRestorative")), nullptr);
    EXPECT_NE(named<QWidget>(&page, QStringLiteral("sleepVitals")), nullptr);
    EXPECT_EQ(named<QWidget>(&page, QStringLiteral("sleepMorning")), nullptr);
    EXPECT_EQ(named<QWidget>(&page, QStringLiteral("heroSpan")), nullptr);
    EXPECT_EQ(text(&page, "heroTitle"), QStringLiteral("Night of 4 Mar"));

    // Keys move through the list.
    list->setFocus();
    // The click left row 1 current, so Down moves to row 2, the night of 3 March, and Home returns
    // to row 0.
    QTest::keyClick(list, Qt::Key_Down);
    settle();
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-03"));
    QTest::keyClick(list, Qt::Key_Home);
    settle();
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-05"));
}

TEST_F(SleepPageTest, ARequestOpensItsNightOnceAndAMissingOneIsDropped) {
    useFixture();
    AppModel& m = make();
    // The window keeps one page and hides and shows it as the person moves.
    const auto owned = shown(m);
    SleepPage& page = *owned;
    // An older night is chosen first, so that the request has to win over a choice already made
    // and not just over the default.
    page.nightList()->setCurrentRow(1);
    settle();
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-04"));
    // The request is left while the page is hidden and is taken up when it is shown again. That
    // order is what the test is about: the page already exists, so building it cannot be what
    // reads the request.
    page.hide();
    m.setSelectedNightDate(QStringLiteral("2026-03-03"));
    page.show();
    settle();
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-03"));
    EXPECT_EQ(page.nightList()->currentRow(), 2);
    EXPECT_TRUE(page.nightList()->item(2)->isSelected());
    // Taking up a request clears it. If it stayed, the next show would open 3 March again instead
    // of the latest night.
    EXPECT_EQ(m.selectedNightDate(), std::nullopt);

    page.hide(); // coming back shows the latest night
    page.show();
    settle();
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-05"));

    page.hide();
    // A well-formed date with no night in the library: the page falls back to the latest night and
    // the request is still cleared.
    m.setSelectedNightDate(QStringLiteral("2020-01-01"));
    page.show();
    settle();
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(m.selectedNightDate(), std::nullopt);
}

TEST_F(SleepPageTest, ClearingTheListSelectionShowsAndHighlightsTheLatestNight) {
    useFixture();
    AppModel& m = make();
    const auto owned = shown(m);
    SleepPage& page = *owned;
    QListWidget* list = page.nightList();
    list->setCurrentRow(2);
    settle();
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-03"));
    // clearSelection() drops the highlight but leaves row 2 as the current row, so the list does
    // not return to the top by itself; the page has to select row 0 again.
    list->clearSelection();
    settle();
    // No date in the model means that the latest night is followed. It must not turn into the date
    // of 5 March, although the page shows that night and highlights its row.
    EXPECT_EQ(m.feature<SleepModel>().selectedDate(), std::nullopt);
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-05"));
    EXPECT_TRUE(list->item(0)->isSelected());
}

TEST_F(SleepPageTest, ClickingAColumnOfTheHistoryOpensThatNight) {
    useFixture();
    AppModel& m = make();
    const auto owned = shown(m, 2400);
    SleepPage& page = *owned;
    kit::ChartTipLayer* layer = tipsOf(&page, "historyChartView");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->tips().size(), 2u); // the night without stages has no column
    const QPoint at = tipPoint(layer, QStringLiteral("2026-03-03"));
    // The count is taken before the pointer moves, so that both the hover and the forced repaint
    // fall between the two readings.
    const quint64 before = page.builds();
    QTest::mouseMove(layer, at);
    settle();
    ASSERT_TRUE(layer->shownTip().has_value());
    EXPECT_EQ(layer->shownTip()->title, QStringLiteral("3 Mar"));
    page.repaint();
    EXPECT_EQ(page.builds(), before); // a hover or a paint builds nothing
    QTest::mouseClick(layer, Qt::LeftButton, {}, at);
    settle();
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-03-03"));
    EXPECT_EQ(page.nightList()->currentRow(), 2);
}

// A night keyed on a day that cannot be (a year typed 20260, the reader's
// last year, a month 13, the 30th of February, past tomorrow, no day at all)
// stays in the store but out of the page; one years back costs the week
// chart a slot, not a slot per day. The page builds and shows the others.
TEST_F(SleepPageTest, NightsKeyedFarAwayNeitherFreezeNorShow) {
    // Each planted night has its own number of minutes. The last two dated ones bracket the limit:
    // the fixture's tomorrow is 2026-12-15, so 2026-12-16 is one day too far and 2027-01-05 lies
    // in the next year.
    const std::vector<std::pair<const char*, double>> planted = {
        {"20260-3-23", 450}, {"999999-1-1", 460}, {"999999-01-01", 470}, {"20260-03-23", 480},
        {"2026-13-40", 490}, {"2026-02-30", 500}, {"2026-12-16", 510},   {"2027-01-05", 520},
        {"", 530},           {"garbage", 540}};
    QJsonObject nights;
    // These four are the nights that must appear. The one in 1900 is a real date and stays in the
    // list; it is there to stretch the span of days between nights to more than a century.
    for (const auto& [key, minutes] : std::vector<std::pair<const char*, double>>{
             {"2026-03-20", 420}, {"2026-03-19", 400}, {"1900-01-01", 380}, {"2026-12-15", 430}})
        nights.insert(QLatin1String(key), QJsonObject{{QStringLiteral("asleepMinutes"), minutes}});
    for (const auto& [key, minutes] : planted)
        nights.insert(QLatin1String(key), QJsonObject{{QStringLiteral("asleepMinutes"), minutes}});
    QJsonObject lib;
    lib.insert(
        QStringLiteral("@nights/derived_v1"),
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("nights"), nights}}).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(
        writeAll(path(QStringLiteral("library.json")), QJsonDocument(lib).toJson(QJsonDocument::Compact)));
    AppModel& m = make();
    const auto owned = shown(m);
    SleepPage& page = *owned;
    ASSERT_FALSE(page.showsEmptyState());
    // Tomorrow (the phone may live a zone ahead) still counts.
    EXPECT_EQ(page.shownDate(), QStringLiteral("2026-12-15"));
    QStringList rows;
    for (int i = 0; i < page.nightList()->count(); ++i)
        rows << page.nightList()->item(i)->text();
    // Newest first, and without a year, so the night of 1900 reads simply as 1 Jan.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("15 Dec"), QStringLiteral("20 Mar"), QStringLiteral("19 Mar"),
                                 QStringLiteral("1 Jan")}));
    const QStringList labels = texts(&page);
    EXPECT_TRUE(labels.contains(QStringLiteral("Night of 15 Dec"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Last 3 nights"))) << labels.join(u'|').toStdString();
    auto* week = named<kit::ChartView>(&page, QStringLiteral("weekChartView"));
    ASSERT_TRUE(week);
    // One tick for each of the four listed nights. A slot for every day between 1900 and 2026
    // would be more than 45,000 of them.
    EXPECT_EQ(week->spec().xAxis.ticks.size(), 4u);
    // Kept in the store all the same.
    const PhoneLibrary& library = m.listener().library();
    // The stored value is still the inner JSON text, so it is parsed here to look at the keys as
    // they arrived, the empty one included.
    const auto stored = library.find(QStringLiteral("@nights/derived_v1"));
    ASSERT_NE(stored, library.end());
    const QJsonObject kept =
        QJsonDocument::fromJson(stored->second.toUtf8()).object().value(QStringLiteral("nights")).toObject();
    for (const auto& [key, minutes] : planted)
        EXPECT_TRUE(kept.contains(QLatin1String(key))) << key;

    // As it reads, to be looked at.
    const QPalette before = QApplication::palette();
    // The palette belongs to the whole application and would carry over into later tests, so the
    // one in force is remembered above and put back after the loop.
    for (const auto& [mode, palette] : {std::pair{QStringLiteral("light"), lightPalette()},
                                        std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        for (const QSize size : {QSize(1100, 720), QSize(860, 720), QSize(640, 560)}) {
            page.resize(size);
            settle();
            // The night's header at the top.
            for (auto* area : page.findChildren<QScrollArea*>())
                area->verticalScrollBar()->setValue(0);
            settle();
            const QString top =
                QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("sleep-far-nights-%1-%2-top.png").arg(mode).arg(size.width()));
            EXPECT_TRUE(page.grab().toImage().save(top)) << top.toStdString();
            // The week chart in sight.
            QWidget* weekView = named<kit::ChartView>(&page, QStringLiteral("weekChartView"));
            // Climbs from the chart to the nearest enclosing scroll area and scrolls only that
            // one, with 40 pixels of room above and below. When the chart is missing the loop does
            // not run, and the picture is still saved.
            for (QWidget* up = weekView ? weekView->parentWidget() : nullptr; up; up = up->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(up)) {
                    area->ensureWidgetVisible(weekView, 0, 40);
                    break;
                }
            settle();
            const QString file =
                QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("sleep-far-nights-%1-%2.png").arg(mode).arg(size.width()));
            EXPECT_TRUE(page.grab().toImage().save(file)) << file.toStdString();
        }
    }
    QApplication::setPalette(before);
}

TEST_F(SleepPageTest, WeekChartTipsAndTheAskRow) {
    useFixture();
    AppModel& m = make();
    const auto owned = shown(m, 2400);
    SleepPage& page = *owned;
    kit::ChartTipLayer* week = tipsOf(&page, "weekChartView");
    ASSERT_NE(week, nullptr);
    // Three tips here against two in the history chart: the week needs only the time asleep, which
    // the night without stages has. Its 420 minutes read as 7h.
    ASSERT_EQ(week->tips().size(), 3u);
    QTest::mouseMove(week, tipPoint(week, QStringLiteral("2026-03-04")));
    settle();
    ASSERT_TRUE(week->shownTip().has_value());
    EXPECT_EQ(week->shownTip()->lines.front(), QStringLiteral("Asleep 7h"));

    auto* ask = named<QWidget>(&page, QStringLiteral("sleepAsk"));
    ASSERT_NE(ask, nullptr);
    // The row is worked by keyboard alone, which also proves that it can take the focus and
    // answers to Space.
    ask->setFocus();
    QTest::keyClick(ask, Qt::Key_Space);
    // The session and the move to its chat are checked straight after the key press, without
    // waiting, so they must happen at once. The message may come later, hence waitFor(), and the
    // check for it guards the front() that follows.
    ASSERT_EQ(m.sessions().size(), 1);
    EXPECT_EQ(m.place(), Place::chat(m.sessions().front().id));
    ASSERT_TRUE(waitFor([&] { return !m.sessions().front().messages.isEmpty(); }));
    EXPECT_EQ(m.sessions().front().messages.front().content,
              QStringLiteral("How did I sleep on the night of 5 Mar, and what shaped it?"));
}

// Three years are the point: the page with more than a thousand nights.
// What the week and stage charts draw stays whole and on its track, in
// both looks: the need's label when the need is the top of the week, and
// a usual band that lies beyond its bar's scale.
TEST_F(SleepPageTest, TheNeedsLabelAndAUsualBandBeyondTheScaleStayInside) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), needAtTheTopLibrary()));
    AppModel& m = make();
    const QPalette before = QApplication::palette();
    const QString folder = QDir::current().filePath(QStringLiteral("sleep-page-shots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [look, palette] : {std::pair{QStringLiteral("light"), lightPalette()},
                                        std::pair{QStringLiteral("dark"), darkPalette()}}) {
        SCOPED_TRACE(look.toStdString());
        QApplication::setPalette(palette);
        for (const QSize size : {QSize(1100, 720), QSize(880, 560)}) {
            SCOPED_TRACE(size.width());
            // A new page for each look and size, made after the palette is set, so nothing drawn
            // for the previous one is left over.
            const auto owned = shown(m, size.height(), size.width());
            SleepPage& page = *owned;
            ASSERT_EQ(page.shownDate(), QStringLiteral("2026-03-08"));

            // The week: the need's label reads whole above its line, inside the plot.
            auto* week = named<kit::ChartView>(&page, QStringLiteral("weekChartView"));
            ASSERT_NE(week, nullptr);
            page.scrollArea()->ensureWidgetVisible(week, 0, 40);
            settle();
            // A copy, not a reference: the need pointer below points into it and must stay valid
            // while setSpec() changes the chart, and the same copy restores the label afterwards.
            const kit::ChartSpec spec = week->spec();
            const kit::RuleMark* need = nullptr;
            for (const auto& mark : spec.marks)
                if (const auto* r = std::get_if<kit::RuleMark>(&mark)) need = r;
            ASSERT_NE(need, nullptr);
            EXPECT_EQ(need->label, QStringLiteral("Need 7h 35m"));
            // yPosition() counts from the top of the plot, so the plot's own offset is added to
            // get the line's place in the widget. Both results are optional and are read without a
            // check, so the chart must be laid out first; settle() above sees to that.
            const QRectF plot = *week->plotFrame();
            const QFontMetricsF fm(kit::textFont(kit::TextStyle::Caption2));
            const double line = plot.top() + *week->yPosition(need->value);
            EXPECT_GE(line - fm.height() - 2, plot.top()) << "no room above the need line";
            const QImage labelled = week->grab().toImage();
            kit::ChartSpec bare = spec;
            // Only the label text is cleared and the rule stays, so the line itself is the same in
            // both pictures and the pixels that differ are those of the label. Their bounding box
            // is its real extent on screen. The comparison takes image pixels for widget units,
            // which holds at a device pixel ratio of 1.
            for (auto& mark : bare.marks)
                if (auto* r = std::get_if<kit::RuleMark>(&mark)) r->label.clear();
            week->setSpec(bare);
            const QImage unlabelled = week->grab().toImage();
            week->setSpec(spec);
            QRect label;
            for (int y = 0; y < labelled.height(); ++y)
                for (int x = 0; x < labelled.width(); ++x)
                    if (labelled.pixel(x, y) != unlabelled.pixel(x, y)) label |= QRect(x, y, 1, 1);
            ASSERT_FALSE(label.isEmpty());
            EXPECT_TRUE(plot.contains(QRectF(label))) << label.y() << " in " << plot.top();
            EXPECT_GT(label.top(), int(plot.top()));
            // A label cut off at an edge would still lie inside the plot, so its height is checked
            // as well: at least the height of a capital letter, less one pixel for rounding.
            EXPECT_GE(label.height(), int(fm.capHeight()) - 1);
            EXPECT_LT(label.bottom(), int(line)) << "the label reads above its line";

            // The stages: Core's usual lies beyond its bar's scale; the band
            // ends at the track's end, at least 4 wide, and nothing is drawn
            // past the track.
            auto* core = named<StageBar>(&page, QStringLiteral("stageBar-Core"));
            ASSERT_NE(core, nullptr);
            ASSERT_TRUE(core->input().usual.has_value());
            // Guards the setup: if the lower end of the usual lay within the scale, the band would
            // start at its true place and the checks below would no longer test the clamped case.
            EXPECT_GT(core->input().usual->low, core->input().maximum);
            const QRectF bar = core->barRect();
            // The geometry is worked out again from the bar's own input and width, the same
            // function that SleepDrawingsTest checks with plain numbers. Here the band must run
            // from four points before the end of the track to the end.
            const SleepDrawings::BarGeometry g = SleepDrawings::stageBarGeometry(
                bar.width(), core->input().minutes, core->input().usual, core->input().maximum);
            ASSERT_TRUE(g.band.has_value());
            EXPECT_DOUBLE_EQ(g.band->right(), g.track.right());
            EXPECT_DOUBLE_EQ(g.band->width(), 4);
            EXPECT_TRUE(g.track.contains(*g.band));
            EXPECT_TRUE(g.track.contains(g.value));
            const QImage drawn = core->grab().toImage();
            // Between the track's end and the minutes: only the ground, as
            // in the row above the bar.
            ASSERT_GE(bar.top(), 1);
            // The scan starts one pixel past the rounded-up end of the track, to skip a softened
            // edge, and stops one pixel before the gap to the minutes is over. Each pixel is
            // compared with row 0 of the same column, which is bare ground only because the bar
            // starts at 1 or lower, as asserted above.
            for (int y = int(bar.top()); y < int(bar.bottom()); ++y)
                for (int x = int(std::ceil(bar.right())) + 1;
                     x < int(bar.right()) + SleepDrawings::kStageSpacing - 1; ++x)
                    ASSERT_EQ(drawn.pixel(x, y), drawn.pixel(x, 0))
                        << "drawn past the track at " << x << "," << y;
            // The band marks the track's end: its tint shows there.
            EXPECT_NE(drawn.pixel(int(bar.right()) - 2, int(bar.center().y())),
                      drawn.pixel(int(bar.left() + bar.width() / 2), int(bar.top()) + 1));

            // As it reads, to be looked at.
            page.scrollArea()->ensureWidgetVisible(core, 0, 40);
            settle();
            const QString file = QDir(folder).filePath(
                QStringLiteral("sleep-need-at-top-%1-%2.png").arg(look).arg(size.width()));
            EXPECT_TRUE(page.grab().toImage().save(file)) << file.toStdString();
            // The Core bar was scrolled into view for the picture before, so the page goes back to
            // the week chart for the second one.
            page.scrollArea()->ensureWidgetVisible(week, 0, 40);
            settle();
            const QString weekFile = QDir(folder).filePath(
                QStringLiteral("sleep-need-at-top-week-%1-%2.png").arg(look).arg(size.width()));
            EXPECT_TRUE(page.grab().toImage().save(weekFile)) << weekFile.toStdString();
        }
    }
    QApplication::setPalette(before);
}

TEST_F(SleepPageTest, SlowPicturesOfTheRealisticLibraryInLightAndDark) {
    useRealistic();
    AppModel& m = make();
    // Makes sure the pictures really come from a long library; a generator that yielded fewer
    // nights would otherwise go unnoticed.
    ASSERT_GT(m.feature<SleepModel>().nights().size(), 1000u);
    const QPalette before = QApplication::palette();
    const QString folder = QDir::current().filePath(QStringLiteral("sleep-page-shots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [mode, palette] : {std::pair{QStringLiteral("light"), lightPalette()},
                                        std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        for (int width : {1240, 900}) {
            // The page lives for one turn of the loop, so each width starts from a fresh page on
            // the same model.
            SleepPage page(m);
            page.resize(width, 900);
            page.show();
            settle();
            ASSERT_FALSE(page.showsEmptyState());
            // The comparison card needs enough earlier nights: with two before the shown one it is
            // absent, and with three years of them it must be there.
            EXPECT_NE(named<QWidget>(&page, QStringLiteral("sleepCompare")), nullptr);
            auto* holder = named<QWidget>(&page, QStringLiteral("sleepScrollContent"));
            // The content's full height is known only after it has been laid out at this width,
            // since wrapping changes it. The page is then made that tall plus 60 pixels for what
            // surrounds the content, so the picture shows all the cards without scrolling.
            const int content = holder->sizeHint().height();
            page.resize(width, content + 60);
            settle();
            const QImage shot = page.grab().toImage();
            EXPECT_FALSE(shot.isNull());
            const QString file =
                QDir(folder).filePath(QStringLiteral("sleep-%1-%2.png").arg(mode).arg(width));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
            // The night before, which has its next morning's recovery.
            page.nightList()->setCurrentRow(1);
            settle();
            EXPECT_NE(named<QWidget>(&page, QStringLiteral("sleepMorning")), nullptr);
            // The height is asked for again because the older night has another set of cards. The
            // holder is the pointer found before the switch, so the scroll content itself must
            // outlive a change of night.
            page.resize(width, holder->sizeHint().height() + 60);
            settle();
            const QString older =
                QDir(folder).filePath(QStringLiteral("sleep-%1-%2-older.png").arg(mode).arg(width));
            EXPECT_TRUE(page.grab().toImage().save(older)) << older.toStdString();
        }
    }
    QApplication::setPalette(before);
}
