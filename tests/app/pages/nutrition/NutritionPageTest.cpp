// The nutrition page driven as a person would, on the project's realistic
// library (a quarter of it) and on fixtures: its cards, the ask row, the month
// range, the new-meal sheet, the rebuild rule; plus pictures in light and
// dark at two widths, saved in the build folder for a look.

#include "app/pages/nutrition/NutritionPage.h"
#include "../../../../bench/BenchLibrary.h"
#include "app/Palettes.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/chart/Scales.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/widgets/BandScale.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/model/ModelFixture.h"
#include "app/model/NutritionModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/nutrition/MealForm.h"
#include "app/pages/nutrition/MealShelves.h"
#include "app/pages/nutrition/NutritionText.h"
#include "health/HealthRows.h"
#include "health/MealTemplates.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSize>
#include <QTest>
#include <QToolButton>

#include <utility>
#include <vector>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// Runs the nutrition page against a real model on a library file, and calls its card builders
// directly with a hand-filled board. A library has to be written before make() creates the model;
// the page is then shown, events are run until it settles, and labels and cards are looked up by
// object name. The page changes its content from the event loop, so tests wait for a condition
// after an action instead of reading at once. Two tests also save pictures and put the
// application's palette back afterwards. This helper writes a library as one JSON object, a member
// for each key.
QByteArray libraryFile(const PhoneLibrary& library) {
    QJsonObject o;
    for (const auto& [k, v] : library)
        o.insert(k, v);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A quarter of the realistic library: every card, a month range longer than
// the recent one and the meals, at a fraction of three years' making.
const QByteArray& realisticFile() {
    // Built on first use and kept for the whole run, so tests that share it pay for it once.
    static const QByteArray bytes = libraryFile(bench::realisticLibrary(90));
    return bytes;
}

// Gives null for a missing child. Several tests rely on that to show that a card was not built at
// all, which is more than being hidden.
template <typename T> T* namedChild(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

// A missing label comes back as a text that names it, so a comparison fails with a readable
// message instead of a null access.
QString labelText(QWidget* root, const char* name) {
    auto* label = namedChild<QLabel>(root, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// Every label text under `root`, in widget order.
QStringList texts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

// Handling one event can queue another, such as a rebuild and then its layout, so one pass may not
// be enough. It does not wait for timers; use waitFor for anything that takes time.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Tries for about five seconds (500 waits of 10 ms) with the event loop running. The condition is
// asked once more at the end, so a change during the last wait still counts.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// A board filled by hand, so the card tests need no stored days. Its fractions show the rounding:
// 2140.4 reads as 2140, and 118.6 as 119.
NutritionBoard fixtureBoard() {
    NutritionBoard b;
    b.headerDate = QStringLiteral("2026-03-03");
    // The day's calories come from the month's point for the header date; the board is given no
    // other figure for them.
    b.monthKcal = {{QStringLiteral("2026-03-03"), 2140.4}};
    b.goalKcal = 2200;
    // Agrees with the goal above: 2200 − 2140 is 60 kcal under, and 2140 of 2200 is 97%.
    b.status = KcalStatus::under(60, 97);
    b.proteinGrams = 118.6;
    b.mapProteinTarget = 120;
    b.setProteinGrams = 119.0;
    // After the grams come the share of the day and the share the person set. Protein alone has a
    // set share, so both forms of the row can be read.
    b.macros = {{QStringLiteral("protein"), QStringLiteral("Protein"), 118.6, 22, 25},
                {QStringLiteral("carbs"), QStringLiteral("Carbs"), 250, 47, {}},
                {QStringLiteral("fat"), QStringLiteral("Fat"), 73, 31, {}}};
    b.extras = {{QStringLiteral("fiber"), QStringLiteral("Fiber"), QStringLiteral("28 g")}};
    b.water = WaterRead{1200, 2000, QStringLiteral("ml"), false};
    b.lastCaffeine = QStringLiteral("14:30");
    b.caffeineMg = 190;
    b.alcohol = QStringLiteral("2 drinks");
    return b;
}

// Sets the flag in SetUp, before a test calls make(). useRealisticLibrary has to come before
// make() too, because the model reads library.json from that path.
class NutritionPageTest : public ModelFixture {
protected:
    void SetUp() override { onDeviceReady = true; }
    void useRealisticLibrary() { ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), realisticFile())); }
};

} // namespace

