// The Training page driven as a person would: the list with its filter and
// selection, the session page of a run, a ride and a strength session, the
// ask row; and pictures of the page on a year of realistic phone data in
// light and dark at two widths, saved beside the test program for a look.

#include "app/pages/training/TrainingPage.h"
#include "../../../../bench/BenchLibrary.h"
#include "app/Palettes.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/model/ModelFixture.h"
#include "app/model/TrainingModel.h"
#include "app/pages/training/TrainingCards.h"
#include "app/pages/training/TrainingList.h"
#include "app/pages/training/TrainingWidgets.h"
#include "phone/PhoneSettings.h"
#include "support/Printers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// Runs the event loop four times, because handling one round of events can post further ones, such
// as a layout request after a resize. It does not wait for time to pass; use waitFor for work that
// finishes later.
void settle() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Polls every 10 ms for at most 500 rounds, about five seconds. The condition is asked once more
// at the end, so one that turns true during the last wait still counts; it must therefore be
// harmless to call repeatedly.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// Searches the whole tree below root for a child that has both this object name and type T, and
// gives null when either does not match.
template <typename T> T* named(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

// A missing label gives a text with its name in it, so a failed comparison says which label is
// absent instead of crashing on null.
QString text(QWidget* root, const QString& name) {
    auto* l = root->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<missing %1>").arg(name);
}

// The realistic library with a birth date, so the zones are personal.
QByteArray realisticFile(int days) {
    PhoneLibrary lib = bench::realisticLibrary(days);
    // The value carries its own quotes because each library entry is JSON held as text: the string
    // stored under this key is itself a JSON string.
    lib[PhoneSettings::birthDateKey] = QStringLiteral("\"1988-06-15\"");
    QJsonObject o;
    for (const auto& [k, v] : lib)
        o.insert(k, v);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

class TrainingPageTest : public ModelFixture {
protected:
    // Runs before the test body, so the flag is already set when the test calls make().
    void SetUp() override { onDeviceReady = true; }
    // A little over a year: still two kinds in every month.
    void useRealisticLibrary(int days = 400) {
        // A failed ASSERT returns only from this void helper. That is why the write sits here and
        // not in makeWithData, which returns a reference and so cannot hold an ASSERT.
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), realisticFile(days)));
    }

    // The file has to be on disk before make() builds the model that is to show it. Tests that
    // want an empty board call make() directly.
    AppModel& makeWithData() {
        useRealisticLibrary();
        return make();
    }
    // Returns whether the window was exposed instead of asserting, so that each test can stop
    // itself with ASSERT_TRUE. Settling comes after the exposure, so that what the showing set
    // off, such as the first selection, is done before the test looks.
    static bool showPage(TrainingPage& page) {
        page.resize(1200, 800);
        page.show();
        const bool exposed = QTest::qWaitForWindowExposed(&page);
        settle();
        return exposed;
    }

    // The session ids the list shows, in order.
    static QStringList listed(const TrainingList& list) {
        // Month headers are rows too and are left out here, so the size of the result can be
        // compared directly with a number of sessions.
        QStringList out;
        for (const auto& row : list.rows().rows())
            if (!row.header) out << row.id;
        return out;
    }
};

// Fills only what every session needs; load, heart rate, distance, notes and effort keep their
// defaults, so a card that depends on them appears only when the test sets them. The clock is
// filled in, and a test without a start time has to clear it.
TrainingSession make(QString id, QString name, QString date, qint64 minutes) {
    TrainingSession s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.date = std::move(date);
    s.minutes = minutes;
    s.clock = QStringLiteral("07:30");
    return s;
}

// Only the date and HRV vary. Resting heart rate, hours and deep sleep are the same on every
// night, so any difference between nights that a card reports comes from HRV.
SleepNight night(const QString& date, double hrv) {
    SleepNight n;
    n.date = date;
    n.hrv = hrv;
    n.resting = 52;
    n.hours = 7.4;
    n.deep = 70;
    return n;
}

// The page's blocks for one session and board, as the detail lays them out.
struct Column {
    QWidget root;
    QStringList asked;
    // The callback holds this, so the Column must stay where it was built; its QWidget member
    // already forbids copying. Each call adds one entry to asked, which lets a test count how
    // often the ask row fired. The layout and the cards belong to root and go with it.
    Column(const TrainingSession& session, const HealthBoard& board) {
        auto* layout = new QVBoxLayout(&root);
        TrainingCards::addAll(layout, &root, session, board, [this] { asked << QStringLiteral("asked"); });
        root.resize(820, 1600);
    }
    // Asks whether the widget was built, not whether it can be seen, so it also works on a Column
    // that is never shown.
    bool has(const char* name) { return root.findChild<QWidget*>(QLatin1String(name)) != nullptr; }
};

} // namespace

