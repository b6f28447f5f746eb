// The Lab's journeys as a person takes them: in the real main window, active,
// with clicks at each control's place or Tab to it and Space, and the event
// loop run between steps as the app runs it. A new test through its four
// steps, from "Try this" and from a look back; every way out of the wizard;
// a draft started later; a note added to a test; the look switched while the
// wizard is open. Each ends with the app alive, what it did stored in
// lab.json and the right screen on show. By mouse in the light look at the
// default window size, by keyboard in the dark look at the smallest; the
// pictures of the screens they end on are saved for a look.
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/FocusWalk.h"
#include "app/Palettes.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusRing.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "lab/LabStore.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace vitrel::test::labjourney {
namespace {

// Declared here, so that these hide any helper of the same name in the batch.
using person::bringToFront;
using person::clickOn;
using person::press;
using person::saveShot;
using person::settle;
using person::settleUntil;
using person::spaceOn;
using person::tabTo;

enum class Input { mouse, keyboard };

std::string inputName(Input how) {
    return how == Input::mouse ? "mouse" : "keyboard";
}

void PrintTo(Input how, std::ostream* out) {
    *out << inputName(how);
}

class LabJourneyFixture : public WindowFixture {
protected:
    QPalette original = QApplication::palette();
    Input how = Input::mouse;

    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
        settle();
    }

