// The Home page driven as a person would: the frame and its two views, the
// week map's clicks, the area panel, the brief card and the report cards, on
// four months of the project's realistic library; plus pictures of the map view
// in light and dark at two widths, saved next to the tests for a look.

#include "app/pages/home/HomePage.h"
#include "../../../../bench/BenchLibrary.h"
#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/model/HomeModel.h"
#include "app/model/ModelFixture.h"
#include "app/pages/home/AreaPanel.h"
#include "app/pages/home/BaguaMap.h"
#include "app/pages/home/BriefCard.h"
#include "app/pages/home/MapView.h"
#include "app/pages/home/OppositeSides.h"
#include "app/pages/home/ReportCards.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace vitrel;
using namespace vitrel::test;
using K = HomeBoard::Kind;

namespace {

// Each key of the library becomes one member of a single compact JSON object, the form the tests
// write out as library.json. QJsonObject::insert replaces an existing key, so if a key came twice
// the later value would win.
QByteArray libraryFile(const PhoneLibrary& library) {
    QJsonObject o;
    for (const auto& [k, v] : library)
        o.insert(k, v);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Four months: every area of the map and the day has its days, at a fraction
// of three years' making.
const QByteArray& realisticFile() {
    // Built on the first call and kept for the life of the process, so the tests that share it pay
    // for the making once and the returned reference stays valid.
    static const QByteArray bytes = libraryFile(bench::realisticLibrary(120));
    return bytes;
}

// A label that can't be found gives a text such as "<missing areaTitle>" rather than a null
// pointer, so a failed comparison names the absent label and the test carries on.
QString labelText(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// Searches the whole tree below `root` and needs both the type and the object name to match, so
// asking for QWidget finds a widget of whatever class by its name. The result is null when there
// is none; tests use that to show that something is absent.
template <typename T> T* named(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

// Runs the event loop until `done` holds, for at most five seconds.
bool waitFor(const std::function<bool()>& done) {
    // 500 rounds of 10 ms make the five seconds. The condition is tried before each wait, so one
    // that holds already returns at once.
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    // Asked once more because the loop ends on its count without trying the condition after the
    // last wait.
    return done();
}

// Sets just the kind, score, usual and note; facts, unit and days keep their defaults, and tests
// that need them fill them in. An empty score stands for an area without data.
HomeBoard::Area fixtureArea(K kind, std::optional<qint64> score, std::optional<qint64> usual) {
    HomeBoard::Area a;
    a.kind = kind;
    a.score = score;
    a.usual = usual;
    a.note = QStringLiteral("A steady week.");
    return a;
}

// Eight scored areas, sleep below its usual.
HomeBoard fixtureBoard() {
    HomeBoard b;
    b.asOf = QStringLiteral("2026-12-14");
    b.headline = QStringLiteral("A balanced week.");
    // The areas go in the order of allKinds, and the tests rely on it when they index them:
    // areas[0] is Sleep and areas[3] is Mind.
    for (K k : HomeBoard::allKinds)
        b.areas.push_back(fixtureArea(k, 60, 60));
    // 40 against a usual of 60 makes Sleep the one area under its usual, while the others sit at
    // 60 and 60. The map test counts on this for the area shown before anything is picked.
    b.areas[0].score = 40;
    b.balance = 58;
    b.pairs = {{K::Sleep, K::Activity, QStringLiteral("More moving, less sleeping.")}};
    return b;
}

class HomePageTest : public ModelFixture {
protected:
    // The page's asks are posted only when a model can answer them.
    void SetUp() override { onDeviceReady = true; }
    // Belongs before make(), as the tests that use it have it, so that the file is in place when
    // the model is made.
    void useRealisticLibrary() {
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), realisticFile()));
    }
    // `at` is in the widget's own pixels and is rounded to the nearest one. A point given in the
    // map's design coordinates has to go through fromDesign first.
    void clickAt(QWidget* w, const QPointF& at) { QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint()); }
};

} // namespace

// ---- The frame ----