// The model starts without a library here. The meals card must still be built, since a meal can be
// made before any day is logged.
TEST_F(NutritionPageTest, WithoutALoggedDayOnlyTheEmptyStateAndTheMealsShow) {
    AppModel& m = make();
    NutritionPage page(m);
    page.resize(1000, 800);
    page.show();
    settle();
    EXPECT_TRUE(page.showsEmptyState());
    EXPECT_EQ(labelText(&page, "nutritionEmptyTitle"), QStringLiteral("No logged days on this computer yet"));
    EXPECT_NE(namedChild<QWidget>(&page, QStringLiteral("nutritionMeals")), nullptr);
    // Looks for null and not for invisibility: the cards of a day must not exist while there is no
    // day.
    for (const char* card : {"nutritionHeader", "nutritionAsk", "nutritionDay", "nutritionWeek", "nutritionNotes",
                             "nutritionNet", "nutritionMonth", "nutritionEvenings"})
        EXPECT_EQ(namedChild<QWidget>(&page, QString::fromLatin1(card)), nullptr) << card;
    EXPECT_EQ(labelText(&page, "nutritionNoMeals"),
              QStringLiteral("No saved meals yet. New meal asks for a name and the macros."));

    // The toolbar's tool opens the importer.
    namedChild<QToolButton>(&page, QStringLiteral("nutritionOpenCorpus"))->click();
    EXPECT_TRUE(m.showImporter());
}

TEST_F(NutritionPageTest, ThePageFactoryMakesItForTheNutritionPlace) {
    AppModel& m = make();
    // The page is made without a parent, so the test owns it. It is declared after the model and
    // therefore goes first.
    std::unique_ptr<QWidget> page(PageFactory::make(Place::nutrition(), m));
    EXPECT_NE(qobject_cast<NutritionPage*>(page.get()), nullptr);
}

// Follows a meal from the page's button through the sheet into the model and back onto the page,
// without calling the model's save directly.
TEST_F(NutritionPageTest, ANewMealIsSavedAndShowsOnTheFavouritesShelf) {
    AppModel& m = make();
    NutritionPage page(m);
    page.resize(1000, 800);
    page.show();
    settle();
    QTest::mouseClick(namedChild<QPushButton>(&page, QStringLiteral("nutritionNewMeal")), Qt::LeftButton);
    MealForm* form = page.mealForm();
    ASSERT_NE(form, nullptr);
    // The sheet may come up a little after the click, and keys should go to it only once it is
    // visible.
    ASSERT_TRUE(waitFor([&] { return form->isVisible(); }));
    auto* name = namedChild<QLineEdit>(form, QStringLiteral("mealName"));
    QTest::keyClicks(name, QStringLiteral("Oats with milk"));
    QTest::keyClicks(namedChild<QLineEdit>(form, QStringLiteral("mealProtein")), QStringLiteral("20"));
    // Return in a field triggers the sheet's default button, so no click on it is needed.
    QTest::keyClick(namedChild<QLineEdit>(form, QStringLiteral("mealProtein")), Qt::Key_Return);
    ASSERT_EQ(m.macFavorites().size(), 1u);
    EXPECT_EQ(m.macFavorites().front().summary, QStringLiteral("Oats with milk"));
    // The calories were left blank, so they come from the protein: 4 × 20 = 80.
    EXPECT_EQ(m.macFavorites().front().calories, 80);
    EXPECT_FALSE(m.saveMessage());
    // The favourite is in the model at once, but its shelf appears only after the page has built
    // its content again.
    ASSERT_TRUE(waitFor([&] { return namedChild<QWidget>(&page, QStringLiteral("nutritionShelf-favourites")) != nullptr; }));
    EXPECT_EQ(labelText(&page, "nutritionShelf-favouritesCount"), QStringLiteral("1"));
    // Fetched after that rebuild, so the pointers belong to the tiles now on the page.
    const auto tiles = page.findChildren<MealTile*>();
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_TRUE(tiles[0]->isFavourite());
    // Carbs and fat were never typed; the spoken name reads them as 0 grams and does not skip
    // them.
    EXPECT_EQ(tiles[0]->accessibleName(),
              QStringLiteral("Oats with milk, 80 kilocalories, 20 grams of protein, 0 grams of carbs, 0 grams of fat"));
    ASSERT_TRUE(waitFor([&] { return page.mealForm() == nullptr; })); // the sheet went away
}