    // The window over four months of Lab data, on the Lab; by mouse light at
    // the default size, by keyboard dark at the smallest.
    void launch(Input input) {
        how = input;
        QApplication::setPalette(how == Input::mouse ? lightPalette() : darkPalette());
        hooks.page = PageFactory::make;
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 120))));
        make();
        open();
        window->resize(how == Input::mouse ? QSize(1100, 720) : QSize(880, 560));
        ASSERT_TRUE(bringToFront(window.get()));
        click(QStringLiteral("lab"));
        settle();
        ASSERT_TRUE(labPage());
        ASSERT_TRUE(settleUntil([this] { return shown(QStringLiteral("startButton")) != nullptr; }));
    }

    LabPage* labPage() const { return qobject_cast<LabPage*>(window->currentPage()); }
    LabScreen screen() const {
        auto* page = window->findChild<LabPage*>();
        return page ? page->state().screen() : LabScreen::home();
    }

    // The control on show in the window by that name (and accessible name).
    template <typename W = QWidget> W* shown(const QString& name, const QString& label = QString()) const {
        for (W* w : window->findChildren<W*>(name))
            if (w->isVisible() &&
                (label.isEmpty() || w->accessibleName() == label ||
                 (qobject_cast<QAbstractButton*>(w) && qobject_cast<QAbstractButton*>(w)->text() == label)))
                return w;
        return nullptr;
    }

    // The control worked as this journey works it: a click, or Tab to it and
    // Space. A screen it opens has the focus where the person sees it.
    testing::AssertionResult use(QWidget* w) {
        const LabScreen before = screen();
        const std::string used = w ? w->objectName().toStdString() : std::string();
        testing::AssertionResult done = how == Input::mouse ? clickOn(w) : spaceOn(w);
        if (done && !(screen() == before)) {
            EXPECT_TRUE(person::focusLandsInView()) << "after " << used;
            if (screen().kind == LabScreen::Kind::wizard) expectOnFirstControl(screen().step, used);
        }
        return done;
    }
    testing::AssertionResult use(const QString& name, const QString& label = QString()) {
        QWidget* w = shown(name, label);
        if (!w)
            return testing::AssertionFailure()
                   << "not on show: " << name.toStdString() << " " << label.toStdString();
        return use(w);
    }

    // One of the wizard's two modes picked as this journey picks it: a click,
    // or Tab to the pair (it lands on the mode chosen) and the arrow towards
    // the other.
    testing::AssertionResult pickMode(const QString& name) {
        const bool fresh = name == QLatin1String("modeFresh");
        QWidget* mode = shown(name);
        QWidget* chosen = shown(fresh ? QStringLiteral("modeLookBack") : QStringLiteral("modeFresh"));
        if (!mode || !chosen) return testing::AssertionFailure() << "the modes are not on show";
        if (how == Input::mouse || (mode->focusPolicy() & Qt::TabFocus)) return use(mode);
        if (testing::AssertionResult reached = tabTo(chosen); !reached) return reached;
        press(fresh ? Qt::Key_Left : Qt::Key_Right);
        settle();
        const QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->objectName() != name)
            return testing::AssertionFailure() << "the arrow did not land on " << name.toStdString();
        return testing::AssertionSuccess();
    }

    // A place in the sidebar picked as this journey picks it: a click on its
    // row, or the arrow keys in the list.
    void pickInSidebar(const QString& key) {
        if (how == Input::mouse) {
            click(key);
            settle();
            EXPECT_TRUE(person::focusLandsInView()) << "after " << key.toStdString() << " in the sidebar";
            return;
        }
        QTreeWidget* list = window->sidebar()->list();
        ASSERT_TRUE(tabTo(list, true));
        QTreeWidgetItem* target = window->sidebar()->item(key);
        ASSERT_TRUE(target);
        for (int i = 0; i < 20 && list->currentItem() != target; ++i) {
            const int from = list->indexOfTopLevelItem(list->currentItem());
            const int to = list->indexOfTopLevelItem(target);
            press(to >= 0 && from >= 0 && to < from ? Qt::Key_Up : Qt::Key_Down);
        }
        ASSERT_EQ(list->currentItem(), target);
        settle();
        EXPECT_TRUE(person::focusLandsInView()) << "after " << key.toStdString() << " in the sidebar";
    }

    // The tests as lab.json holds them.
    std::vector<LabExperiment> stored() {
        LabStore store(path(LabStore::fileName), [this] { return now; });
        return store.load().tests;
    }

    // Lab → Start → a change and a number → Next three times: step 4.
    void walkToStepFour() {
        ASSERT_TRUE(use(QStringLiteral("startButton")));
        ASSERT_EQ(screen(), LabScreen::wizard(1));
        ASSERT_TRUE(use(QStringLiteral("changeCard"), QStringLiteral("Magnesium")));
        ASSERT_TRUE(use(QStringLiteral("metricCard"), QStringLiteral("Deep sleep")));
        for (int step = 2; step <= 4; ++step) {
            ASSERT_TRUE(use(QStringLiteral("nextButton")));
            ASSERT_EQ(screen(), LabScreen::wizard(step));
        }
    }

    // A step shown by "Next", "Back" or the steps bar: the focus is on the
    // tile of the step now shown, which a reader hears as the current step,
    // in view, with its ring when the keyboard pressed the button; never on
    // the wizard itself, nor on an earlier step's tile; the next Tab goes on
    // from there, still with a ring, into the step.
    void expectOnFirstControl(int step, const std::string& used) {
        SCOPED_TRACE(testing::Message() << "step " << step << " after " << used);
        QWidget* wizard = shown(QStringLiteral("labWizard"));
        ASSERT_TRUE(wizard);
        QWidget* tile = shown(QStringLiteral("stepButton%1").arg(step));
        ASSERT_TRUE(tile);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "nothing has the focus";
        ASSERT_NE(focus, wizard) << "the focus waits on the wizard";
        EXPECT_EQ(focus, tile) << "the focus is on " << focuswalk::describe(focus).toStdString();
        EXPECT_TRUE(focuswalk::spokenName(focus).contains(QStringLiteral("current step")))
            << focuswalk::spokenName(focus).toStdString();
        EXPECT_FALSE(focuswalk::spokenName(focus).isEmpty());
        if (how == Input::mouse) {
            EXPECT_FALSE(ringShows()) << "a click shows no ring";
            return;
        }
        EXPECT_TRUE(kit::focusShows(focus) || ringShows());
        press(Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        ASSERT_TRUE(next);
        EXPECT_TRUE(wizard->isAncestorOf(next)) << focuswalk::describe(next).toStdString();
        EXPECT_TRUE(kit::focusShows(next) || ringShows());
    }
    bool ringShows() const {
        const QList<QWidget*> frames = window->findChildren<QWidget*>(QStringLiteral("keyboardFocusFrame"));
        return std::any_of(frames.cbegin(), frames.cend(), [](QWidget* f) { return f->isVisible(); });
    }

    // What under `root` still wears a look it has left: a text or a link in
    // a colour of the other look's palette that this look does not use.
    static QStringList staleInks(QWidget* root, const QPalette& left) {
        const QPalette now = QApplication::palette();
        const QList<QColor> before{kit::Design::primary(left), kit::Design::secondary(left),
                                   kit::Design::tertiary(left), kit::Design::accent(left)};
        const QList<QColor> after{kit::Design::primary(now), kit::Design::secondary(now),
                                  kit::Design::tertiary(now), kit::Design::accent(now)};
        const auto stale = [&](const QColor& c) { return before.contains(c) && !after.contains(c); };
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->isVisible() && stale(l->palette().color(QPalette::WindowText)))
                out << QStringLiteral("text \"%1\"").arg(l->text().left(40));
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->isVisible() && b->isFlat() &&
                std::any_of(before.begin(), before.end(),
                            [&](const QColor& c) { return stale(c) && b->styleSheet().contains(c.name()); }))
                out << QStringLiteral("link \"%1\"").arg(b->text());
        return out;
    }

    // The window as the person sees it at the end of the journey, in the
    // journey's own look and size.
    void picture(const QString& name) {
        saveShot(window.get(),
                 QStringLiteral("lab-journeys/%1-%2").arg(name, QString::fromStdString(inputName(how))));
    }
};