TEST_F(HomePageTest, EmptyBoardsShowNothingHereYetInBothViewsAndTheToolbarStillAsks) {
    // No library is written here, which is what leaves the boards empty.
    AppModel& m = make();
    HomePage page(m);
    page.resize(1100, 800);
    page.show();
    EXPECT_TRUE(page.showsEmptyState());
    EXPECT_EQ(labelText(&page, "homeEmptyTitle"), QStringLiteral("Nothing here yet"));
    EXPECT_EQ(page.subtitle(), QString());

    named<QToolButton>(&page, QStringLiteral("homeView-day"))->click();
    settle(3);
    // The click is stored as a setting, not just shown, and the empty state has to hold for the
    // day view as well as for the map.
    EXPECT_EQ(settings->string(HomeModel::kViewKey), QStringLiteral("day"));
    EXPECT_TRUE(page.showsEmptyState());

    named<QPushButton>(&page, QStringLiteral("homeAskAdvisor"))->click();
    ASSERT_EQ(m.sessions().size(), 1);
    EXPECT_EQ(m.place(), Place::chat(m.sessions().front().id));
    // The chat exists as soon as the button is clicked, but its first message may arrive later
    // through the event loop. The wait also guards the next line, since front() on an empty list
    // is not allowed.
    ASSERT_TRUE(waitFor([&] { return !m.sessions().front().messages.isEmpty(); }));
    // The question follows the view in use: the switch to the day above is why the day's question
    // is expected and not the map's.
    EXPECT_EQ(m.sessions().front().messages.front().content, HomeModel::question(HomeModel::View::day));
}

TEST_F(HomePageTest, RealDataShowsTheMapViewAndTheSwitchMovesBetweenViews) {
    useRealisticLibrary();
    settings->setString(HomeModel::kViewKey, QStringLiteral("dial")); // not a view: the map
    AppModel& m = make();
    HomePage page(m);
    page.resize(1200, 900);
    page.show();
    settle(3);
    ASSERT_FALSE(page.showsEmptyState());
    // mapView() is null while the day is shown, so it is checked before use here and asked for
    // again after each switch rather than kept.
    ASSERT_NE(page.mapView(), nullptr);
    EXPECT_EQ(page.subtitle(), QStringLiteral("Last 7 days to 14 Dec"));
    EXPECT_EQ(labelText(&page, "homeHeadline"), m.boards().home().headline);
    EXPECT_EQ(labelText(&page, "homeExplanation"), HomePage::kMapIntro);
    EXPECT_TRUE(named<QToolButton>(&page, QStringLiteral("homeView-map"))->isChecked());
    EXPECT_EQ(named<QWidget>(&page, QStringLiteral("homeViewSwitch"))->toolTip(),
              QStringLiteral("Switch between the map of your week and your last day"));

    named<QToolButton>(&page, QStringLiteral("homeView-day"))->click();
    settle(3);
    EXPECT_EQ(page.mapView(), nullptr);
    // The brief card belongs to the map view, so it goes when the day is shown, without having
    // been hidden by the user.
    EXPECT_EQ(named<QWidget>(&page, QStringLiteral("briefCard")), nullptr);
    EXPECT_EQ(labelText(&page, "homeExplanation"), HomePage::kDayIntro);
    EXPECT_EQ(page.subtitle(), kit::HealthFormat::day(m.boards().rhythm().date));
    EXPECT_NE(named<QWidget>(&page, QStringLiteral("homeDayContent")), nullptr);

    // Hovering and painting never build the content again.
    const quint64 builds = page.builds();
    named<QToolButton>(&page, QStringLiteral("homeView-map"))->click();
    settle(3);
    // The count was read before the switch back to the map, so that switch accounts for the one
    // extra build. The same number is expected again after the hover and the repaints, which must
    // add nothing.
    EXPECT_EQ(page.builds(), builds + 1);
    BaguaMap* map = page.mapView()->map();
    // The point is in design coordinates, 180 straight above the centre at (300, 300) and on the
    // side of the Sleep label, so the pointer moves over a wedge and not over empty margin.
    QTest::mouseMove(map, map->fromDesign(QPointF(300, 120)).toPoint());
    map->repaint();
    page.repaint();
    settle(3);
    EXPECT_EQ(page.builds(), builds + 1);
}

