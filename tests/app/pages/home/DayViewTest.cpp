// The Home page's day view driven as a person would, offscreen: the pointer
// over the dial's marks and sleep arcs, clicks that open the detail beside
// them, the keys, the side card's layer switches and the minute ticker; and
// pictures of the day view on the project's realistic data in light and dark
// at two widths, saved next to the tests for a look.

#include "../../../../bench/BenchLibrary.h"
#include "app/Palettes.h"
#include "app/WordPixels.h"
#include "app/model/HomeModel.h"
#include "app/model/ModelFixture.h"
#include "app/pages/home/DialDetail.h"
#include "app/pages/home/HomeDayContent.h"
#include "app/pages/home/HomePage.h"
#include "app/pages/home/MinuteTicker.h"
#include "app/pages/home/NightsChart.h"
#include "app/pages/home/RhythmDial.h"
#include "app/pages/home/RhythmSide.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;
using Mark = RhythmBoard::Mark;
using MK = RhythmBoard::MarkKind;

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

Mark dialMark(const QString& id, double hour, MK kind, std::optional<double> minutes = {}) {
    Mark m;
    m.id = id;
    m.hour = hour;
    m.kind = kind;
    m.title = id;
    m.minutes = minutes;
    return m;
}

// Today's board (the fixture's clock says 2026-12-14 09:30 UTC).
RhythmBoard todayBoard() {
    RhythmBoard b;
    b.date = QStringLiteral("2026-12-14");
    b.headline = QStringLiteral("A steady day.");
    b.sleep = {{"CORE", 23.2, 24}, {"DEEP", 0, 2.5}, {"REM", 2.5, 4}, {"CORE", 4, 7}};
    b.nightDate = QStringLiteral("2026-12-14");
    for (int h = 0; h < 24; ++h) {
        b.heart.push_back(h < 10 ? std::optional(55.0 + h * 4) : std::nullopt);
        b.heartBefore.push_back(70.0);
        b.steps.push_back(h >= 7 && h < 10 ? std::optional(800.0 * (h - 6)) : std::nullopt);
        b.stepsBefore.push_back(300.0);
        b.energy.push_back(h >= 7 && h < 10 ? std::optional(40.0) : std::nullopt);
        b.energyBefore.push_back(20.0);
        b.heartUsual.push_back(62.0);
        b.stepsUsual.push_back(h >= 8 && h < 20 ? std::optional(500.0) : std::nullopt);
    }
    Mark run = dialMark(QStringLiteral("run"), 6.5, MK::Workout, 40);
    run.title = QStringLiteral("Morning Run");
    run.detail = QStringLiteral("5.1 km");
    b.marks = {
        dialMark(QStringLiteral("asleep"), 23.2, MK::Asleep), dialMark(QStringLiteral("awake"), 7.0, MK::Awake), run,
        dialMark(QStringLiteral("coffee"), 8.0, MK::Caffeine), dialMark(QStringLiteral("later"), 15.0, MK::Session)};
    RhythmBoard::NightRow night;
    night.id = QStringLiteral("2026-12-13");
    night.label = QStringLiteral("Sun 13");
    night.sleep = {11.2, 19};
    night.asleepHours = 7.6;
    b.nights = {night};
    b.stats = {
        {QStringLiteral("Sleep midpoint"), QStringLiteral("03:06"), QStringLiteral("Usual 03:20"), false},
        {QStringLiteral("Last caffeine"), QStringLiteral("08:00"), QStringLiteral("Well before bed"), false},
        {QStringLiteral("Bedtime spread"), QStringLiteral("48 min"),
         QStringLiteral("Bedtimes moved a lot this week, which tends to cost deep sleep"), true}};
    return b;
}

class DayViewTest : public ModelFixture {
protected:
    void SetUp() override { onDeviceReady = true; }