// ---- Every way out of the wizard ----

// How the journey comes into the wizard, and how it leaves (or tries to).
enum class WayIn { fourSteps, tryThis, lookBack };

class LabJourneyTest;

struct WizardExit {
    const char* name;
    WayIn in;
    std::function<void(LabJourneyTest&)> leave;
    // What lab.json holds after: nothing, or one test so started.
    std::optional<LabExperiment::Status> stored;
    std::optional<LabExperiment::Mode> mode;
    // The screen after; a wizard kept at its step keeps the plan too.
    LabScreen::Kind kind;
    int step = 0;
};

void PrintTo(const WizardExit& exit, std::ostream* out) {
    *out << exit.name;
}

class LabJourneyTest : public LabJourneyFixture,
                       public testing::WithParamInterface<std::tuple<WizardExit, Input>> {
public:
    // Public for the table's lambdas.
    using LabJourneyFixture::pickInSidebar;
    using LabJourneyFixture::shown;
    using LabJourneyFixture::use;
    LabScreen currentScreen() const { return screen(); }
    Input input() const { return how; }
};

const WizardExit exits[] = {
    {"Start", WayIn::fourSteps,
     [](LabJourneyTest& t) {
         ASSERT_TRUE(t.use(QStringLiteral("startTestButton"), QStringLiteral("Start on 14 Dec")));
     },
     LabExperiment::Status::running, LabExperiment::Mode::fresh, LabScreen::Kind::detail},
    {"SaveAsDraft", WayIn::fourSteps,
     [](LabJourneyTest& t) { ASSERT_TRUE(t.use(QStringLiteral("saveDraftButton"))); },
     LabExperiment::Status::draft, LabExperiment::Mode::fresh, LabScreen::Kind::detail},
    {"SeeTheResult", WayIn::lookBack,
     [](LabJourneyTest& t) {
         ASSERT_TRUE(t.use(QStringLiteral("startTestButton"), QStringLiteral("See the result")));
     },
     LabExperiment::Status::running, LabExperiment::Mode::lookBack, LabScreen::Kind::detail},
    {"TryThisStartFromNow", WayIn::tryThis,
     [](LabJourneyTest& t) {
         ASSERT_TRUE(t.use(QStringLiteral("startTestButton"), QStringLiteral("Start on 14 Dec")));
     },
     LabExperiment::Status::running, LabExperiment::Mode::fresh, LabScreen::Kind::detail},
    // Back through the steps to step 1's "Cancel".
    {"Cancel", WayIn::fourSteps,
     [](LabJourneyTest& t) {
         for (int step = 3; step >= 1; --step) {
             ASSERT_TRUE(t.use(QStringLiteral("backButton"), QStringLiteral("Back")));
             ASSERT_EQ(t.currentScreen(), LabScreen::wizard(step));
         }
         ASSERT_TRUE(t.use(QStringLiteral("backButton"), QStringLiteral("Cancel")));
     },
     std::nullopt, std::nullopt, LabScreen::Kind::home},
    {"StepsBar", WayIn::fourSteps,
     [](LabJourneyTest& t) { ASSERT_TRUE(t.use(QStringLiteral("stepButton1"))); }, std::nullopt, std::nullopt,
     LabScreen::Kind::wizard, 1},
    // Picked again: a wizard keeps its plan (only its own Cancel leaves it).
    // The keyboard can only reach the row and press on it.
    {"LabInSidebar", WayIn::fourSteps,
     [](LabJourneyTest& t) {
         t.pickInSidebar(QStringLiteral("lab"));
         if (t.input() == Input::keyboard) {
             press(Qt::Key_Return);
             press(Qt::Key_Space);
         }
     },
     std::nullopt, std::nullopt, LabScreen::Kind::wizard, 4},
    // The wizard binds no key to Escape: nothing leaves, nothing is stored.
    {"Escape", WayIn::fourSteps, [](LabJourneyTest&) { press(Qt::Key_Escape); }, std::nullopt, std::nullopt,
     LabScreen::Kind::wizard, 4},
    // Sleep, then the Lab again: the wizard waited with its plan.
    {"AnotherPage", WayIn::fourSteps,
     [](LabJourneyTest& t) {
         t.pickInSidebar(QStringLiteral("routines"));
         ASSERT_TRUE(t.shown(QStringLiteral("labPage")) == nullptr);
         t.pickInSidebar(QStringLiteral("lab"));
     },
     std::nullopt, std::nullopt, LabScreen::Kind::wizard, 4},
};