// Calls dayCard directly with changing boards and reads the labels. The cards are never shown, and
// each unique_ptr deletes its own.
TEST_F(NutritionPageTest, TheDayCardReadsTheFixture) {
    AppModel& m = make();
    NutritionPage page(m);
    NutritionBoard b = fixtureBoard();
    std::unique_ptr<QWidget> day(page.dayCard(b));
    EXPECT_EQ(namedChild<QWidget>(day.get(), QStringLiteral("nutritionMacroBar")) != nullptr, true);
    // 118.6 g is rounded, and the set share is added because it exists. Carbs have none, so their
    // row ends after 47%.
    EXPECT_EQ(labelText(day.get(), "nutritionMacro-protein"), QStringLiteral("119 g \u00B7 22% \u00B7 you set 25%"));
    EXPECT_EQ(labelText(day.get(), "nutritionMacro-carbs"), QStringLiteral("250 g \u00B7 47%"));
    EXPECT_EQ(labelText(day.get(), "nutritionExtra-fiberValue"), QStringLiteral("28 g"));
    // The board holds 1200 and 2000 ml; the row turns both into litres with one decimal.
    EXPECT_EQ(labelText(day.get(), "nutritionWaterValue"), QStringLiteral("1.2 L \u00B7 2.0 L default"));
    EXPECT_EQ(labelText(day.get(), "nutritionCaffeineValue"), QStringLiteral("190 mg \u00B7 last 14:30"));
    EXPECT_EQ(labelText(day.get(), "nutritionAlcoholValue"), QStringLiteral("2 drinks"));
    EXPECT_EQ(namedChild<QLabel>(day.get(), QStringLiteral("nutritionCaloriesOnly")), nullptr);

    // One macro without a share: no bar, every row still there.
    b.macros[2].share.reset();
    // The bar needs a share from every macro, so one gap removes it whole. The fat row then falls
    // back to grams alone.
    std::unique_ptr<QWidget> noBar(page.dayCard(b));
    EXPECT_EQ(namedChild<QWidget>(noBar.get(), QStringLiteral("nutritionMacroBar")), nullptr);
    EXPECT_EQ(labelText(noBar.get(), "nutritionMacro-fat"), QStringLiteral("73 g"));

    // Calories only: the title and the sentence; a last caffeine time joins them.
    NutritionBoard bare;
    // Nothing but the date is set, so the card has neither macros nor extras to show.
    bare.headerDate = b.headerDate;
    std::unique_ptr<QWidget> caloriesOnly(page.dayCard(bare));
    // Compares the complete list of label texts, so an extra row would fail as well. The title is
    // not among them and is read from its CardTitle on the next line.
    EXPECT_EQ(texts(caloriesOnly.get()),
              QStringList{QStringLiteral("Calories are here. Protein, carbs, and fat were not in the send.")});
    EXPECT_EQ(caloriesOnly->findChild<kit::CardTitle*>()->title(), QStringLiteral("This day"));
    bare.lastCaffeine = QStringLiteral("14:30");
    std::unique_ptr<QWidget> withCaffeine(page.dayCard(bare));
    // With a time but no amount the value starts at "last", with no empty "mg" part or separator
    // before it.
    EXPECT_EQ(labelText(withCaffeine.get(), "nutritionCaffeineValue"), QStringLiteral("last 14:30"));
    EXPECT_NE(namedChild<QLabel>(withCaffeine.get(), QStringLiteral("nutritionCaloriesOnly")), nullptr);
}