    void moveTo(RhythmDial& dial, double hour, double radius) {
        QTest::mouseMove(&dial, dial.toWidget(Dial::point(hour, radius)).toPoint());
        settle();
    }
    void clickAt(RhythmDial& dial, double hour, double radius) {
        QTest::mouseClick(&dial, Qt::LeftButton, {}, dial.toWidget(Dial::point(hour, radius)).toPoint());
        settle();
    }
    static QString text(QWidget* root, const QString& name) {
        auto* label = root->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<missing ") + name + u'>';
    }
};

} // namespace

TEST_F(DayViewTest, ThePointerLightsMarksAndTheNightAndAClickOpensTheDetailBesideIt) {
    AppModel& m = make();
    HomeModel& home = m.feature<HomeModel>();
    RhythmDial dial(todayBoard(), home);
    dial.resize(640, 640);
    dial.show();
    settle();
    ASSERT_TRUE(dial.live().nowHour);
    EXPECT_EQ(dial.accessibleName(),
              QStringLiteral("24-hour dial ending 14 Dec, asleep 23:12 to 07:00, 3 things logged"));

    moveTo(dial, 6.5, 252);
    EXPECT_EQ(dial.spots().hovered, QStringLiteral("mark-run"));
    moveTo(dial, 8.0, 252);
    EXPECT_EQ(dial.spots().hovered, QStringLiteral("mark-coffee"));
    moveTo(dial, 15.0, 252); // a session of this afternoon has not happened yet at 09:30
    EXPECT_FALSE(dial.spots().hovered);
    moveTo(dial, 1.0, 214);
    EXPECT_TRUE(dial.spots().sleepLit());
    QTest::mouseMove(&dial, QPoint(320, 320));
    settle();
    EXPECT_FALSE(dial.spots().hovered);

    // The coffee's detail: its time, its fact, Open Nutrition as the default button.
    m.setPlace(Place::home());
    clickAt(dial, 8.0, 252);
    EXPECT_EQ(dial.spots().open, QStringLiteral("mark-coffee"));
    DialDetail* detail = dial.detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(text(detail, QStringLiteral("dialDetailTitle")), QStringLiteral("coffee"));
    EXPECT_EQ(text(detail, QStringLiteral("dialDetailWhen")), QStringLiteral("08:00"));
    auto* open = detail->findChild<QPushButton*>(QStringLiteral("dialDetailOpen"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open Nutrition"));
    // It opens away from the centre: a mark at 08:00 is on the right.
    EXPECT_GT(detail->geometry().left(), dial.mapToGlobal(dial.toWidget(Dial::point(8.0, 252))).x());

    // A click on the night moves the popover there.
    clickAt(dial, 1.0, 214);
    EXPECT_EQ(dial.spots().open, QStringLiteral("sleep-DEEP-0.0"));
    ASSERT_NE(dial.detail(), nullptr);
    EXPECT_NE(dial.detail(), detail);
    EXPECT_EQ(text(dial.detail(), QStringLiteral("dialDetailTitle")), QStringLiteral("Last night"));
    EXPECT_EQ(text(dial.detail(), QStringLiteral("dialDetailWhen")), QStringLiteral("23:12–07:00"));
    // No nights on the health board: no Open Sleep; Escape closes it and frees the spot.
    EXPECT_EQ(dial.detail()->findChild<QPushButton*>(QStringLiteral("dialDetailOpen")), nullptr);
    QTest::keyClick(dial.detail(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(dial.detail(), nullptr);
    EXPECT_FALSE(dial.spots().open);
}

TEST_F(DayViewTest, ReturnInTheDetailOpensItsPageAndAskAdvisorAsksItsQuestion) {
    AppModel& m = make();
    HomeModel& home = m.feature<HomeModel>();
    RhythmDial dial(todayBoard(), home);
    dial.resize(640, 640);
    dial.show();
    settle();
    clickAt(dial, 8.0, 252);
    ASSERT_NE(dial.detail(), nullptr);
    QTest::keyClick(dial.detail(), Qt::Key_Return);
    settle();
    EXPECT_EQ(m.place(), Place::nutrition());
    EXPECT_EQ(dial.detail(), nullptr);

    // The keyboard walks the spots too: Right picks the first mark, Return opens it.
    dial.setFocus();
    QTest::keyClick(&dial, Qt::Key_Right);
    EXPECT_EQ(dial.spots().hovered, QStringLiteral("mark-run"));
    QTest::keyClick(&dial, Qt::Key_Return);
    settle();
    ASSERT_NE(dial.detail(), nullptr);
    EXPECT_EQ(text(dial.detail(), QStringLiteral("dialFact-Workout")), QStringLiteral("5.1 km"));
    dial.detail()->findChild<QPushButton*>(QStringLiteral("dialDetailAsk"))->click();
    settle();
    EXPECT_EQ(dial.detail(), nullptr);
    ASSERT_EQ(m.sessions().size(), 1);
    EXPECT_EQ(m.place(), Place::chat(m.sessions().front().id));
    for (int i = 0; i < 500 && m.sessions().front().messages.isEmpty(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(m.sessions().front().messages.isEmpty());
    EXPECT_EQ(m.sessions().front().messages.front().content,
              QStringLiteral("How did my morning run at 06:30 go, and how does it fit my week?"));
}

TEST_F(DayViewTest, OpeningANightOrASessionSetsItsSelectionFirst) {
    AppModel& m = make();
    HomeModel& home = m.feature<HomeModel>();
    home.openNight(QStringLiteral("2026-12-13"));
    EXPECT_EQ(m.selectedNightDate(), QStringLiteral("2026-12-13"));
    EXPECT_EQ(m.place(), Place::sleep());
    home.openNight(std::nullopt);
    EXPECT_EQ(m.selectedNightDate(), std::nullopt);
    home.openSession(QStringLiteral("S1"));
    EXPECT_EQ(m.selectedSessionID(), QStringLiteral("S1"));
    EXPECT_EQ(m.place(), Place::training());
    // Layers are on until switched off, and a switch is told once.
    QSignalSpy layers(&home, &HomeModel::layersChanged);
    EXPECT_TRUE(home.showsLayer(HomeModel::Layer::heart));
    home.setLayer(HomeModel::Layer::heart, false);
    home.setLayer(HomeModel::Layer::heart, false);
    EXPECT_FALSE(home.showsLayer(HomeModel::Layer::heart));
    EXPECT_EQ(layers.count(), 1);
}

TEST_F(DayViewTest, TheSideCardSwitchesTheDialsLayersAndListsTheWindow) {
    AppModel& m = make();
    HomeModel& home = m.feature<HomeModel>();
    HomeDayContent content(home, todayBoard());
    content.resize(1000, 1200);
    content.show();
    settle();
    RhythmDial& dial = *content.dial();
    // All three switches start on when the keys are missing.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(content.side()->layerButton(i)->isChecked()) << i;
    EXPECT_EQ(text(&content, QStringLiteral("rhythmListTitle")), QStringLiteral("Last 24 hours"));
    const auto rows =
        content.side()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^rhythmRow-")));
    EXPECT_EQ(rows.size(), 4); // asleep, run, awake, coffee; the afternoon session waits

    content.side()->findChild<QAbstractButton*>(QStringLiteral("dialLayer-sleep"))->click();
    settle();
    EXPECT_FALSE(settings->boolValue(HomeModel::layerKey(HomeModel::Layer::sleep), true));
    EXPECT_FALSE(content.side()->layerButton(1)->isChecked());
    moveTo(dial, 1.0, 214);
    EXPECT_FALSE(dial.spots().hovered); // no sleep layer, no sleep spots
    content.side()->findChild<QAbstractButton*>(QStringLiteral("dialLayer-logged"))->click();
    settle();
    moveTo(dial, 8.0, 252);
    EXPECT_FALSE(dial.spots().hovered);
    // The list ignores the switches.
    EXPECT_EQ(
        content.side()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^rhythmRow-"))).size(), 4);

    // The ticker runs only while the view is on screen; a tick past 15:00 lists the session.
    EXPECT_TRUE(content.ticker()->isActive());
    content.hide();
    EXPECT_FALSE(content.ticker()->isActive());
    now = now.addSecs(6 * 3600);
    content.show();
    settle();
    EXPECT_TRUE(content.ticker()->isActive());
    EXPECT_EQ(
        content.side()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^rhythmRow-"))).size(), 5);
}

// The face is kept between paints and the minute moves only the hand over it:
// whatever changed since (the hour's window, a mark coming into it, a layer,
// the palette, the size), the kept dial paints what a new one does.
TEST_F(DayViewTest, AKeptFacePaintsWhatANewDialDoes) {
    AppModel& m = make();
    HomeModel& home = m.feature<HomeModel>();
    const auto picture = [](RhythmDial& dial) {
        QImage image(dial.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        dial.render(&image);
        return image;
    };
    RhythmDial kept(todayBoard(), home);
    kept.resize(640, 640);
    const QImage first = picture(kept);
    const QDateTime start = now;
    const struct {
        int minutes;
        const char* why;
    } steps[] = {{1, "a minute on"}, {35, "into the next hour"}, {331, "past the afternoon session"}};
    for (const auto& step : steps) {
        kept.setNow(start.addSecs(60 * step.minutes));
        RhythmDial fresh(todayBoard(), home);
        fresh.resize(640, 640);
        fresh.setNow(start.addSecs(60 * step.minutes));
        EXPECT_EQ(picture(kept), picture(fresh)) << step.why;
    }
    EXPECT_NE(picture(kept), first);

    home.setLayer(HomeModel::Layer::heart, false);
    kept.setPalette(darkPalette());
    kept.resize(400, 400);
    RhythmDial fresh(todayBoard(), home);
    fresh.setPalette(darkPalette());
    fresh.resize(400, 400);
    fresh.setNow(start.addSecs(60 * 331));
    EXPECT_EQ(picture(kept), picture(fresh));
}

// "now" stands by the hand's foot on the hub's rim; on a small dial the hub's
// words grow out to that rim, and "now" never lies on one of them, whatever
// the hour: the hand alone shows it there. A dial at its full size has room
// for it at every hour.
TEST_F(DayViewTest, NowNeverLiesOnTheHubsWords) {
    AppModel& m = make();
    RhythmDial dial(todayBoard(), m.feature<HomeModel>());
    for (const int side : {640, 420, 300}) {
        dial.resize(side, side);
        const double hubRadius = Dial::kHubSide / 2 * side / Dial::kSide;
        const QPointF centre = dial.toWidget(Dial::kCentre);
        for (int minutes = 0; minutes < 24 * 60; minutes += 10) {
            dial.setNow(QDateTime(now.date(), QTime(0, 0).addSecs(60 * minutes), now.timeZone()));
            const std::vector<wordpixels::Word> words = wordpixels::wordsIn(&dial);
            const auto nowWord = std::find_if(words.begin(), words.end(),
                                              [](const wordpixels::Word& w) { return w.text == u"now"; });
            if (nowWord == words.end()) {
                EXPECT_LT(side, 640) << "minute " << minutes << ": no \"now\"";
                continue;
            }
            for (const wordpixels::Word& w : words) {
                const QPointF apart = QRectF(w.at).center() - centre;
                if (&w == &*nowWord || std::hypot(apart.x(), apart.y()) > hubRadius) continue;
                // Boxes that share an edge's pixel do not touch.
                EXPECT_FALSE(w.at.adjusted(1, 1, -1, -1).intersects(nowWord->at.adjusted(1, 1, -1, -1)))
                    << side << " px, minute " << minutes << ": \"now\" on \"" << w.text.toStdString() << '"';
            }
        }
    }
}

// A change of the computer's zone while the app runs is followed at the next
// minute: 09:30 UTC is 15:00 in Kolkata, where the afternoon session has happened.
TEST_F(DayViewTest, TheDayViewFollowsANewZone) {
    AppModel& m = make();
    HomeDayContent content(m.feature<HomeModel>(), todayBoard());
    content.resize(1000, 1200);
    content.show();
    settle();
    const auto rows = [&content] {
        return content.side()
            ->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^rhythmRow-")))
            .size();
    };
    EXPECT_EQ(content.dial()->live().nowHour, 9.5);
    EXPECT_EQ(rows(), 4);
    ZoneGuard kolkata("Asia/Kolkata");
    content.hide();
    content.show();
    settle();
    EXPECT_EQ(content.dial()->live().nowHour, 15.0);
    EXPECT_EQ(rows(), 5);
}

TEST_F(DayViewTest, AStaleBoardHasNoHandAndTitlesItsDay) {
    AppModel& m = make();
    RhythmBoard b = todayBoard();
    b.date = QStringLiteral("2026-10-07");
    HomeDayContent content(m.feature<HomeModel>(), b);
    content.resize(1000, 1200);
    content.show();
    settle();
    EXPECT_FALSE(content.dial()->live().nowHour);
    EXPECT_EQ(text(&content, QStringLiteral("rhythmListTitle")), QStringLiteral("On 7 Oct"));
    EXPECT_EQ(
        content.side()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^rhythmRow-"))).size(), 5);
    EXPECT_EQ(text(&content, QStringLiteral("nightsTitle")), QStringLiteral("Last 1 nights, noon to noon"));
}

TEST_F(DayViewTest, TheRowStepsDownWithTheWidthAndHoverNeverRebuilds) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    settings->setString(HomeModel::kViewKey, QStringLiteral("day"));
    AppModel& m = make();
    HomePage page(m);
    page.resize(1240, 900);
    page.show();
    settle();
    ASSERT_FALSE(page.showsEmptyState());
    auto* content = page.findChild<HomeDayContent*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->row()->arranged(), 640);
    EXPECT_EQ(DialRowLayout::dialSize(994), 640);
    EXPECT_EQ(DialRowLayout::dialSize(993), 540);
    EXPECT_EQ(DialRowLayout::dialSize(754), 400);
    EXPECT_EQ(DialRowLayout::dialSize(753), std::nullopt);

    const quint64 builds = page.builds();
    RhythmDial& dial = *content->dial();
    for (double hour = 0; hour < 24; hour += 0.5)
        moveTo(dial, hour, 214);
    dial.repaint();
    settle();
    EXPECT_EQ(page.builds(), builds);

    page.resize(860, 900);
    settle();
    EXPECT_EQ(content->row()->arranged(), 400);
    page.resize(700, 900);
    settle();
    EXPECT_EQ(content->row()->arranged(), std::nullopt);
}

TEST_F(DayViewTest, PicturesOfTheDayViewInLightAndDark) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    settings->setString(HomeModel::kViewKey, QStringLiteral("day"));
    AppModel& m = make();
    const QPalette before = QApplication::palette();
    const QString folder = QDir::current().filePath(QStringLiteral("home-page-shots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [mode, palette] : {std::pair{QStringLiteral("light"), lightPalette()},
                                        std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        for (int width : {1240, 860}) {
            HomePage page(m);
            page.resize(width, 900);
            page.show();
            settle();
            auto* holder = page.findChild<QWidget*>(QStringLiteral("homeScrollContent"));
            ASSERT_NE(holder, nullptr);
            page.resize(width,
                        std::max(holder->heightForWidth(holder->width()), holder->sizeHint().height()) + 80);
            settle();
            const QImage shot = page.grab().toImage();
            EXPECT_FALSE(shot.isNull());
            const QString file =
                QDir(folder).filePath(QStringLiteral("home-day-%1-%2.png").arg(mode).arg(width));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
        // The dial alone with the night lit and a detail open.
        RhythmDial dial(todayBoard(), m.feature<HomeModel>());
        dial.resize(640, 640);
        dial.show();
        settle();
        moveTo(dial, 1.0, 214);
        EXPECT_TRUE(dial.grab().save(QDir(folder).filePath(QStringLiteral("home-dial-%1.png").arg(mode))));
        clickAt(dial, 6.5, 252);
        ASSERT_NE(dial.detail(), nullptr);
        EXPECT_TRUE(dial.detail()->grab().save(
            QDir(folder).filePath(QStringLiteral("home-dial-detail-%1.png").arg(mode))));
        dial.detail()->close();
        settle();
    }
    QApplication::setPalette(before);
}