TEST_P(LabJourneyTest, AWayOutOfTheWizardKeepsTheAppAndStoresWhatItSays) {
    const auto& [exit, input] = GetParam();
    launch(input);
    switch (exit.in) {
    case WayIn::fourSteps:
        walkToStepFour();
        break;
    case WayIn::tryThis:
        ASSERT_TRUE(use(QStringLiteral("tryThis")));
        ASSERT_EQ(screen(), LabScreen::wizard(2));
        ASSERT_TRUE(pickMode(QStringLiteral("modeFresh")));
        ASSERT_TRUE(use(QStringLiteral("nextButton")));
        ASSERT_EQ(screen(), LabScreen::wizard(3));
        ASSERT_TRUE(use(QStringLiteral("nextButton")));
        break;
    case WayIn::lookBack:
        ASSERT_TRUE(use(QStringLiteral("seeItNow")));
        break;
    }
    if (HasFatalFailure()) return;
    ASSERT_EQ(screen(), LabScreen::wizard(4));
    const LabDraft plan = labPage()->state().draft();

    exit.leave(*this);
    if (HasFatalFailure()) return;
    // Alive, and the event loop goes on turning with the screen it left.
    settle(8);
    ASSERT_TRUE(window->isVisible());

    const std::vector<LabExperiment> tests = stored();
    const std::vector<LabExperiment>& held = model->labExperiments();
    if (exit.stored) {
        ASSERT_EQ(tests.size(), 1u);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(tests.front().id, held.front().id);
        EXPECT_EQ(tests.front().status, *exit.stored);
        EXPECT_EQ(tests.front().mode, *exit.mode);
        EXPECT_EQ(tests.front().change, plan.change);
        EXPECT_EQ(tests.front().metric, plan.metric);
    } else {
        EXPECT_TRUE(tests.empty());
        EXPECT_TRUE(held.empty());
    }

    // The screen it ends on, on show in the window.
    ASSERT_EQ(labPage(), window->findChild<LabPage*>());
    ASSERT_EQ(screen().kind, exit.kind);
    switch (exit.kind) {
    case LabScreen::Kind::detail: {
        EXPECT_EQ(screen().testID, held.front().id);
        auto* name = shown<QLabel>(QStringLiteral("detailName"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->accessibleName().isEmpty() ? name->text() : name->accessibleName(),
                  held.front().name);
        EXPECT_EQ(shown(QStringLiteral("draftCard")) != nullptr,
                  *exit.stored == LabExperiment::Status::draft);
        // The focus went along into the test's page, at its first control
        // ("‹ Lab"): the next Tab goes on there, not from "Lab" in the
        // sidebar, and the next keys rename nothing out of sight.
        {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus) << "nothing has the focus";
            QWidget* detail = shown(QStringLiteral("labDetail"));
            ASSERT_TRUE(detail);
            EXPECT_TRUE(detail->isAncestorOf(focus))
                << "the focus is on " << focus->objectName().toStdString() << " ("
                << focus->accessibleName().toStdString() << ")";
            EXPECT_EQ(focus->objectName(), QStringLiteral("detailBack"));
        }
        break;
    }
    case LabScreen::Kind::home:
        EXPECT_TRUE(shown(QStringLiteral("labHome")));
        EXPECT_TRUE(shown(QStringLiteral("noTests")));
        EXPECT_EQ(labPage()->state().draft(), plan); // Cancel leaves the plan alone
        // By keyboard, the focus stays in the Lab: on its list, not in the sidebar.
        if (how == Input::keyboard) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus) << "nothing has the focus";
            EXPECT_TRUE(shown(QStringLiteral("labHome"))->isAncestorOf(focus))
                << "the focus is on " << focus->objectName().toStdString() << " ("
                << focus->accessibleName().toStdString() << ")";
        }
        break;
    case LabScreen::Kind::wizard:
        EXPECT_EQ(screen().step, exit.step);
        EXPECT_TRUE(shown(QStringLiteral("labWizard")));
        EXPECT_TRUE(shown(QStringLiteral("step%1").arg(exit.step)));
        EXPECT_EQ(labPage()->state().draft(), plan);
        break;
    }
    picture(QStringLiteral("exit-%1").arg(QLatin1String(exit.name)));
}