TEST_F(HomePageTest, TheBriefStaysHiddenWhileItsSignatureIsTheHiddenOne) {
    useRealisticLibrary();
    AppModel& m = make();
    HomePage page(m);
    page.resize(1200, 900);
    page.show();
    settle(3);
    auto* card = named<BriefCard>(&page, QStringLiteral("briefCard"));
    ASSERT_NE(card, nullptr) << "the realistic library gives a brief";
    // Taken before the click, because hiding removes the card from the page and `card` must not be
    // used after that.
    const QString signature = BriefCard::signature(card->brief());
    EXPECT_LE(card->width(), BriefCard::kMaxWidth);

    named<QToolButton>(card, QStringLiteral("briefHide"))->click();
    settle(3);
    EXPECT_EQ(settings->string(HomeModel::kHiddenBriefKey), signature);
    EXPECT_EQ(named<QWidget>(&page, QStringLiteral("briefCard")), nullptr);

    // Another page over the same settings (a restart) keeps it hidden; a new brief comes back.
    HomePage again(m);
    EXPECT_EQ(named<QWidget>(&again, QStringLiteral("briefCard")), nullptr);
    // A stored signature that differs from the current brief's stands in for a new brief: hiding
    // is tied to one signature, not to the card. The page that is already open has to follow the
    // changed setting by itself.
    settings->setString(HomeModel::kHiddenBriefKey, QStringLiteral("old:brief"));
    settle(3);
    EXPECT_NE(named<QWidget>(&page, QStringLiteral("briefCard")), nullptr);

    // Explain asks the fixed question in a new chat.
    named<QPushButton>(&page, QStringLiteral("briefExplain"))->click();
    ASSERT_EQ(m.sessions().size(), 1);
    ASSERT_TRUE(waitFor([&] { return !m.sessions().front().messages.isEmpty(); }));
    EXPECT_EQ(m.sessions().front().messages.front().content, BriefCard::kExplainQuestion);
}

// ---- The week map ----

TEST_F(HomePageTest, ClicksSelectTheAreaOnTopAndTheDiscSelectsNothing) {
    AppModel& m = make();
    HomeModel& home = m.feature<HomeModel>();
    MapView view(fixtureBoard(), home);
    // 964 is the narrowest width that still gives the 600 map; at 963 the row test below expects
    // 520.
    view.resize(964, 900);
    view.show();
    settle(3);
    BaguaMap* map = view.map();
    ASSERT_EQ(view.row()->arranged(), std::optional<int>(600));
    // Nothing picked: the default area (sleep, below its usual).
    EXPECT_EQ(map->selected(), K::Sleep);
    EXPECT_EQ(labelText(view.panel(), "areaTitle"), QStringLiteral("Sleep"));

    // `design` is a point in the map's design coordinates, and `what` is printed when the step
    // fails.
    struct Step {
        const char* what;
        QPointF design;
        K expected;
    };
    const QPointF c(300, 300);
    // The steps run in order on one map, so a click that selects nothing is expected to leave the
    // area of the step before it. The body point is at x = 300 - 0.6 * 230 = 162, on a grid line
    // left of the centre, and shows that the lines do not block the wedge under them. Clicking the
    // selected wedge again keeps it selected rather than clearing it.
    const Step steps[] = {
        {"nutrition wedge", {450, 300}, K::Nutrition},
        {"training label", BaguaMap::labelCentre(5, c), K::Training},
        {"a grid line inside the body wedge", {300 - 0.6 * 230, 300}, K::Body},
        {"the centre disc changes nothing", c, K::Body},
        {"a week dot changes nothing", BaguaMap::dotCentre(2, 0, c, 230), K::Body},
        {"the selected wedge again", {200, 300}, K::Body},
        {"the sleep label", {300, 22}, K::Sleep},
    };
    for (const auto& step : steps) {
        clickAt(map, map->fromDesign(step.design));
        settle(3);
        // No step expects Light, so an empty selection shows up as a plain mismatch instead of
        // passing by chance. The model, the map and the panel are each checked, since all three
        // have to agree after a click.
        EXPECT_EQ(home.selected().value_or(K::Light), step.expected) << step.what;
        EXPECT_EQ(map->selected(), step.expected) << step.what;
        EXPECT_EQ(labelText(view.panel(), "areaTitle"), HomeBoard::title(step.expected)) << step.what;
    }
    // Keys step round the areas.
    map->setFocus();
    // The last step left Sleep selected, and Recovery is the next area to its right.
    QTest::keyClick(map, Qt::Key_Right);
    settle(3);
    EXPECT_EQ(home.selected(), K::Recovery);

    // Leaving Home forgets the pick.
    m.setPlace(Place::training());
    // Checked without settling: the pick has to be gone by the time setPlace returns.
    EXPECT_EQ(home.selected(), std::nullopt);
}