// ---- The list ----

TEST_F(TrainingPageTest, NoSessionsShowNoWorkoutsYetAndSelectAWorkout) {
    // No library file is written first, so the board has no sessions and both the list and the
    // detail must fall back to their empty states.
    AppModel& m = make();
    // Set before the page exists, so the page meets a selection that no row can match.
    m.setSelectedSessionID(QStringLiteral("stale"));
    TrainingPage page(m);
    page.resize(1100, 700);
    page.show();
    settle();
    EXPECT_TRUE(page.list()->showsEmptyState());
    EXPECT_FALSE(page.list()->filterBar()->isVisible());
    EXPECT_EQ(text(page.list(), "emptyTitle"), QStringLiteral("No workouts yet"));
    EXPECT_TRUE(page.showsEmptyState());
    EXPECT_EQ(page.title(), QStringLiteral("Training"));
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Training"));
    // The repair on coming on screen empties a selection nothing lists.
    EXPECT_EQ(m.selectedSessionID(), std::nullopt);
}

TEST_F(TrainingPageTest, TheFilterNarrowsTheListAndMovesTheSelection) {
    // Expected rows below come from the same TrainingModel functions that hold the filter rules,
    // so this test covers the wiring between box, list, model and title.
    AppModel& m = makeWithData();
    TrainingPage page(m);
    ASSERT_TRUE(showPage(page));
    TrainingList& list = *page.list();
    const auto& sessions = m.boards().health().sessions;
    // Enough sessions that narrowing to one kind makes a visible difference; front() below also
    // relies on the list not being empty.
    ASSERT_GT(sessions.size(), 100u);
    ASSERT_EQ(m.selectedSessionID(), sessions.front().id); // the newest, on first showing
    EXPECT_EQ(page.title(), sessions.front().name);
    EXPECT_TRUE(list.filterBar()->isVisible());

    QComboBox* box = list.filterBox();
    ASSERT_EQ(box->count(), 4); // All workouts, a separator, two kinds
    EXPECT_EQ(box->itemText(0), QStringLiteral("All workouts"));
    // Kinds come in order of first appearance, so kinds[0] is the kind of the newest session. The
    // separator takes index 1, which puts the kinds at 2 and 3.
    const QStringList kinds = TrainingModel::types(sessions);
    EXPECT_EQ(box->itemText(2), kinds[0]);
    EXPECT_EQ(box->itemText(3), kinds[1]);
    EXPECT_EQ(list.countLabel()->text(), QString::number(sessions.size()));

    // Down twice from "All workouts" passes the separator to the second kind.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    settle();
    // The newest session is of kinds[0], so choosing kinds[1] is certain to hide the selected
    // session and force the selection to move. Everything below depends on this filter, hence the
    // ASSERT.
    ASSERT_EQ(page.training().filter(), kinds[1]);
    const auto other = TrainingModel::shown(sessions, kinds[1]);
    EXPECT_EQ(listed(list).size(), other.size());
    EXPECT_EQ(list.countLabel()->text(), QString::number(other.size()));
    EXPECT_EQ(m.selectedSessionID(), other.front()->id);
    // The title is the selected session's name, and a session's name is also its kind, so the two
    // can be compared.
    EXPECT_EQ(page.title(), kinds[1]);

    // Back to every kind keeps the selection that is still listed.
    QTest::keyClick(box, Qt::Key_Home);
    settle();
    EXPECT_EQ(page.training().filter(), TrainingModel::kAll);
    // Widening the filter must not jump back to the newest session: the selection changes only
    // when its row is no longer listed.
    EXPECT_EQ(m.selectedSessionID(), other.front()->id);
    EXPECT_EQ(listed(list).size(), sessions.size());

    // Leaving the page and coming back starts the filter again at every kind.
    page.training().setFilter(kinds[1]);
    page.hide();
    page.show();
    settle();
    EXPECT_EQ(page.training().filter(), TrainingModel::kAll);
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST_F(TrainingPageTest, ClicksAndArrowKeysChooseSessionsAndSkipMonthHeaders) {
    AppModel& m = makeWithData();
    TrainingPage page(m);
    ASSERT_TRUE(showPage(page));
    // Row 0 is the newest month's header and row 1 the newest session, which is what the first
    // showing selects. The checks below count on that layout.
    QListView* view = page.list()->view();
    const auto& rows = page.list()->rows().rows();
    ASSERT_TRUE(rows.front().header);
    ASSERT_FALSE(rows[1].header);

    // Clicking a month header chooses nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    settle();
    EXPECT_EQ(m.selectedSessionID(), rows[1].id);

    // Click the third session row.
    int third = -1;
    // n counts sessions while i counts rows. With two sessions in the first month the rows run
    // header, session, session, header, session, and the third session is row 4, not row 3.
    for (int i = 0, n = 0; i < int(rows.size()); ++i)
        if (!rows[size_t(i)].header && ++n == 3) {
            third = i;
            break;
        }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(third, 0)).center());
    settle();
    EXPECT_EQ(m.selectedSessionID(), rows[size_t(third)].id);
    EXPECT_EQ(page.title(), rows[size_t(third)].title);

    // Down from the last session of the first month lands on the next month's first.
    size_t last = 1;
    // Stops at the row before the second header, so the list must reach into a second month. With
    // sessions in rows 1 to 5 and a header in row 6, last is 5 and the next month's first session
    // is row 7, last + 2.
    while (!rows[last + 1].header)
        ++last;
    view->setFocus();
    // Puts the starting point on the month's last session and lets it settle, so that the single
    // Down press after it has exactly one header to skip.
    view->setCurrentIndex(view->model()->index(int(last), 0));
    settle();
    QTest::keyClick(view, Qt::Key_Down);
    settle();
    EXPECT_EQ(m.selectedSessionID(), rows[last + 2].id);

    // A selection another page made is shown in the list.
    m.setSelectedSessionID(rows[1].id);
    settle();
    // Here the change runs the other way, from the model to the view: the list has to move its
    // current row without a click or key.
    EXPECT_EQ(view->currentIndex().row(), 1);
}