INSTANTIATE_TEST_SUITE_P(Lab, LabJourneyTest,
                         testing::Combine(testing::ValuesIn(exits),
                                          testing::Values(Input::mouse, Input::keyboard)),
                         [](const testing::TestParamInfo<std::tuple<WizardExit, Input>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    inputName(std::get<1>(info.param));
                         });

// ---- Journeys after the wizard ----

class LabLaterJourneyTest : public LabJourneyFixture, public testing::WithParamInterface<Input> {};

// A draft saved today and started on a later visit to the Lab.
TEST_P(LabLaterJourneyTest, ADraftSavedAndStartedLater) {
    launch(GetParam());
    walkToStepFour();
    ASSERT_TRUE(use(QStringLiteral("saveDraftButton")));
    ASSERT_EQ(stored().size(), 1u);
    const QString id = stored().front().id;
    EXPECT_EQ(stored().front().status, LabExperiment::Status::draft);

    // Elsewhere for a while, then back to the Lab and the draft from the list.
    ASSERT_TRUE(use(QStringLiteral("detailBack")));
    ASSERT_EQ(screen(), LabScreen::home());
    pickInSidebar(QStringLiteral("routines"));
    pickInSidebar(QStringLiteral("lab"));
    ASSERT_TRUE(use(QStringLiteral("testRow"), stored().front().name));
    ASSERT_EQ(screen(), LabScreen::detail(id));
    ASSERT_TRUE(use(QStringLiteral("draftStart")));
    settle(8);

    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().id, id);
    EXPECT_EQ(stored().front().status, LabExperiment::Status::running);
    EXPECT_EQ(screen(), LabScreen::detail(id));
    EXPECT_FALSE(shown(QStringLiteral("draftCard")));
    picture(QStringLiteral("draft-started"));
}