TEST_F(HomePageTest, TheRowStepsDownWithTheWidthThenStacks) {
    // Each size needs 364 beyond the map itself: 600 + 364 = 964, 520 + 364 = 884, 440 + 364 = 804
    // and 380 + 364 = 744. One pixel less falls to the next size, and below 744 there is no size
    // left, so the result is empty and the row stacks.
    EXPECT_EQ(MapRowLayout::mapSize(964, 400, true), std::optional<int>(600));
    EXPECT_EQ(MapRowLayout::mapSize(963, 400, true), std::optional<int>(520));
    EXPECT_EQ(MapRowLayout::mapSize(884, 400, true), std::optional<int>(520));
    EXPECT_EQ(MapRowLayout::mapSize(804, 400, true), std::optional<int>(440));
    EXPECT_EQ(MapRowLayout::mapSize(744, 300, true), std::optional<int>(380));
    EXPECT_EQ(MapRowLayout::mapSize(743, 300, true), std::nullopt);
    // With false as the last argument nothing is kept free beside the map, so it gets 600 out of a
    // width of 600.
    EXPECT_EQ(MapRowLayout::mapSize(600, 300, false), std::optional<int>(600));

    AppModel& m = make();
    MapView view(fixtureBoard(), m.feature<HomeModel>());
    // 700 is under the 744 needed side by side, yet wide enough for the full 600 map once the
    // panel goes below it.
    view.resize(700, 1400);
    view.show();
    settle(3);
    EXPECT_EQ(view.row()->arranged(), std::nullopt);
    EXPECT_EQ(view.map()->width(), 600);
    // QRect::bottom() is the last pixel row inside the map, so a panel directly beneath it starts
    // at bottom() + 1.
    EXPECT_GE(view.panel()->geometry().top(), view.map()->geometry().bottom());
    EXPECT_EQ(view.panel()->width(), view.findChild<QWidget*>(QStringLiteral("mapRow"))->width());
}

// ---- The area panel ----

