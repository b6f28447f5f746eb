// The keyboard's place where a person reads and picks by keys, in the real
// main window, heard on the desktop's accessibility bus as a screen reader
// hears it: the arrows in the routines' list go on from the row with the
// ring, not from the one selected; the Lab wizard's two modes are one Tab
// stop, on the mode chosen, with the arrows between them; and a report is
// read by keys, each card and each row of its table one stop that a reader
// hears once and whole, Up and Down going from one to the next.
#include "EveryChoiceFixture.h"
#include "PersonInput.h"
#include "ReaderSteps.h"
#include "RuleMadeReport.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/FitLabel.h"
#include "app/kit/widgets/Layouts.h"
#include "app/model/LabDraft.h"
#include "app/model/LabPageModel.h"
#include "app/model/Place.h"
#include "app/pages/reports/ReportBody.h"
#include "app/pages/reports/ReportPage.h"
#include "app/pages/routines/RoutinesPage.h"
#include "common/AppVersion.h"
#include "lab/LabExperiment.h"
#include "report/records/ReportRoutine.h"
#include "report/records/ReportRun.h"
#include "support/AtSpiBus.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

namespace vitrel::test {
namespace {

using person::settle;

std::string describe(const QWidget* w) {
    return w ? focuswalk::describe(w).toStdString() : std::string("nothing");
}

// What a reader heard of the object a focus event is of: its name, then its description.
QString heardText(const AtSpiEvent& e) {
    return (e.source.name + QLatin1Char(' ') + e.source.description).simplified();
}

// What a person reads on `part`: its labels' words (a change's whole
// sentence, as it is read) and its numbers, those of a stop inside it left out.
QStringList wordsOn(const QWidget* part) {
    QStringList out;
    for (const QWidget* w : part->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(part)) continue;
        bool inStop = false;
        for (const QWidget* up = w; up && up != part; up = up->parentWidget())
            inStop = inStop || (up->focusPolicy() & Qt::TabFocus);
        if (inStop) continue;
        QString word;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            word = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        else if (const auto* number = qobject_cast<const kit::FitLabel*>(w))
            word = number->text();
        if (!word.simplified().isEmpty()) out << word.simplified();
    }
    return out;
}

// The rows of a report's table: the words of each (its label and its cells), in order.
QList<QStringList> tableRows(const QWidget* table) {
    QMap<int, QStringList> rows;
    QList<int> labelled;
    for (const QGridLayout* grid : table->findChildren<QGridLayout*>())
        for (int i = 0; i < grid->count(); ++i) {
            const auto* label = qobject_cast<const QLabel*>(grid->itemAt(i)->widget());
            if (!label || !label->isVisibleTo(table)) continue;
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            rows[row]
                << (label->accessibleName().isEmpty() ? label->text() : label->accessibleName()).simplified();
            if (label->objectName() == QLatin1String("tableRowLabel")) labelled << row;
        }
    QList<QStringList> out;
    std::sort(labelled.begin(), labelled.end());
    for (int row : labelled)
        out << rows.value(row);
    return out;
}

class KeyboardPlaceOnTheBus : public OnTheBus<EveryChoiceFixture>,
                              public testing::WithParamInterface<ReaderLook> {
protected:
    QPalette original = QApplication::palette();

    void TearDown() override {
        OnTheBus<EveryChoiceFixture>::TearDown();
        QApplication::setPalette(original);
    }

    // The window in front, in the look of the run, over the Lab's days.
    void launch() {
        makeWithEveryChoice();
        settings->setString(AppModel::kChangelogSeenKey, AppVersion::current());
        open();
        QApplication::setPalette(GetParam().dark ? darkPalette() : lightPalette());
        window->resize(GetParam().size);
        ASSERT_TRUE(person::bringToFront(window.get()));
    }

    // The keyboard, heard, landed on `w` alone, which is read as it says.
    static void expectLandedOn(const AtSpiEvents& heard, const QWidget* w, const QString& readAs) {
        EXPECT_EQ(QApplication::focusWidget(), w)
            << "the keyboard is on " << describe(QApplication::focusWidget());
        const AtSpiEvents focus = heard.focus();
        ASSERT_FALSE(focus.isEmpty()) << "no focus heard:\n" << heard.text();
        for (const AtSpiEvent& e : focus)
            EXPECT_EQ(e.object.data(), w) << "another control is told as the focus:\n" << heard.text();
        EXPECT_TRUE(focus.last().source.name.startsWith(readAs)) << heard.text();
        EXPECT_TRUE(kit::focusShows(w)) << "no ring on " << describe(w);
    }

    // The last change of `state` carried of a control named `name` (of any
    // made anew in its place): on or off, or none.
    static std::optional<int> lastChange(const AtSpiEvents& heard, QStringView state, const QString& name) {
        std::optional<int> out;
        for (const AtSpiEvent& e : heard.stateChanges(state))
            if (e.object && e.object->objectName() == name) out = e.detail1;
        return out;
    }
};

} // namespace