// A draft's "Expect it" changed with the keys, twice: the page is drawn
// anew with the choice, and the keyboard stays on the picker made in its
// place, with its ring, where it stood in the view; the draft keeps the
// choice.
TEST_F(LabJourneyFixture, ExpectItChangedByKeysKeepsTheKeyboard) {
    launch(Input::keyboard);
    walkToStepFour();
    ASSERT_TRUE(use(QStringLiteral("saveDraftButton")));
    ASSERT_EQ(stored().size(), 1u);
    ASSERT_EQ(stored().front().status, LabExperiment::Status::draft);
    ASSERT_EQ(screen(), LabScreen::detail(stored().front().id));
    // The picker: the menu button whose list is "Expect it"'s.
    const auto picker = [this]() -> QWidget* {
        for (QMenu* menu : window->findChildren<QMenu*>(QStringLiteral("expectMenu")))
            if (menu->parentWidget() && menu->parentWidget()->isVisible()) return menu->parentWidget();
        return nullptr;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "change " << round + 1);
        QWidget* pick = picker();
        ASSERT_TRUE(pick);
        ASSERT_TRUE(tabTo(pick));
        const int at = pick->mapTo(window.get(), QPoint()).y();
        const std::optional<qint64> before = stored().front().expectedWindow;
        // Space opens its list; Down to another choice and Return pick it.
        ASSERT_TRUE(person::pickAnotherBySpace(pick, qobject_cast<QToolButton*>(pick)->text(), window.get()));
        settle();
        ASSERT_NE(stored().front().expectedWindow, before) << "no choice was made";

        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "nothing has the focus";
        EXPECT_EQ(focus, picker()) << "the focus is on " << focuswalk::describe(focus).toStdString();
        EXPECT_TRUE(kit::focusShows(focus) && ringShows())
            << "no ring on " << focuswalk::describe(focus).toStdString();
        EXPECT_TRUE(person::focusLandsInView());
        EXPECT_NEAR(focus->mapTo(window.get(), QPoint()).y(), at, 2) << "the page moved under the picker";
    }
    person::saveLooks(window.get(), QStringLiteral("lab-journeys/expect-changed"), {QSize(1100, 720)});
    // Drawn again in each look: still on the picker, with its ring.
    EXPECT_EQ(QApplication::focusWidget(), picker());
    EXPECT_TRUE(ringShows());
    ASSERT_TRUE(window->isVisible());
}

// A test in the list reached with Tab opens with Return as with Space, its
// page at the top with the focus on "‹ Lab".
TEST_F(LabJourneyFixture, ReturnOnATestInTheListOpensIt) {
    launch(Input::keyboard);
    walkToStepFour();
    ASSERT_TRUE(use(QStringLiteral("startTestButton")));
    ASSERT_TRUE(use(QStringLiteral("detailBack")));
    ASSERT_EQ(screen(), LabScreen::home());
    ASSERT_EQ(stored().size(), 1u);
    const LabExperiment test = stored().front();
    ASSERT_TRUE(tabTo(shown(QStringLiteral("testRow"), test.name)));
    press(Qt::Key_Return);
    ASSERT_EQ(screen(), LabScreen::detail(test.id));
    EXPECT_TRUE(person::focusLandsInView());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->objectName(), QStringLiteral("detailBack"));
    picture(QStringLiteral("return-on-a-test"));
}