// The hunger sentence belongs to the net card when the board has a net reading and to the header
// otherwise, so it never shows twice.
TEST_F(NutritionPageTest, TheHeaderAndTheNetCardPlaceTheHungerOnce) {
    ZoneGuard utc("UTC");
    AppModel& m = make();
    NutritionPage page(m);
    NutritionBoard b = fixtureBoard();
    b.hunger = QStringLiteral("hungry");
    // The header prints the status as given. These figures do not match 2140 of 2200, which shows
    // that it does not work them out again.
    b.status = KcalStatus::over(240, 112);
    std::unique_ptr<QWidget> header(page.header(b));
    // 3 March 2026 is a Tuesday. isHeaderToday keeps its default here, which gives the "not today"
    // ending.
    EXPECT_EQ(labelText(header.get(), "nutritionDateLine"), QStringLiteral("Tue 3 Mar \u00B7 not today"));
    EXPECT_EQ(labelText(header.get(), "nutritionKcal"), QStringLiteral("2140"));
    EXPECT_EQ(labelText(header.get(), "nutritionGoal"), QStringLiteral("of 2200"));
    EXPECT_EQ(labelText(header.get(), "nutritionStatus"), QStringLiteral("240 kcal over \u00B7 112%"));
    // The "over" orange, in its shade that reads on the card (the orange
    // itself reads 2.3:1 on white): its hue kept.
    auto* status = namedChild<QLabel>(header.get(), QStringLiteral("nutritionStatus"));
    // The intended colour is kept apart from the palette's: the first is the orange that was asked
    // for, the second the shade adjusted to the card.
    EXPECT_EQ(kit::TextInk::intended(status), QColor(251, 146, 60));
    const QColor shown = status->palette().color(QPalette::WindowText);
    EXPECT_GE(kit::Design::contrast(shown, kit::Design::card(status->palette())), 4.5)
        << shown.name().toStdString();
    // The hue is in degrees, so the darker shade may drift by at most 12 from the orange.
    EXPECT_NEAR(shown.hsvHue(), QColor(251, 146, 60).hsvHue(), 12) << shown.name().toStdString();
    EXPECT_EQ(labelText(header.get(), "nutritionProtein"), QStringLiteral("119 g"));
    EXPECT_EQ(labelText(header.get(), "nutritionSetLine"), QStringLiteral("119 g from your macro split"));
    EXPECT_EQ(labelText(header.get(), "nutritionHunger"), QStringLiteral("You marked this day hungry."));

    // The net is intake less both kinds of burn: 2140 − 1650 − 420 = 70. The thermic 214 is named
    // in a line of its own and stays out of that sum.
    NetRead net{2140, 1650, 420, 70, 214, -300, -200, true};
    b.net = net;
    // The same board, now with a net reading, must make a header without the hunger line.
    std::unique_ptr<QWidget> withNet(page.header(b));
    EXPECT_EQ(namedChild<QLabel>(withNet.get(), QStringLiteral("nutritionHunger")), nullptr);
    std::unique_ptr<QWidget> card(page.netCard(net, b));
    EXPECT_EQ(labelText(card.get(), "nutritionNetTitle"), QStringLiteral("So far"));
    EXPECT_EQ(labelText(card.get(), "nutritionNetValue"), QStringLiteral("+70 kcal"));
    EXPECT_NE(namedChild<QLabel>(card.get(), QStringLiteral("nutritionNetSoFar")), nullptr);
    EXPECT_EQ(labelText(card.get(), "nutritionNetIntakeValue"), QStringLiteral("2140 kcal"));
    EXPECT_EQ(labelText(card.get(), "nutritionNetTef"),
              QStringLiteral("Thermic effect about 214 kcal, not included in the number."));
    EXPECT_EQ(labelText(card.get(), "nutritionHunger"), QStringLiteral("You marked this day hungry."));
    EXPECT_NE(card->findChild<kit::BandScale*>(), nullptr);
    // Removes one end of the band. The scale needs both, so the card must leave it out and not
    // draw half of it.
    net.bandHigh.reset();
    std::unique_ptr<QWidget> noBand(page.netCard(net, b));
    EXPECT_EQ(noBand->findChild<kit::BandScale*>(), nullptr);
}