TEST_F(HomePageTest, ThePanelShowsTheAreaAndItsActionsRespectTheLock) {
    AppModel& m = make();
    HomeModel& home = m.feature<HomeModel>();
    HomeBoard::Area sleep = fixtureArea(K::Sleep, 64, 70);
    sleep.note = QStringLiteral("Shorter nights than usual.");
    // The second fact has an empty hint on purpose: it must get no hint label at all, which the
    // check for factHint1 confirms.
    sleep.facts = {{QStringLiteral("Average"), QStringLiteral("6 h 40"), QStringLiteral("usual 7 h 20")},
                   {QStringLiteral("Bedtime"), QStringLiteral("23:40"), QString()}};
    sleep.unit = QStringLiteral("h");
    sleep.days.assign(14, std::nullopt);
    // A single day with a value is enough for the chart to appear; the bare panel further down has
    // fourteen empty days and gets none.
    sleep.days[13] = 6.5;
    AreaPanel panel(sleep, QStringLiteral("2026-12-14"), home);
    panel.show();
    EXPECT_EQ(labelText(&panel, "areaVerdict"), QStringLiteral("Below usual"));
    EXPECT_EQ(labelText(&panel, "areaScore"), QStringLiteral("64"));
    EXPECT_EQ(labelText(&panel, "areaUsual"), QStringLiteral("usual 70"));
    EXPECT_EQ(labelText(&panel, "areaNote"), sleep.note);
    EXPECT_EQ(labelText(&panel, "factLabel0"), QStringLiteral("Average"));
    EXPECT_EQ(labelText(&panel, "factValue0"), QStringLiteral("6 h 40"));
    EXPECT_EQ(labelText(&panel, "factHint0"), QStringLiteral("usual 7 h 20"));
    EXPECT_EQ(named<QLabel>(&panel, QStringLiteral("factHint1")), nullptr);
    EXPECT_EQ(labelText(&panel, "areaUnit"), QStringLiteral("h"));
    EXPECT_NE(named<QWidget>(&panel, QStringLiteral("areaChart")), nullptr);
    auto* open = named<QPushButton>(&panel, QStringLiteral("areaOpen"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open Sleep"));
    EXPECT_EQ(named<QPushButton>(&panel, QStringLiteral("areaAsk"))->text(),
              QStringLiteral("Ask about sleep"));

    // While the lock count is above zero the button must leave the place alone. The same click is
    // repeated after the count returns to 0, which shows that the lock, and not the button, held
    // it back.
    m.setSelectionLocks(1);
    open->click();
    EXPECT_EQ(m.place(), Place::home());
    m.setSelectionLocks(0);
    open->click();
    EXPECT_EQ(m.place(), Place::sleep());

    named<QPushButton>(&panel, QStringLiteral("areaAsk"))->click();
    named<QPushButton>(&panel, QStringLiteral("areaAsk"))->click();
    EXPECT_EQ(m.sessions().size(), 2); // a new chat every time
    // Both chats were asked the same question, so it does not matter which of the two is at the
    // front.
    ASSERT_TRUE(waitFor([&] { return !m.sessions().front().messages.isEmpty(); }));
    EXPECT_EQ(m.sessions().front().messages.front().content, HomeModel::areaQuestion(K::Sleep));

    // No score, no days, no page: "–", "No data", no chart and only Ask.
    HomeBoard::Area mind = fixtureArea(K::Mind, std::nullopt, 50);
    mind.days.assign(14, std::nullopt);
    AreaPanel bare(mind, QStringLiteral("2026-12-14"), home);
    EXPECT_EQ(labelText(&bare, "areaScore"), QStringLiteral("\u2013"));
    EXPECT_EQ(labelText(&bare, "areaVerdict"), QStringLiteral("No data"));
    EXPECT_EQ(named<QWidget>(&bare, QStringLiteral("areaChart")), nullptr);
    EXPECT_EQ(named<QWidget>(&bare, QStringLiteral("areaOpen")), nullptr);
    EXPECT_NE(named<QWidget>(&bare, QStringLiteral("areaAsk")), nullptr);
    EXPECT_EQ(named<QLabel>(&bare, QStringLiteral("factLabel0")), nullptr);
}

// ---- Opposite sides and report cards ----

TEST_F(HomePageTest, OppositeSidesReadEachRowAsOneText) {
    HomeBoard board = fixtureBoard();
    board.pairs.push_back({K::Mind, K::Body, QStringLiteral("Calm mind, steady body.")});
    // areas[3] is Mind, so the second row has a side without a score and must read a dash in its
    // place.
    board.areas[3].score.reset();
    OppositeSides card(board);
    // The left side reads name then score and the right side score then name, so the two numbers
    // meet in the middle: "Sleep 40, 60 Activity". The pair's note follows as its own sentence.
    EXPECT_EQ(named<QWidget>(&card, QStringLiteral("oppositeRow0"))->accessibleName(),
              QStringLiteral("Sleep 40, 60 Activity. More moving, less sleeping."));
    EXPECT_EQ(named<QWidget>(&card, QStringLiteral("oppositeRow1"))->accessibleName(),
              QStringLiteral("Mind \u2013, 60 Body. Calm mind, steady body."));
    // A board with no pairs gives no rows, and the card must still be constructible from it.
    OppositeSides none(HomeBoard{});
    EXPECT_EQ(named<QWidget>(&none, QStringLiteral("oppositeRow0")), nullptr);
}

TEST_F(HomePageTest, ReportCardsOpenTheirReportUnlessNavigationIsLocked) {
    AppModel& m = make();
    ReportRun ready;
    ready.id = QStringLiteral("run-7");
    ready.routineName = QStringLiteral("Sleep week");
    ready.status = ReportRun::Status::ready;
    ready.from = QStringLiteral("2026-12-08");
    ready.to = QStringLiteral("2026-12-14");
    // Copied from the first run, so the two differ only in id, status and coverage, and the
    // differences between the cards come from those.
    ReportRun quiet = ready;
    quiet.id = QStringLiteral("run-8");
    quiet.status = ReportRun::Status::insufficientData;
    // The first two numbers and the unit supply the headline "3 of 5 nights".
    quiet.gate.coverage = {3, 5, QStringLiteral("nights"), {}};
    ReportCards cards({ready, quiet}, m.feature<HomeModel>());
    cards.resize(964, 300);
    cards.show();
    settle(3);
    auto* first = named<QWidget>(&cards, QStringLiteral("reportCard-run-7"));
    auto* second = named<QWidget>(&cards, QStringLiteral("reportCard-run-8"));
    ASSERT_TRUE(first && second);
    auto* top = named<kit::ClampedLabel>(first, QStringLiteral("reportTop"));
    ASSERT_NE(top, nullptr);
    // Both dates fall in December, so the month is written once, and the whole line is in
    // capitals. fullText() is compared because a clamped label may show less than it holds.
    EXPECT_EQ(top->fullText(), QStringLiteral("SLEEP WEEK \u00b7 8\u201314 DEC"));
    EXPECT_NE(named<QWidget>(first, QStringLiteral("reportNew")), nullptr);
    EXPECT_NE(named<QWidget>(first, QStringLiteral("reportOpen")), nullptr);
    EXPECT_EQ(labelText(second, "reportHeadline"), QStringLiteral("Not enough data yet: 3 of 5 nights."));
    EXPECT_EQ(named<QWidget>(second, QStringLiteral("reportNew")), nullptr);
    // A run without enough data has neither the new mark nor the open control, yet its card still
    // opens the report from the keyboard, as the last step shows.
    EXPECT_EQ(named<QWidget>(second, QStringLiteral("reportOpen")), nullptr);

    m.setSelectionLocks(1);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(m.place(), Place::home());
    m.setSelectionLocks(0);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(m.place(), Place::report(QStringLiteral("run-7")));
    first->setFocus();
    m.setPlace(Place::home());
    // The key is sent straight to the second card, so the second report opens even though the
    // focus was asked for on the first.
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(m.place(), Place::report(QStringLiteral("run-8")));
}

// ---- Pictures ----

TEST_F(HomePageTest, PicturesOfTheMapViewInLightAndDarkAtTwoWidths) {
    useRealisticLibrary();
    AppModel& m = make();
    // Two recent runs, one of them quiet, so the report cards show too.
    ReportBook book = m.reportBook();
    ASSERT_GE(book.routines.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ReportRun r;
        r.id = QStringLiteral("shot-%1").arg(i);
        r.routineID = book.routines[i].id;
        r.routineName = book.routines[i].name;
        r.ranAt = QStringLiteral("2026-12-13T07:00:00Z");
        r.status = i == 0 ? ReportRun::Status::fromTemplate : ReportRun::Status::insufficientData;
        r.gate.coverage = {4, 7, QStringLiteral("nights"), {}};
        r.from = QStringLiteral("2026-12-07");
        r.to = QStringLiteral("2026-12-13");
        // Each run is put at the front, so shot-1 ends up ahead of shot-0.
        book.runs.insert(book.runs.begin(), r);
    }
    m.setReportBook(book);
    ASSERT_EQ(m.feature<HomeModel>().reportCards().size(), 2u);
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
            settle(3);
            auto* holder = named<QWidget>(&page, QStringLiteral("homeScrollContent"));
            ASSERT_NE(holder, nullptr);
            // The height depends on the width the text wraps at, so the page is shown and settled
            // at its real width before the content is measured. heightForWidth gives -1 when the
            // layout has no such dependence, and the size hint then decides. The page is made tall
            // enough for the picture to hold the content without scrolling.
            const int content = holder->heightForWidth(holder->width());
            page.resize(width, std::max(content, holder->sizeHint().height()) + 80);
            settle(3);
            const QImage shot = page.grab().toImage();
            EXPECT_FALSE(shot.isNull());
            const QString file =
                QDir(folder).filePath(QStringLiteral("home-map-%1-%2.png").arg(mode).arg(width));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
    }
    QApplication::setPalette(before);
}

// Tab reaches each control of the Home page in turn, and each shows it has
// the focus plainly and lies in view (the shared walk), in light and dark;
// the map's arrow keys then pick areas with its ring showing.
TEST_F(HomePageTest, EveryControlThatTakesTheFocusShowsIt) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
    AppModel& m = make();
    const QPalette original = QApplication::palette();
    for (const auto& [mode, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(mode);
        QApplication::setPalette(palette);
        HomePage page(m);
        page.resize(1100, 900);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // hasFocus() is true only in the active window, so without this the focus checks below
        // could not hold.
        QApplication::setActiveWindow(&page);
        settle(3);
        ASSERT_FALSE(page.showsEmptyState());
        // One whole cycle of Tab, as in every window of the app.
        const FocusWalk walk = walkFocus(&page);
        EXPECT_GE(walk.stops.size(), 4);
        EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(QLatin1Char('\n')).toStdString();
        // The map: its arrows pick an area while its ring shows.
        QPointer<BaguaMap> map = page.mapView()->map();
        map->setFocus(Qt::TabFocusReason);
        settle(1);
        QTest::keyClick(map, Qt::Key_Right);
        settle(1);
        ASSERT_TRUE(map);
        EXPECT_TRUE(map->hasFocus());
        // Taken after the arrow key, so both pictures show the same selected area and the focus is
        // what sets them apart.
        const QImage focusedMap = map->grab().toImage();
        page.setFocus(Qt::OtherFocusReason);
        settle(1);
        EXPECT_NE(map->grab().toImage(), focusedMap) << "the map shows when it has the focus";
    }
    QApplication::setPalette(original);
}

namespace {

// The colour most of `with`'s pixels that differ from `without` are drawn
// in: a mark shown in one picture and not in the other.
QColor markColour(const QImage& with, const QImage& without) {
    // Counts by the colour in `with`. If 300 changed pixels are one green and 40 are scattered
    // blends at the edges, the green wins and the smoothing is ignored. Both pictures must have
    // the same size, as two grabs of one unresized widget do.
    QHash<QRgb, int> counts;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) ++counts[with.pixel(x, y)];
    QRgb most = 0;
    int seen = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > seen) {
            most = it.key();
            seen = it.value();
        }
    // With no differing pixel the result is an invalid colour, which tells "no mark" apart from a
    // mark drawn in black.
    return seen ? QColor(most) : QColor();
}