TEST_F(TrainingPageTest, TheAskRowStartsAChatAboutTheSession) {
    AppModel& m = makeWithData();
    TrainingPage page(m);
    ASSERT_TRUE(showPage(page));
    // A copy, taken before the click, because the click moves the app on to a chat and the
    // expected question still needs this session's name and date. A selection exists since the
    // first showing picked the newest session.
    const TrainingSession shown = *page.training().selected();
    auto* ask = named<QWidget>(&page, QStringLiteral("trainingAsk"));
    ASSERT_NE(ask, nullptr);
    QTest::mouseClick(ask, Qt::LeftButton, {}, ask->rect().center());
    // The sessions() of the app model are chats, not workouts; one click must start exactly one.
    ASSERT_EQ(m.sessions().size(), 1);
    EXPECT_EQ(m.place(), Place::chat(m.sessions().front().id));
    // The message may arrive after the click has returned, so the test waits for it; front() on an
    // empty list would not be valid.
    ASSERT_TRUE(waitFor([&] { return !m.sessions().front().messages.isEmpty(); }));
    EXPECT_EQ(m.sessions().front().messages.front().content,
              QStringLiteral("Tell me about my ") + shown.name.toLower() + QStringLiteral(" on ") +
                  kit::HealthFormat::day(shown.date) +
                  QStringLiteral(": how hard was it and how did I recover?"));
}

// ---- The session page ----