// Routines: a click on "Sleep week", Tab, Tab puts the ring on "Caffeine vs
// bedtime"; Down goes on from there, and Up from a row Shift+Tab came back to.
TEST_P(KeyboardPlaceOnTheBus, TheRoutinesArrowsGoOnFromTheRowWithTheRing) {
    launch();
    if (HasFatalFailure()) return;
    auto* page = qobject_cast<RoutinesPage*>(place(QStringLiteral("routines")));
    ASSERT_TRUE(page);
    QList<QWidget*> rows;
    for (QWidget* w : page->list()->findChildren<QWidget*>())
        if (w->isVisible() && w->objectName().startsWith(QLatin1String("routineRow-"))) rows << w;
    std::sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    ASSERT_GE(rows.size(), 4);
    const auto routineOf = [](const QWidget* row) { return row->property("routineID").toString(); };
    const auto nameOf = [this](const QWidget* row) {
        const std::optional<ReportRoutine> routine = model->routine(row->property("routineID").toString());
        return routine ? routine->name : QString();
    };
    ASSERT_EQ(nameOf(rows[0]), QStringLiteral("Sleep week"));
    ASSERT_EQ(nameOf(rows[2]), QStringLiteral("Caffeine vs bedtime"));

    ASSERT_TRUE(person::clickOn(rows[0]));
    ASSERT_EQ(model->selectedRoutineID(), routineOf(rows[0]));
    bus->press(Qt::Key_Tab);
    bus->press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), rows[2]) << describe(QApplication::focusWidget());
    ASSERT_EQ(model->selectedRoutineID(), routineOf(rows[0])) << "Tab selected a row";

    AtSpiEvents heard = bus->press(Qt::Key_Down);
    expectLandedOn(heard, rows[3], nameOf(rows[3]));
    EXPECT_EQ(model->selectedRoutineID(), routineOf(rows[3])) << "Down selects the row after the ring";

    bus->press(Qt::Key_Backtab, Qt::ShiftModifier);
    bus->press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), rows[1]) << describe(QApplication::focusWidget());
    heard = bus->press(Qt::Key_Up);
    expectLandedOn(heard, rows[0], nameOf(rows[0]));
    EXPECT_EQ(model->selectedRoutineID(), routineOf(rows[0])) << "Up selects the row before the ring";
    ASSERT_TRUE(window->isVisible());
}