// The theme's focus colour, as a test sets it, put back however the test ends.
class FocusColourFor {
public:
    explicit FocusColourFor(const kit::DynamicColor& colour) { kit::Design::setFocusColor(colour); }
    ~FocusColourFor() { kit::Design::setFocusColor(m_was); }
    // A copy would put the old colour back a second time, possibly over a newer one.
    FocusColourFor(const FocusColourFor&) = delete;
    FocusColourFor& operator=(const FocusColourFor&) = delete;

private:
    // Read by its initialiser, which runs before the constructor's body sets the new colour.
    // Assigned after that call instead, it would hold the new colour and the destructor would
    // restore nothing.
    kit::DynamicColor m_was = kit::Design::focusColor();
};

} // namespace

// The focus colour is one entry of the theme: the shared ring and the map's
// own edge are drawn in it, the accent's green as it comes, and both follow
// when it changes.
TEST_F(HomePageTest, TheRingAndTheMapsEdgeDrawTheThemesFocusColour) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
    AppModel& m = make();
    const QPalette original = QApplication::palette();
    // Two shades, so that resolve() gives a different expected colour in light and in dark.
    const kit::DynamicColor violet = kit::Theme::dynamic({110, 40, 170}, {190, 150, 255});
    for (const auto& [mode, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(mode);
        QApplication::setPalette(palette);
        EXPECT_EQ(kit::Design::focus(palette), kit::Design::accent(palette));
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(changed ? "violet" : "as it comes");
            // Declared before the page, so it is destroyed after it and the page keeps one focus
            // colour for its whole life. In the unchanged round it sets the colour already in
            // force.
            const FocusColourFor focus(changed ? violet : kit::Design::focusColor());
            const QColor expected = changed ? violet.resolve(palette) : kit::Design::accent(palette);
            HomePage page(m);
            page.resize(1100, 900);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            QApplication::setActiveWindow(&page);
            settle(3);
            ASSERT_FALSE(page.showsEmptyState());
            // The map's edge, with the keyboard on it and without.
            BaguaMap* map = page.mapView()->map();
            map->setFocus(Qt::TabFocusReason);
            settle(1);
            const QImage edged = map->grab().toImage();
            page.setFocus(Qt::OtherFocusReason);
            settle(1);
            // name() compares the colours as #rrggbb text, leaving out alpha and the way each
            // colour was specified.
            EXPECT_EQ(markColour(edged, map->grab().toImage()).name(), expected.name());
            // The shared ring around the next control Tab reaches.
            map->setFocus(Qt::TabFocusReason);
            settle(1);
            QTest::keyClick(map, Qt::Key_Tab);
            settle(2);
            const QWidget* ring = page.findChild<QWidget*>(QStringLiteral("keyboardFocusFrame"));
            ASSERT_TRUE(ring && ring->isVisible());
            const QImage shown = page.grab().toImage();
            // The middle of its top edge, where its 2 px lie whole.
            const QPoint top = ring->mapTo(&page, QPoint(ring->width() / 2, 0));
            EXPECT_EQ(QColor(shown.pixel(top)).name(), expected.name());
            EXPECT_EQ(QColor(shown.pixel(top + QPoint(0, 1))).name(), expected.name());
        }
    }
    QApplication::setPalette(original);
}