TEST(TrainingSessionPage, ARunShowsEveryCard) {
    TrainingSession run =
        make(QStringLiteral("run"), QStringLiteral("Running"), QStringLiteral("2026-03-05"), 50);
    // 10 km in 50 minutes makes distance the headline. The hero's five facts are then time, pace,
    // heart rate, minutes in the high zones and active energy, each from a field set here.
    run.distanceKm = 10;
    run.fromHealth = true;
    run.load = 92;
    run.avgHr = 148;
    run.maxHr = 176;
    run.activeKcal = 610;
    run.highIntensityMinutes = 12;
    // One sample a minute in a sawtooth from 110 to 164, which gives the heart chart a real span
    // to draw.
    for (int i = 0; i < 50; ++i)
        run.spark.push_back(110 + (i % 10) * 6);
    run.zoneMinutes = {3, 12, 20, 10, 5};
    run.recoveryDrop = 24;
    run.rpe = 7;
    run.notes = QStringLiteral("Windy along the river.");
    HealthBoard board;
    // Age 30 gives the estimated maximum of 187 in the note below. It is separate from maxHr, the
    // 176 reached in this run.
    board.profile.age = 30;
    // Two other runs feed the comparison. Only r2 shares the run's week, which starts on Monday 2
    // March; r3 on 27 February falls before it.
    board.sessions = {run, make("r2", "Running", "2026-03-02", 40), make("r3", "Running", "2026-02-27", 45)};
    // HRV is 38 on the run's date against 47 on the eight nights from 25 February to 4 March,
    // about 19 percent lower. All other readings are equal, so this drop alone makes the cost
    // EXPENSIVE.
    board.nights.push_back(night("2026-03-05", 38));
    for (int d = 1; d <= 8; ++d)
        board.nights.push_back(night(QDate(2026, 3, 5).addDays(-d).toString(Qt::ISODate), 47));

    Column c(run, board);
    EXPECT_EQ(named<TrainingWidgets::Headline>(&c.root, "heroHeadline")->primary(),
              (TrainingText::Primary{"10.0", "km"}));
    EXPECT_EQ(named<TrainingWidgets::Headline>(&c.root, "heroHeadline")->badge(), QStringLiteral("LOAD 92"));
    EXPECT_EQ(text(&c.root, "heroSource"), QStringLiteral("Apple Health"));
    EXPECT_EQ(c.root.findChildren<QWidget*>(QStringLiteral("heroFact")).size(), 5);
    EXPECT_TRUE(c.has("heartChart"));
    EXPECT_EQ(c.root.findChildren<QWidget*>(QStringLiteral("zoneRow")).size(), 5);
    EXPECT_EQ(text(&c.root, "maxHrNote"), QStringLiteral("max HR 187 · estimated from your age"));
    EXPECT_EQ(text(&c.root, "effortAverage"), QStringLiteral("avg 148"));
    EXPECT_EQ(text(&c.root, "effortPeak"), QStringLiteral("· max 176 bpm"));
    ASSERT_TRUE(c.has("costCard"));
    EXPECT_EQ(named<TrainingWidgets::Badge>(&c.root, "costVerdict")->text(), QStringLiteral("EXPENSIVE"));
    EXPECT_TRUE(c.has("costRow-hrv"));
    EXPECT_EQ(text(&c.root, "recoveryDrop"), QStringLiteral("−24"));
    EXPECT_EQ(text(&c.root, "recoverySentence"),
              QStringLiteral("A drop of 20 or more is a sign of good fitness."));
    EXPECT_TRUE(c.has("compareCard"));
    EXPECT_TRUE(c.has("weekCard"));
    // The minutes are 50 + 40 = 90, or 1h 30m, from the run and r2. The load is the run's 92
    // alone, since r2 has none.
    EXPECT_EQ(named<QWidget>(&c.root, "weekCard")->findChild<kit::CardTitle*>()->detail(),
              QStringLiteral("92 total · 1h 30m"));
    EXPECT_EQ(text(&c.root, "effortText"), QStringLiteral("Effort 7/10"));
    EXPECT_EQ(text(&c.root, "feltNotes"), QStringLiteral("Windy along the river."));

    // The ask row answers a click and the keyboard.
    auto* ask = named<QWidget>(&c.root, "trainingAsk");
    // Nothing above needs a visible window, but the focus and the Return key below do.
    c.root.show();
    // A picture of every card at once, the felt card and the cost rows included.
    c.root.resize(820,
                  c.root.heightForWidth(820) > 0 ? c.root.heightForWidth(820) : c.root.sizeHint().height());
    settle();
    EXPECT_TRUE(
        c.root.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("training-run-cards.png")));
    QTest::mouseClick(ask, Qt::LeftButton, {}, ask->rect().center());
    ask->setFocus();
    QTest::keyClick(ask, Qt::Key_Return);
    // One entry from the click and one from Return: either way in must fire the callback once, not
    // twice.
    EXPECT_EQ(c.asked.size(), 2);
}

TEST(TrainingSessionPage, ARideAloneHasSpeedAndNoComparisonOrCost) {
    TrainingSession ride =
        make(QStringLiteral("ride"), QStringLiteral("Cycling"), QStringLiteral("2026-03-05"), 60);
    ride.distanceKm = 20;
    // There is no measured drop, only a reason for its absence. That is enough for the recovery
    // card, which then explains instead of showing a number.
    ride.hrrReason = QStringLiteral("no_tail");
    HealthBoard board;
    // The other session is a run, so a ride has nothing of its own kind to be compared with, and
    // without nights there is nothing to work out a cost from.
    board.sessions = {ride, make("r2", "Running", "2026-03-02", 40)};
    Column c(ride, board);
    const auto facts = TrainingText::heroFacts(ride);
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[1], (TrainingText::Fact{"AVG SPEED", "20.0", "km/h"}));
    // Neither heart-rate samples nor zone minutes were set, and the effort card needs one of them.
    EXPECT_FALSE(c.has("effortCard"));
    EXPECT_FALSE(c.has("costCard"));
    EXPECT_FALSE(c.has("compareCard"));
    EXPECT_TRUE(c.has("recoveryCard"));
    EXPECT_EQ(text(&c.root, "recoverySentence"),
              QStringLiteral("Not measured: the watch stopped recording heart rate when the workout ended."));
    EXPECT_FALSE(c.has("feltCard"));
}