// The wizard's "Start from now" and "Look back": Tab comes to the pair on
// the one chosen and goes on past the other; the arrows pick and land on
// each in turn, heard as the chosen radio button.
TEST_P(KeyboardPlaceOnTheBus, TheWizardsModesAreOneStopOnTheChosenOneWithArrowsBetween) {
    launch();
    if (HasFatalFailure()) return;
    QWidget* page = lab([](LabPageModel& s) {
        s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
        s.go(2);
        LabDraft draft = s.draft();
        draft.setMode(LabExperiment::Mode::lookBack, s.catalog());
        s.setDraft(draft);
    });
    ASSERT_TRUE(page);
    LabPageModel& s = qobject_cast<LabPage*>(page)->state();
    ASSERT_EQ(s.draft().mode, LabExperiment::Mode::lookBack);
    const auto shown = [page](const char* name) -> QWidget* {
        for (QWidget* w : page->findChildren<QWidget*>(QLatin1String(name)))
            if (w->isVisible()) return w;
        return nullptr;
    };
    QWidget* step = shown("step2");
    ASSERT_TRUE(step);
    ASSERT_TRUE(shown("modeLookBack") && shown("modeLookBack")->isEnabled());

    // From the top of the page, Tab into the step.
    QWidget* first = kit::firstControl(page);
    ASSERT_TRUE(first);
    AtSpiEvents heard = bus->hearOn([&] { first->setFocus(Qt::TabFocusReason); });
    for (int i = 0; i < 40 && QApplication::focusWidget() && !step->isAncestorOf(QApplication::focusWidget());
         ++i)
        heard = bus->press(Qt::Key_Tab);
    expectLandedOn(heard, shown("modeLookBack"), QStringLiteral("Look back"));
    EXPECT_TRUE(heard.focus().last().source.has(u"checked")) << heard.text();
    heard = bus->press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), shown("modeFresh")) << "the mode not chosen is a stop of its own";
    EXPECT_TRUE(heard.focus().of(shown("modeFresh")).isEmpty()) << heard.text();
    bus->press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), shown("modeLookBack")) << describe(QApplication::focusWidget());

    // The arrows pick the other mode and land on it, made anew for the pick.
    for (const auto& [key, name, mode, readAs] :
         {std::tuple{Qt::Key_Left, "modeFresh", LabExperiment::Mode::fresh, QStringLiteral("Start from now")},
          std::tuple{Qt::Key_Right, "modeLookBack", LabExperiment::Mode::lookBack,
                     QStringLiteral("Look back")}}) {
        SCOPED_TRACE(name);
        heard = bus->press(key);
        EXPECT_EQ(s.draft().mode, mode);
        ASSERT_TRUE(shown(name));
        expectLandedOn(heard, shown(name), readAs);
        EXPECT_TRUE(heard.focus().last().source.has(u"checked")) << heard.text();
        EXPECT_EQ(bus->read(shown(name)).role, QStringLiteral("radio button"));
        // As a row of radio buttons tells it: the mode picked is checked now, the one left is not.
        const QString left = QLatin1String(name) == QLatin1String("modeFresh")
                                 ? QStringLiteral("modeLookBack")
                                 : QStringLiteral("modeFresh");
        EXPECT_EQ(lastChange(heard, u"checked", QLatin1String(name)), std::optional<int>(1)) << heard.text();
        EXPECT_EQ(lastChange(heard, u"checked", left), std::optional<int>(0)) << heard.text();
        EXPECT_FALSE(bus->read(shown(left.toLatin1().constData())).has(u"checked"));
    }
    // Tab goes on from the chosen mode past the other.
    bus->press(Qt::Key_Left);
    ASSERT_EQ(QApplication::focusWidget(), shown("modeFresh"));
    bus->press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), shown("modeLookBack"))
        << "the mode not chosen is a stop of its own";
    ASSERT_TRUE(window->isVisible());
}