// The long walk over the realistic library: cards, range picker, rebuild rule and ask row on one
// page, in that order, because the ask row changes the model's place.
TEST_F(NutritionPageTest, RealDataFillsThePageAndTheControlsWork) {
    useRealisticLibrary();
    AppModel& m = make();
    NutritionPage page(m);
    page.resize(1100, 900);
    page.show();
    settle();
    ASSERT_FALSE(page.showsEmptyState());
    const NutritionBoard& board = m.feature<NutritionModel>().board();
    // The checks below need a described day, so the test stops here without one.
    ASSERT_TRUE(board.headerDate);
    for (const char* card : {"nutritionHeader", "nutritionAsk", "nutritionDay", "nutritionWeek", "nutritionMonth",
                             "nutritionMeals"})
        EXPECT_NE(namedChild<QWidget>(&page, QString::fromLatin1(card)), nullptr) << card;
    // The expected text comes from the same function and the same board, so this checks that the
    // page shows the current board, not how the words are formed.
    EXPECT_EQ(namedChild<kit::CardTitle>(&page, QStringLiteral("nutritionWeekTitle"))->detail(),
              NutritionText::weekDetail(board));
    EXPECT_NE(namedChild<kit::ExpandableChart>(&page, QStringLiteral("nutritionWeekKcal")), nullptr);

    // The range picker: all logged days, then back to seven.
    EXPECT_TRUE(page.recent());
    // Kept so that the way back can be compared with it: going to all days and returning must
    // restore this exact text.
    const QString recentSpan = labelText(&page, "nutritionSpan");
    namedChild<QToolButton>(&page, QStringLiteral("nutritionRange-all"))->click();
    // The switch may be carried out from the event loop, so the label is read only after the page
    // reports its new range.
    ASSERT_TRUE(waitFor([&] { return !page.recent(); }));
    EXPECT_EQ(labelText(&page, "nutritionSpan"), NutritionText::span(board.monthKcal));
    EXPECT_TRUE(namedChild<QToolButton>(&page, QStringLiteral("nutritionRange-all"))->isChecked());
    namedChild<QToolButton>(&page, QStringLiteral("nutritionRange-recent"))->click();
    ASSERT_TRUE(waitFor([&] { return page.recent(); }));
    EXPECT_EQ(labelText(&page, "nutritionSpan"), recentSpan);

    // Hovering and painting never build the content again; the same board does not either.
    const quint64 builds = page.builds();
    auto* chart = namedChild<kit::ExpandableChart>(&page, QStringLiteral("nutritionWeekKcal"));
    // Moves across the middle of the plot in steps of 40 pixels, so the pointer passes over
    // several days and not just one.
    for (int x = 10; x < chart->width(); x += 40)
        QTest::mouseMove(chart->chart(), QPoint(x, chart->chart()->height() / 2));
    page.repaint();
    // Announces changed inputs although nothing changed. The page has to notice that the board is
    // equal and keep its widgets.
    Q_EMIT m.boardInputsChanged();
    settle();
    // Counted after settling, so a rebuild that was merely queued would be caught too.
    EXPECT_EQ(page.builds(), builds);

    // The ask row, by click and by key, starts a chat with the fixed question each time.
    auto* ask = namedChild<QWidget>(&page, QStringLiteral("nutritionAsk"));
    QTest::mouseClick(ask, Qt::LeftButton, {}, ask->rect().center());
    // The size is asserted because front() is read next.
    ASSERT_EQ(m.sessions().size(), 1);
    EXPECT_EQ(m.place(), Place::chat(m.sessions().front().id));
    ask->setFocus();
    // The second start by key must open a second chat and not reuse the first; the newest session
    // is at the front.
    QTest::keyClick(ask, Qt::Key_Return);
    ASSERT_EQ(m.sessions().size(), 2);
    // The session exists at once, but its first message may arrive later, so its content is
    // awaited before it is read.
    ASSERT_TRUE(waitFor([&] { return !m.sessions().front().messages.isEmpty(); }));
    EXPECT_EQ(m.sessions().front().messages.front().content, NutritionModel::question());
}