TEST(TrainingSessionPage, AStrengthSessionWithoutReadingsHasThreeHeroRowsAndItsNotes) {
    TrainingSession lift =
        make(QStringLiteral("lift"), QStringLiteral("Strength"), QStringLiteral("2026-03-05"), 45);
    lift.clock.clear();
    // Two spaces are blank but not empty, so the felt card still appears and shows them untrimmed.
    lift.notes = QStringLiteral("  ");
    HealthBoard board;
    board.sessions = {lift};
    Column c(lift, board);
    EXPECT_EQ(named<TrainingWidgets::Headline>(&c.root, "heroHeadline")->primary(),
              (TrainingText::Primary{"45", "min"}));
    EXPECT_EQ(named<TrainingWidgets::Headline>(&c.root, "heroHeadline")->badge(), std::nullopt);
    EXPECT_EQ(text(&c.root, "heroSource"), QStringLiteral("Logged by you"));
    // With no distance, heart rate or energy the list of facts is empty, and the whole block is
    // left out instead of standing empty.
    EXPECT_FALSE(c.has("heroFacts"));
    EXPECT_FALSE(c.has("effortCard"));
    EXPECT_TRUE(c.has("feltCard"));
    // No effort rating was given, so the felt card holds the notes without bars.
    EXPECT_FALSE(c.has("effortBars"));
    EXPECT_EQ(text(&c.root, "feltNotes"), QStringLiteral("  "));
    EXPECT_EQ(text(&c.root, "recoverySentence"), QStringLiteral("No recovery reading for this session."));
}

// ---- Pictures ----

namespace {

// Every label whose text needs more room than it got.
QStringList clipped(QWidget* root) {
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // isVisibleTo asks about visibility within root, so labels on hidden parts are skipped.
        // Empty labels and those that show a picture have no text to cut off.
        if (!label->isVisibleTo(root) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        const QFontMetrics metrics(label->font());
        // A wrapping label adapts to its width, so only its height can fall short; a single line
        // is checked both ways. One pixel of slack absorbs rounding: text 100 wide passes in 99
        // pixels and is reported in 98.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                             : metrics.boundingRect(label->text()).height();
        const int wide = label->wordWrap() ? 0 : metrics.horizontalAdvance(label->text());
        if (needed > label->height() + 1 || wide > label->contentsRect().width() + 1)
            out << label->text().left(40);
    }
    return out;
}

} // namespace

TEST_F(TrainingPageTest, PicturesInLightAndDarkAtTwoWidths) {
    useRealisticLibrary();
    AppModel& m = make();
    const QDir out(QCoreApplication::applicationDirPath());
    for (const bool dark : {false, true}) {
        // Set before the page is built, so that the page starts out with the right colours.
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        for (const int width : {1280, 860}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(dark).arg(width).toStdString());
            TrainingPage page(m);
            page.resize(width, 900);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            settle();
            ASSERT_FALSE(page.showsEmptyState());
            // Tall enough to show the whole session at once.
            QWidget* content = page.scrollArea()->widget();
            // The height is asked for at the width the content already has, so the page must have
            // been shown and settled once before. The second settle lets the new size reach every
            // label before clipping is measured.
            page.resize(width, content->heightForWidth(content->width()) + 80);
            settle();
            // Comparing with an empty list, not checking for emptiness, makes a failure print the
            // texts that were cut off.
            EXPECT_EQ(clipped(&page), QStringList());
            const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QString name = QStringLiteral("training-%1-%2.png")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(width);
            // Four files come out of the two loops, from training-light-1280.png to
            // training-dark-860.png; a later run replaces them.
            ASSERT_TRUE(image.save(out.filePath(name)));
        }
    }
    // The palette belongs to the whole application and the last round leaves it dark, so tests
    // that run afterwards would otherwise start dark.
    QApplication::setPalette(lightPalette());
}