// A test opened from the list and a note added to it through its sheet.
TEST_P(LabLaterJourneyTest, ATestOpenedAndANoteAdded) {
    launch(GetParam());
    walkToStepFour();
    ASSERT_TRUE(use(QStringLiteral("startTestButton")));
    ASSERT_TRUE(use(QStringLiteral("detailBack")));
    ASSERT_EQ(stored().size(), 1u);
    const LabExperiment test = stored().front();
    ASSERT_TRUE(use(QStringLiteral("testRow"), test.name));
    ASSERT_EQ(screen(), LabScreen::detail(test.id));

    ASSERT_TRUE(use(QStringLiteral("addNote")));
    QDialog* sheet = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        sheet = qobject_cast<QDialog*>(QApplication::activeWindow());
        return sheet && sheet->objectName() == QStringLiteral("noteSheet");
    }));
    auto* field = sheet->findChild<QPlainTextEdit*>(QStringLiteral("noteField"));
    ASSERT_TRUE(field);
    if (how == Input::mouse)
        ASSERT_TRUE(clickOn(field));
    else
        ASSERT_TRUE(tabTo(field));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Late dinner out"));
    settle();
    QWidget* add = sheet->findChild<QPushButton*>(QStringLiteral("noteAdd"));
    ASSERT_TRUE(how == Input::mouse ? clickOn(add) : spaceOn(add));
    ASSERT_TRUE(settleUntil([&] { return !QApplication::activeModalWidget(); }));
    settle(4);

    ASSERT_EQ(stored().size(), 1u);
    ASSERT_EQ(stored().front().notes.size(), 1u);
    EXPECT_EQ(stored().front().notes.front().text, QStringLiteral("Late dinner out"));
    EXPECT_EQ(stored().front().notes.front().date, QStringLiteral("2026-12-14"));
    EXPECT_EQ(screen(), LabScreen::detail(test.id));
    auto* shownNote = shown<QLabel>(QStringLiteral("noteText"));
    ASSERT_TRUE(shownNote);
    EXPECT_EQ(shownNote->text(), QStringLiteral("Late dinner out"));
    picture(QStringLiteral("note-added"));
}

// A running test ended early, its button scrolled into view far down the
// page: the page made anew stays where it was scrolled, with the focus on a
// control of it in view (not on the page, nor out of sight at its top).
TEST_P(LabLaterJourneyTest, EndingEarlyKeepsThePlaceAndTheFocus) {
    launch(GetParam());
    // The smallest window, where the page scrolls in either look.
    window->resize(880, 560);
    settle();
    walkToStepFour();
    ASSERT_TRUE(use(QStringLiteral("startTestButton")));
    ASSERT_EQ(stored().size(), 1u);
    QWidget* end = shown(QStringLiteral("endEarly"));
    ASSERT_TRUE(end);
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("labScroll"));
    ASSERT_TRUE(scroll);
    if (how == Input::keyboard) {
        ASSERT_TRUE(tabTo(end));
    } else {
        person::scrollTo(end);
    }
    settle();
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the button stands in the first view: nothing to keep";
    const int stood = end->mapTo(scroll->viewport(), QPoint()).y();
    ASSERT_TRUE(how == Input::mouse ? clickOn(end) : spaceOn(end));
    settle(8);

    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().status, LabExperiment::Status::ended);
    EXPECT_FALSE(shown(QStringLiteral("endEarly")));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing has the focus";
    // The result the ended test shows now stands above: the page keeps its
    // place by the row the person was in, the focus where "End early" stood
    // (as near as the page's length lets it).
    const QScrollBar* bar = scroll->verticalScrollBar();
    const int stands = focus->mapTo(scroll->viewport(), QPoint()).y();
    if (bar->value() < bar->maximum())
        EXPECT_NEAR(stands, stood, 2) << "scrolled from " << scrolled << " to " << bar->value();
    else
        EXPECT_GE(stands, stood - 2) << "scrolled from " << scrolled << " to the end";
    EXPECT_GT(bar->value(), 0) << "back at the page's top";
    QWidget* detail = shown(QStringLiteral("labDetail"));
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isAncestorOf(focus)) << focuswalk::describe(focus).toStdString();
    EXPECT_TRUE(person::focusLandsInView());
    EXPECT_EQ(kit::focusShows(focus) || ringShows(), how == Input::keyboard)
        << focuswalk::describe(focus).toStdString();
    picture(QStringLiteral("ended-early"));
    if (how == Input::keyboard) person::saveLooks(window.get(), QStringLiteral("lab-journeys/ended-early"));
}