// The wizard's kinds of change ("Show Stack (3)", "Show Tags (4)", …): each
// is heard as a tab that says whether its list is the one shown. Space on
// another shows its list: a reader hears the tab it is on selected now and
// is told the tab before no longer is; a fresh read agrees.
TEST_P(KeyboardPlaceOnTheBus, TheWizardsKindsAreTabsThatSayWhichListIsShown) {
    launch();
    if (HasFatalFailure()) return;
    QWidget* page = lab([](LabPageModel& s) {
        s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
        s.go(1);
    });
    ASSERT_TRUE(page);
    const auto shown = [page](const QString& name) -> QWidget* {
        for (QWidget* w : page->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    };
    const QString stack = QStringLiteral("kindTab_stack");
    const QString tags = QStringLiteral("kindTab_tag");
    ASSERT_TRUE(shown(stack) && shown(tags));
    const AtSpiRead before = bus->read(shown(stack));
    EXPECT_EQ(before.role, QStringLiteral("page tab"));
    EXPECT_TRUE(before.has(u"selected")) << "the list shown is not heard";
    EXPECT_FALSE(bus->read(shown(tags)).has(u"selected"));

    ASSERT_TRUE(person::tabTo(shown(tags)));
    bus->settle();
    const AtSpiEvents heard = bus->press(Qt::Key_Space);
    QWidget* now = shown(tags);
    ASSERT_TRUE(now);
    EXPECT_EQ(QApplication::focusWidget(), now) << describe(QApplication::focusWidget());
    const std::optional<AtSpiEvent> landed = heard.lastFocus();
    ASSERT_TRUE(landed) << heard.text();
    EXPECT_EQ(landed->object.data(), now) << heard.text();
    EXPECT_TRUE(landed->source.has(u"selected")) << landed->line().toStdString();
    EXPECT_EQ(lastChange(heard, u"selected", tags), std::optional<int>(1)) << heard.text();
    EXPECT_EQ(lastChange(heard, u"selected", stack), std::optional<int>(0)) << heard.text();
    EXPECT_TRUE(bus->read(now).has(u"selected"));
    EXPECT_FALSE(bus->read(shown(stack)).has(u"selected"));
    ASSERT_TRUE(window->isVisible());
}

// A report the rules made, read by keys: Tab through the page hears each
// card and each row of "In numbers" once, with every word it shows; Down
// goes through the same in the same order and stops at the last; on
// "Useful" under the report Down stays and Up goes back to the last.
TEST_P(KeyboardPlaceOnTheBus, AReportIsReadCardByCardAndRowByRow) {
    launch();
    if (HasFatalFailure()) return;
    const ReportRun run = addRuleMadeReport(*model);
    settle();
    model->navigate(Place::report(run.id));
    settle();
    auto* page = qobject_cast<ReportPage*>(window->currentPage());
    ASSERT_TRUE(page && page->body());
    QList<QWidget*> cards;
    QList<QStringList> rows;
    for (QWidget* w : page->body()->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (w->objectName() == QLatin1String("table"))
            rows << tableRows(w);
        else if (qobject_cast<kit::Card*>(w) || w->objectName() == QLatin1String("coverPart"))
            cards << w;
    }
    ASSERT_GE(cards.size(), 3) << "too few cards on the report";
    ASSERT_FALSE(rows.isEmpty()) << "no rows in numbers";

    // Tab from the page's first control until the keys leave the page.
    QWidget* first = kit::firstControl(page);
    ASSERT_TRUE(first);
    AtSpiEvents walk = bus->hearOn([&] { first->setFocus(Qt::TabFocusReason); });
    for (int i = 0; i < 80 && QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget());
         ++i)
        walk << bus->press(Qt::Key_Tab);
    const AtSpiEvents focus = walk.focus();
    QList<QObject*> parts; // the cards and rows, in the order Tab met them
    for (const AtSpiEvent& e : focus) {
        EXPECT_FALSE(e.source.name.isEmpty()) << "a stop heard with no name: " << e.line().toStdString();
        const bool card = cards.contains(qobject_cast<QWidget*>(e.object.data()));
        const bool row = std::any_of(rows.cbegin(), rows.cend(), [&](const QStringList& words) {
            return std::all_of(words.cbegin(), words.cend(),
                               [&](const QString& w) { return heardText(e).contains(w); });
        });
        if ((card || row) && !parts.contains(e.object.data())) parts << e.object.data();
    }
    for (const QWidget* card : std::as_const(cards)) {
        const AtSpiEvents heard = focus.of(card);
        EXPECT_EQ(heard.size(), 1) << describe(card) << " is heard " << heard.size() << " times:\n"
                                   << walk.text();
        if (heard.isEmpty()) continue;
        for (const QString& word : wordsOn(card))
            EXPECT_TRUE(heardText(heard.first()).contains(word))
                << describe(card) << " is heard without \"" << word.toStdString()
                << "\": " << heard.first().line().toStdString();
    }
    for (const QStringList& words : std::as_const(rows)) {
        const auto hearsRow = [&](const AtSpiEvent& e) {
            return std::all_of(words.cbegin(), words.cend(),
                               [&](const QString& w) { return heardText(e).contains(w); });
        };
        EXPECT_EQ(std::count_if(focus.cbegin(), focus.cend(), hearsRow), 1)
            << "the row \"" << words.join(QStringLiteral(" | ")).toStdString() << "\" is not heard once:\n"
            << walk.text();
    }
    ASSERT_EQ(parts.size(), cards.size() + rows.size()) << walk.text();

    // Down from the top of the page: the same parts in the same order.
    first->setFocus(Qt::TabFocusReason);
    settle();
    for (QObject* part : std::as_const(parts)) {
        const AtSpiEvents heard = bus->press(Qt::Key_Down);
        ASSERT_FALSE(heard.focus().isEmpty())
            << "Down heard nothing from " << describe(QApplication::focusWidget());
        EXPECT_EQ(heard.focus().last().object.data(), part) << heard.text();
    }
    const QWidget* last = QApplication::focusWidget();
    EXPECT_TRUE(bus->press(Qt::Key_Down).focus().isEmpty()) << "Down went on past the last part";
    EXPECT_EQ(QApplication::focusWidget(), last);

    // On "Useful", under the report, Down stays and Up reads the last part again.
    QWidget* useful = page->findChild<QWidget*>(QStringLiteral("useful"));
    ASSERT_TRUE(useful);
    ASSERT_TRUE(person::tabTo(useful));
    AtSpiEvents heard = bus->press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), useful)
        << "Down moved like Tab, to " << describe(QApplication::focusWidget());
    EXPECT_TRUE(heard.focus().isEmpty()) << heard.text();
    heard = bus->press(Qt::Key_Up);
    ASSERT_FALSE(heard.focus().isEmpty()) << "Up heard nothing";
    EXPECT_EQ(heard.focus().last().object.data(), parts.last()) << heard.text();
    person::saveShot(window.get(), QStringLiteral("report-by-keys/%1").arg(QLatin1String(GetParam().name)));
    ASSERT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Looks, KeyboardPlaceOnTheBus, testing::ValuesIn(kReaderLooks), readerLookName);

} // namespace vitrel::test