// A page that has never been shown already has content, the empty state, but it must put off later
// changes until it is visible.
TEST_F(NutritionPageTest, AHiddenPageCatchesUpWhenShown) {
    AppModel& m = make();
    NutritionPage page(m);
    EXPECT_TRUE(page.showsEmptyState());
    const quint64 builds = page.builds();
    MacFavorite tea;
    tea.id = QStringLiteral("fav_mac_1_abcdef");
    tea.summary = QStringLiteral("Tea");
    tea.calories = 5;
    // Changes what the page would show, which on a visible page leads to a rebuild.
    m.addMacFavorite(tea);
    settle();
    EXPECT_EQ(page.builds(), builds); // not while hidden
    page.show();
    // The counter has to reach one more than before: showing the page makes up for the change with
    // a single build.
    ASSERT_TRUE(waitFor([&] { return page.builds() == builds + 1; }));
    EXPECT_NE(namedChild<QWidget>(&page, QStringLiteral("nutritionShelf-favourites")), nullptr);
}

// The pictures are for the eye. The test itself checks that each one is made and saved, and that
// the sheet refuses the invalid number.
TEST_F(NutritionPageTest, PicturesInLightAndDarkAtTwoWidths) {
    useRealisticLibrary();
    AppModel& m = make();
    // The palette belongs to the whole application, so it is kept here and restored at the end for
    // the tests that follow.
    const QPalette before = QApplication::palette();
    // Lies under the working directory of the run, and a later run writes over the same file
    // names.
    const QString folder = QDir::current().filePath(QStringLiteral("nutrition-page-shots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [mode, palette] : {std::pair{QStringLiteral("light"), lightPalette()},
                                        std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        for (int width : {1100, 700}) {
            // A new page for each look and width, so no picture depends on an earlier size. The
            // model is shared.
            NutritionPage page(m);
            page.resize(width, 900);
            page.show();
            settle();
            auto* holder = namedChild<QWidget>(&page, QStringLiteral("nutritionScrollContent"));
            ASSERT_NE(holder, nullptr);
            // A layout without height-for-width answers −1, so the larger of the two values is
            // used.
            const int content = std::max(holder->heightForWidth(holder->width()), holder->sizeHint().height());
            // Makes the window taller than the scrolled content, so that the picture shows all of
            // it. This has to follow the first settle, because the content's height depends on the
            // width it was laid out at.
            page.resize(width, content + 80);
            settle();
            const QImage shot = page.grab().toImage();
            EXPECT_FALSE(shot.isNull());
            const QString file = QDir(folder).filePath(QStringLiteral("nutrition-%1-%2.png").arg(mode).arg(width));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
        // The new-meal sheet with a hint, an invalid number and the optional nutrients open.
        MealForm form([](const MacFavorite&) {}, [this] { return now; });
        form.show();
        QTest::keyClicks(namedChild<QLineEdit>(&form, QStringLiteral("mealName")), QStringLiteral("Oats with milk"));
        QTest::keyClicks(namedChild<QLineEdit>(&form, QStringLiteral("mealProtein")), QStringLiteral("12"));
        QTest::keyClicks(namedChild<QLineEdit>(&form, QStringLiteral("mealCarbs")), QStringLiteral("54,5"));
        // The macros give 4 × 12 + 4 × 54.5 = 266 kcal. 300 differs from that, so the hint is in
        // the picture.
        QTest::keyClicks(namedChild<QLineEdit>(&form, QStringLiteral("mealCalories")), QStringLiteral("300"));
        namedChild<QToolButton>(&form, QStringLiteral("mealMore"))->click();
        // Not a number, and typed after the disclosure is open, so the warning and the field that
        // causes it are in the same picture.
        QTest::keyClicks(namedChild<QLineEdit>(&form, QStringLiteral("mealSodium")), QStringLiteral("lots"));
        settle();
        EXPECT_FALSE(namedChild<QPushButton>(&form, QStringLiteral("mealSave"))->isEnabled());
        const QString file = QDir(folder).filePath(QStringLiteral("nutrition-meal-form-%1.png").arg(mode));
        EXPECT_TRUE(form.grab().toImage().save(file)) << file.toStdString();
    }
    QApplication::setPalette(before);
}

// Days logged under keys that cannot be (a year typed 20260, past tomorrow, a
// month 13, the 30th of February, the reader's last year, no day at all) stay
// in the store but off the page: the described day, its week, the month series
// and its chart, the evenings and the meals' last logs read the real days only.
TEST_F(NutritionPageTest, DaysThatCannotBeNeitherDescribeTheDayNorStretchTheMonth) {
    // Several of these sort after "2026-12-14" as plain text ("20260-03-23" does, since "0" comes
    // after "-"), so choosing the latest day by comparing strings would pick one. 2026-12-16 is a
    // real date, but it lies two days after the day the page calls today.
    const std::vector<const char*> planted = {"20260-03-23",  "2027-01-05", "2026-13-40", "999999-1-1",
                                              "999999-01-01", "2026-02-30", "2026-12-16", "",
                                              "garbage"};
    QJsonArray rows;
    // The five real days, all with weight 80. The last one is the day the page has to describe.
    for (const auto& [date, kcal] : std::vector<std::pair<const char*, int>>{{"2026-12-10", 2050},
                                                                             {"2026-12-11", 2400},
                                                                             {"2026-12-12", 2100},
                                                                             {"2026-12-13", 2250},
                                                                             {"2026-12-14", 1980}})
        rows.append(
            QJsonObject{{QStringLiteral("date"), QLatin1String(date)},
                        {QStringLiteral("weight"), 80},
                        {QStringLiteral("nutrition"),
                         QJsonObject{{QStringLiteral("kcal"), kcal}, {QStringLiteral("proteinG"), 120}}}});
    QJsonArray evenings;
    QJsonArray meals;
    for (const char* key : planted) {
        // The planted rows carry values that would stand out if one slipped through: weight 130,
        // 5000 kcal and 300 g of protein.
        rows.append(
            QJsonObject{{QStringLiteral("date"), QLatin1String(key)},
                        {QStringLiteral("weight"), 130},
                        {QStringLiteral("nutrition"),
                         QJsonObject{{QStringLiteral("kcal"), 5000}, {QStringLiteral("proteinG"), 300}}}});
        // Each impossible key gets an evening too, with 999 kcal against the 640 of the real one.
        evenings.append(
            QJsonObject{{QStringLiteral("date"), QLatin1String(key)},
                        {QStringLiteral("exposure"), QJsonObject{{QStringLiteral("eveningKcal"), 999}}}});
    }
    evenings.append(
        QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-12-13")},
                    {QStringLiteral("exposure"), QJsonObject{{QStringLiteral("eveningKcal"), 640}}}});
    // The meal itself is sound, with six logs; only its last log has an impossible year. It has to
    // stay on the shelf and lose just the date.
    meals.append(QJsonObject{{QStringLiteral("key"), QStringLiteral("oats")},
                             {QStringLiteral("summary"), QStringLiteral("Oats")},
                             {QStringLiteral("calories"), 380},
                             {QStringLiteral("count"), 6},
                             {QStringLiteral("lastLoggedAt"), QStringLiteral("20260-03-23T08:00:00Z")}});
    // Each value is itself a JSON text, so the rows are turned into strings here and wrapped a
    // second time by libraryFile.
    PhoneLibrary library;
    library[HealthRows::summariesKey] = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    library[MealTemplates::reactionsKey] = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("records"), evenings}}).toJson(QJsonDocument::Compact));
    library[MealTemplates::mealIndexKey] =
        QString::fromUtf8(QJsonDocument(meals).toJson(QJsonDocument::Compact));
    library[QStringLiteral("@settings/nutritionBaseline")] = QStringLiteral(R"({"dailyKcal":2200})");
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(library)));

    AppModel& m = make();
    NutritionPage page(m);
    page.resize(860, 720);
    page.show();
    settle();
    ASSERT_FALSE(page.showsEmptyState());
    const NutritionBoard& board = m.feature<NutritionModel>().board();
    EXPECT_EQ(board.headerDate, QStringLiteral("2026-12-14"));
    EXPECT_TRUE(board.isHeaderToday);
    EXPECT_TRUE(labelText(&page, "nutritionDateLine").startsWith(QStringLiteral("Today")))
        << labelText(&page, "nutritionDateLine").toStdString();
    // The real day has 1980 kcal, which contains no 5, while a planted day would read 5000.
    EXPECT_FALSE(labelText(&page, "nutritionKcal").contains(QStringLiteral("5")))
        << labelText(&page, "nutritionKcal").toStdString();
    // 128 g, from the real weight. A planted weight of 130 would give 208.
    EXPECT_EQ(board.mapProteinTarget, 80 * 1.6);
    QStringList evening;
    for (const EveningRow& e : board.evenings)
        evening << e.date;
    EXPECT_EQ(evening, QStringList{QStringLiteral("2026-12-13")});
    ASSERT_EQ(board.repeated.size(), 1u);
    // No date at all rather than a repaired or shortened one.
    EXPECT_EQ(board.repeated.front().lastDate, std::nullopt);

    // The month series and its chart end on the last real day.
    namedChild<QToolButton>(&page, QStringLiteral("nutritionRange-all"))->click();
    ASSERT_TRUE(waitFor([&] { return !page.recent(); }));
    QStringList month;
    for (const MetricPoint& p : board.monthKcal)
        month << p.date;
    // Compares the list in order, so a planted day fails it wherever it would have been sorted.
    EXPECT_EQ(month, (QStringList{QStringLiteral("2026-12-10"), QStringLiteral("2026-12-11"),
                                  QStringLiteral("2026-12-12"), QStringLiteral("2026-12-13"),
                                  QStringLiteral("2026-12-14")}));
    EXPECT_EQ(labelText(&page, "nutritionSpan"), NutritionText::span(board.monthKcal));
    auto* trend = namedChild<kit::ExpandableChart>(&page, QStringLiteral("nutritionTrendChart-kcal"));
    ASSERT_NE(trend, nullptr);
    // chart() hands back a general widget; the cast gives access to the spec, where the axis ticks
    // are kept.
    auto* view = qobject_cast<kit::ChartView*>(trend->chart());
    ASSERT_NE(view, nullptr);
    // Without this the loop below would pass on an axis that has no ticks.
    ASSERT_FALSE(view->spec().xAxis.ticks.empty());
    for (const kit::Tick& t : view->spec().xAxis.ticks) {
        // Turns the axis position back into a calendar day, which must lie within the real days,
        // both ends included.
        const QDate day = kit::dayOf(t.value);
        EXPECT_TRUE(day >= QDate(2026, 12, 10) && day <= QDate(2026, 12, 14)) << t.label.toStdString();
    }

    // The store keeps every row.
    const QString stored = m.listener().library().at(HealthRows::summariesKey);
    // Names part of the planted keys. The empty one could prove nothing, since every text contains
    // it.
    for (const char* key : {"20260-03-23", "2027-01-05", "2026-13-40", "999999-1-1", "garbage"})
        EXPECT_TRUE(stored.contains(QLatin1String(key))) << key;

    // As it reads, to be looked at.
    const QPalette before = QApplication::palette();
    const QString folder = QDir::current().filePath(QStringLiteral("nutrition-page-shots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [mode, palette] : {std::pair{QStringLiteral("light"), lightPalette()},
                                        std::pair{QStringLiteral("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        // A fixed window this time, so the parts have to be scrolled into view for their pictures.
        page.resize(1100, 720);
        settle();
        // The day at the top, then the month series in sight.
        for (const char* part : {"nutritionHeader", "nutritionMonth"}) {
            // Looked up again on each pass, so no pointer is carried over a palette change and the
            // events after it.
            QWidget* card = namedChild<QWidget>(&page, QString::fromLatin1(part));
            ASSERT_NE(card, nullptr) << part;
            // Climbs from the card to the nearest scroll area around it and stops there, so an
            // outer one would be left alone.
            for (QWidget* up = card->parentWidget(); up; up = up->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(up)) {
                    area->ensureWidgetVisible(card, 0, 40);
                    break;
                }
            // Lets the scrolling and the repaint finish before the picture is taken.
            settle();
            const QString file = QDir(folder).filePath(
                QStringLiteral("nutrition-days-that-cannot-be-%1-%2.png").arg(mode, QString::fromLatin1(part)));
            EXPECT_TRUE(page.grab().toImage().save(file)) << file.toStdString();
        }
    }
    QApplication::setPalette(before);
}