// The steps as "Next" shows them, in both looks at both sizes, for a look.
TEST_F(LabJourneyFixture, TheStepsNextShowsForALook) {
    launch(Input::keyboard);
    ASSERT_TRUE(use(QStringLiteral("startButton")));
    ASSERT_TRUE(use(QStringLiteral("changeCard"), QStringLiteral("Magnesium")));
    ASSERT_TRUE(use(QStringLiteral("metricCard"), QStringLiteral("Deep sleep")));
    for (int step = 2; step <= 4; ++step) {
        ASSERT_TRUE(use(QStringLiteral("nextButton")));
        ASSERT_EQ(screen(), LabScreen::wizard(step));
        // On the step's tile, as Next leaves it, for the pictures.
        ASSERT_TRUE(tabTo(shown(QStringLiteral("stepButton%1").arg(step)), true));
        person::saveLooks(window.get(), QStringLiteral("lab-journeys/step%1-after-next").arg(step));
    }
}

// The look switched at each step of an open wizard: the wizard follows it,
// keeps its step and plan, and still starts the test.
TEST_P(LabLaterJourneyTest, TheLookSwitchedWhileTheWizardIsOpen) {
    launch(GetParam());
    bool dark = GetParam() == Input::keyboard;
    const auto switchLook = [&] {
        dark = !dark;
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        settle(6);
    };
    ASSERT_TRUE(use(QStringLiteral("startButton")));
    ASSERT_TRUE(use(QStringLiteral("changeCard"), QStringLiteral("Magnesium")));
    switchLook();
    ASSERT_TRUE(use(QStringLiteral("metricCard"), QStringLiteral("Deep sleep")));
    for (int step = 2; step <= 4; ++step) {
        ASSERT_TRUE(use(QStringLiteral("nextButton")));
        switchLook();
        ASSERT_EQ(screen(), LabScreen::wizard(step));
        ASSERT_TRUE(labPage()->state().draft().change.has_value());
        // Drawn again in the new look: the current step's title in its text colour.
        QWidget* current = shown(QStringLiteral("stepButton%1").arg(step));
        ASSERT_TRUE(current);
        QLabel* title = nullptr;
        for (QLabel* l : current->findChildren<QLabel*>())
            if (!l->text().isEmpty() && l->objectName() != QStringLiteral("stepBadge")) title = l;
        ASSERT_TRUE(title);
        EXPECT_EQ(title->palette().color(QPalette::WindowText), kit::Design::primary(window->palette()))
            << (dark ? "dark" : "light") << " at step " << step;
        EXPECT_EQ(staleInks(shown(QStringLiteral("labWizard")), dark ? lightPalette() : darkPalette()),
                  QStringList())
            << (dark ? "dark" : "light") << " at step " << step;
    }
    picture(QStringLiteral("look-switched-step4"));
    ASSERT_TRUE(use(QStringLiteral("startTestButton")));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().status, LabExperiment::Status::running);
    EXPECT_EQ(screen(), LabScreen::detail(stored().front().id));
    // And on the test's own page, twice: every text and link follows.
    for (int round = 0; round < 2; ++round) {
        switchLook();
        QWidget* detail = shown(QStringLiteral("labDetail"));
        ASSERT_TRUE(detail);
        EXPECT_EQ(staleInks(detail, dark ? lightPalette() : darkPalette()), QStringList())
            << "switched to " << (dark ? "dark" : "light");
    }
    EXPECT_TRUE(shown(QStringLiteral("detailName")));
    picture(QStringLiteral("look-switched-started"));
}

INSTANTIATE_TEST_SUITE_P(Lab, LabLaterJourneyTest, testing::Values(Input::mouse, Input::keyboard),
                         [](const testing::TestParamInfo<Input>& info) { return inputName(info.param); });

} // namespace
} // namespace vitrel::test::labjourney
