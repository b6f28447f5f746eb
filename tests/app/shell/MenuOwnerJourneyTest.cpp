// A menu open on a control its page makes anew or replaces, driven as a
// person drives it in the real main window: a report card's menu while a
// report run held by the local model (a fake Ollama on 127.0.0.1) finishes
// and Home is made anew; a chat row's menu while the chat's answer comes in
// to the chat its row stands for, the row kept (the menu stays, and Escape
// closes it having chosen nothing); the "Also watch" menu of a Lab test's
// plan while the Lab's tests change and its rows are made anew. Then the
// buttons' menus: a draft's "Expect it" while everything is forgotten. Each
// by a right-click or a click and by Shift+F10 or Space. The app lives, the
// menu goes with its control, and nothing is hidden, deleted, stored or
// chosen by a menu of a control that went, nor by the keys pressed after it.
// "New routine" on the routine's own page, a Lab draft's "Also watch" and
// the chat's model, open while a held "Run now" finishes (the person who
// opened a menu no longer waits for its report), stay open on a page that
// stays. A report card's menu opened by the Menu key or Shift+F10 while
// the card's own routine runs again: the keyboard is on the card made in its
// place, and the keys after it ask nothing. The menus' pictures are saved
// (light by mouse or the Menu key, dark by Shift+F10 or Space).
#include "HeldModelJourney.h"
#include "JourneySteps.h"
#include "PersonInput.h"
#include "RuleMadeReport.h"
#include "WindowFixture.h"

#include "app/Palettes.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "app/kit/keys/FocusRing.h"
#include "app/model/ArchiveDialogs.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "lab/LabStore.h"
#include "report/records/ReportRoutine.h"
#include "report/runs/ReportBook.h"
#include "stores/ChatStore.h"
#include "support/FakeHttpServer.h"
#include "support/LabHistory.h"
#include "support/Printers.h"

#include <QCoro/QCoroTask>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vitrel::test::menuowner {

// Declared here, so that these hide any helper of the same name in the batch.
using person::bringToFront;
using person::clickOn;
using person::settle;
using person::settleUntil;

constexpr int kOwnerWait = 20'000;

namespace {

// The control whose menu is open; for a button, what replaces its page or
// makes it anew is said with it.
enum class Owner {
    reportCard,
    chatRow,
    labPlan,
    newRoutineAsRunNowEnds,
    draftAlsoWatchAsRunNowEndsElsewhere,
    draftExpectItAsEverythingIsForgotten,
    chatModelAsRunNowEndsElsewhere,
};
// The keyboard: Shift+F10 for a control's menu, Space for a button's; or the Menu key.
enum class Input { mouse, keyboard, menuKey };

struct MenuCase {
    Owner owner;
    Input how;
};

std::string caseName(const MenuCase& c) {
    const char* owner = "";
    switch (c.owner) {
    case Owner::reportCard:
        owner = "reportCard";
        break;
    case Owner::chatRow:
        owner = "chatRow";
        break;
    case Owner::labPlan:
        owner = "labPlan";
        break;
    case Owner::newRoutineAsRunNowEnds:
        owner = "newRoutineAsRunNowEnds";
        break;
    case Owner::draftAlsoWatchAsRunNowEndsElsewhere:
        owner = "draftAlsoWatchAsRunNowEndsElsewhere";
        break;
    case Owner::draftExpectItAsEverythingIsForgotten:
        owner = "draftExpectItAsEverythingIsForgotten";
        break;
    case Owner::chatModelAsRunNowEndsElsewhere:
        owner = "chatModelAsRunNowEndsElsewhere";
        break;
    }
    const char* how = c.how == Input::mouse      ? "ByMouse"
                      : c.how == Input::keyboard ? "ByKeyboard"
                                                 : "ByMenuKey";
    return std::string(owner) + how;
}

void PrintTo(const MenuCase& c, std::ostream* out) {
    *out << caseName(c);
}

// Answers "Forget Everything" as the person does: yes.
class ForgetConfirmed : public ArchiveDialogs {
public:
    std::optional<QString> savePath(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openPath(const QString&) override { return std::nullopt; }
    void alert(const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&, const QString&) override { return true; }
};

QMenu* openMenuNamed(const QString& name) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() && menu->objectName() == name ? menu : nullptr;
}

// What happens while the menu is open, run by a timer in whatever event
// loop runs then (the app's, or a menu's own): once the menu shows, its
// picture is taken and the held work let go; once the control is made
// anew, a menu still open is noted, what the person does next is done
// (`then`), and a menu open still is closed.
struct MenuWatch {
    QString menuName;
    std::function<void(QMenu*)> shown;
    std::function<void()> letGo;
    std::function<bool()> madeAnew;
    std::function<void()> then;
    bool letGone = false;
    bool done = false;
    bool stillOpen = false;
    int after = 0;
    QTimer timer;

    void start() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.start();
    }
    void tick() {
        if (done) return;
        if (!letGone) {
            if (QMenu* menu = openMenuNamed(menuName)) {
                letGone = true;
                if (shown) shown(menu);
                letGo();
            }
            return;
        }
        // A few turns of the loop after: time for a menu left open to show it.
        if (!madeAnew() || ++after < 5) return;
        done = true;
        timer.stop();
        stillOpen = QApplication::activePopupWidget() != nullptr;
        if (then) then();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
};

class MenuOwnerJourney : public HeldModelJourney, public testing::WithParamInterface<MenuCase> {
protected:
    MenuWatch watch;
    bool routinesChecked = false; // the routines' pass has ended
    bool menuStays = false;       // the menu's control stands through the change

    void TearDown() override {
        watch.timer.stop();
        HeldModelJourney::TearDown();
    }

    bool byMouse() const { return GetParam().how == Input::mouse; }
    // Dark by Shift+F10 or Space, light by the mouse or the Menu key.
    bool dark() const { return GetParam().how == Input::keyboard; }

    MainWindow& start(const PhoneLibrary& library, bool archive) {
        return HeldModelJourney::start(library, archive, dark());
    }

    // The control's menu asked for as the case asks: a right-click at its
    // place, or Shift+F10 or the Menu key with the keyboard on it. Returns once the input is
    // taken, which a menu with an event loop of its own holds up until it closes.
    testing::AssertionResult askMenu(QWidget* control) {
        if (byMouse()) return clickOn(control, Qt::RightButton);
        keysBack();
        control->setFocus(Qt::TabFocusReason);
        settle();
        if (!control->hasFocus()) return testing::AssertionFailure() << "the keyboard is not on the control";
        if (GetParam().how == Input::menuKey) {
            person::menuKey(window.get());
        } else {
            QTest::keyClick(window->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
            settle();
        }
        return testing::AssertionSuccess();
    }

    // The picture of the window with the menu over it, beside the test program.
    void saveMenuShot(QMenu* menu, const QString& file) const {
        QPixmap shot = window->grab();
        QPainter p(&shot);
        p.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
        p.end();
        const QString at =
            QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral("journeys/%1-%2.png")
                              .arg(file, dark() ? QStringLiteral("dark") : QStringLiteral("light")));
        QDir().mkpath(QFileInfo(at).absolutePath());
        EXPECT_TRUE(shot.save(at)) << at.toStdString();
    }

    // Waits for the watch to see the control made anew.
    void waitForWatch() {
        ASSERT_TRUE(settleUntil([this] { return watch.done; }, kOwnerWait))
            << "menu seen: " << watch.letGone << "; made anew: " << (watch.madeAnew && watch.madeAnew());
        settle();
        if (menuStays) {
            EXPECT_TRUE(watch.stillOpen) << "the menu went while its control stands";
            return;
        }
        EXPECT_FALSE(watch.stillOpen) << "the menu stayed open on a control made anew";
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_TRUE(window->isVisible());
    }

    // The window has the keys again once a menu over it is gone, as a window
    // manager gives them back: the offscreen platform makes a menu the active
    // window as it shows, and on a busy machine may do so only once it has
    // closed, leaving no window active.
    void keysBack() {
        if (!QApplication::activePopupWidget() && QApplication::activeWindow() != window.get()) {
            EXPECT_TRUE(bringToFront(window.get()));
        }
    }

    // The keyboard, after a menu opened by it: on `expected` where it stands,
    // else on a control of the window that a reader can name.
    void expectFocusNamed(QWidget* expected) {
        if (byMouse()) return;
        keysBack();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "nothing has the focus";
        EXPECT_EQ(focus->window(), window.get());
        EXPECT_TRUE(focus->isVisible());
        if (expected) {
            EXPECT_EQ(focus, expected) << focus->objectName().toStdString();
        } else {
            EXPECT_FALSE(focus->accessibleName().isEmpty() && !qobject_cast<QAbstractButton*>(focus))
                << "the keyboard is on an unnamed " << focus->metaObject()->className();
        }
    }

    // The button's menu opened as the case opens it (a click, or Space with
    // the keyboard on it), watched until what it waits for has happened.
    void openAndWatch(QToolButton* button) {
        watch.start();
        if (byMouse()) {
            ASSERT_TRUE(clickOn(button));
        } else {
            ASSERT_TRUE(person::spaceOn(button));
        }
        waitForWatch();
    }

    // The button's menu open while `change` replaces its page or makes it
    // anew (`replaced` tells when): the menu goes with the button, and Down,
    // Down and Return pressed after choose nothing in it (they go where the
    // keyboard is, and may move in the sidebar). Its picture is saved.
    void buttonMenuGoes(QToolButton* button, const QString& shot, std::function<void()> change,
                        std::function<bool()> replaced) {
        ASSERT_TRUE(button && button->menu());
        const QString menuName = button->menu()->objectName();
        ASSERT_FALSE(menuName.isEmpty());
        const QPointer<QToolButton> held = button;
        watch.menuName = menuName;
        watch.shown = [this, shot](QMenu* menu) { saveMenuShot(menu, shot); };
        watch.letGo = std::move(change);
        watch.madeAnew = [held, replaced = std::move(replaced)] {
            return replaced() && (!held || !held->isVisible());
        };
        watch.then = [this] {
            // Past the first entry, which may be the choice already made.
            QTest::keyClick(window->windowHandle(), Qt::Key_Down);
            QTest::keyClick(window->windowHandle(), Qt::Key_Down);
            QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        };
        openAndWatch(button);
    }

    // The button's menu open while "Run now" finishes on a page the person
    // left: the page and the menu stay, and Escape closes the menu, which
    // chose nothing, with the keyboard back on its button.
    void buttonMenuStays(QToolButton* button, const QString& shot) {
        ASSERT_TRUE(button && button->menu());
        const QString month = monthInReview();
        const Place there = model->place();
        menuStays = true;
        watch.menuName = button->menu()->objectName();
        watch.shown = [this, shot](QMenu* menu) { saveMenuShot(menu, shot); };
        watch.letGo = [this] { ollamaServer.release(); };
        watch.madeAnew = [this, month] { return model->readyReport(month).has_value(); };
        watch.then = [this] { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); };
        openAndWatch(button);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(settleUntil([] { return !QApplication::activePopupWidget(); }))
            << "Escape left the menu open";
        settle();
        EXPECT_EQ(model->place(), there) << "the report took the window";
        expectFocusNamed(button);
    }

    std::optional<LabExperiment> storedTest(const QString& id) const {
        for (const LabExperiment& t : model->labExperiments())
            if (t.id == id) return t;
        return std::nullopt;
    }

    void reportCard();
    void chatRow();
    void labPlan();
    void newRoutine();
    void draftAlsoWatch();
    void draftExpectIt();
    void chatModel();
};

void MenuOwnerJourney::reportCard() {
    start(nightsCutLastMonth(now.date()), false);
    const ReportRun shownRun = addRuleMadeReport(*model);
    click(QStringLiteral("home"));
    settle();

    // The routines' pass on their schedule, while the model is slow to answer.
    ollamaServer.hold("/api/chat");
    QCoro::connect(model->checkRoutines(false), model.get(), [this] { routinesChecked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ollamaServer.held() > 0; }, kOwnerWait))
        << "a run asks the model";
    ASSERT_FALSE(model->runningRoutines().isEmpty());
    const QString held = *model->runningRoutines().begin();

    // Home, with the report's card.
    click(QStringLiteral("home"));
    settle();
    ASSERT_EQ(model->place(), Place::home());
    const QString cardName = QStringLiteral("reportCard-") + shownRun.id;
    QPointer<QWidget> card = shown(cardName);
    ASSERT_TRUE(card) << "no card for the report";

    watch.menuName = QStringLiteral("reportCardMenu");
    watch.shown = [this](QMenu* menu) {
        EXPECT_TRUE(menu->actions().size() == 1 &&
                    menu->actions().front()->text() == QStringLiteral("Hide this report"));
        saveMenuShot(menu, QStringLiteral("report-card-menu"));
    };
    watch.letGo = [this] { ollamaServer.release(); };
    watch.madeAnew = [this, &card] { return !card && routinesChecked; };
    watch.start();
    ASSERT_TRUE(askMenu(card));
    waitForWatch();

    // The run is stored, Home shows its reports made anew, and nothing was hidden.
    EXPECT_FALSE(model->runs(held).empty()) << "the held run was not stored";
    const auto runs = model->reportBook().runs;
    EXPECT_TRUE(std::none_of(runs.begin(), runs.end(), [](const ReportRun& r) { return r.hidden; }))
        << "a report was hidden by the menu of a card that went";
    EXPECT_EQ(model->place(), Place::home());
    EXPECT_TRUE(shown(QStringLiteral("reportCards"))) << "Home shows no reports";
    // The report's card, where the new run did not take its place.
    expectFocusNamed(shown(cardName));
}

void MenuOwnerJourney::chatRow() {
    ChatSession chat = chatNamed(QStringLiteral("Sleep this fortnight"));
    chat.messages << turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))
                  << turn(QStringLiteral("assistant"), QStringLiteral("Much as usual."));
    ChatSession other = chatNamed(QStringLiteral("Training weeks"));
    other.messages << turn(QStringLiteral("user"), QStringLiteral("Compare my training weeks"))
                   << turn(QStringLiteral("assistant"), QStringLiteral("Much the same."));
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat, other}).ok());
    MainWindow& w = start(nightsCutLastMonth(now.date()), false);
    const QString key = SidebarKey::chat(chat.id);

    // The chat picked, and a question sent while the model is slow to answer.
    click(key);
    settle();
    ASSERT_EQ(model->place(), Place::chat(chat.id));
    auto* field = w.conversation()->findChild<QuestionField*>(QStringLiteral("questionField"));
    ASSERT_TRUE(clickOn(field));
    ollamaServer.hold("/api/chat");
    QTest::keyClicks(field, QStringLiteral("And this week?"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ollamaServer.held() > 0; }, kOwnerWait))
        << "the chat asks the model";
    settle();

    QTreeWidget* list = w.sidebar()->list();
    QTreeWidgetItem* row = w.sidebar()->item(key);
    ASSERT_TRUE(row);
    const auto answered = [this, &chat] {
        for (const ChatSession& s : model->sessions())
            if (s.id == chat.id) return s.messages.size() == 4 && model->waitingIDs().isEmpty();
        return false;
    };

    // The chat the question went to is first already: its row stands
    // through the answer, and so does its menu.
    menuStays = true;
    watch.menuName = QStringLiteral("chatMenu");
    watch.shown = [this](QMenu* menu) { saveMenuShot(menu, QStringLiteral("chat-row-menu")); };
    watch.letGo = [this] { ollamaServer.release(); };
    watch.madeAnew = answered;
    watch.then = [this] { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); };
    watch.start();
    if (byMouse()) {
        list->scrollToItem(row);
        const QPoint at = list->viewport()->mapTo(&w, list->visualItemRect(row).center());
        QTest::mouseClick(w.windowHandle(), Qt::RightButton, {}, at);
        settle();
    } else {
        list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        ASSERT_TRUE(askMenu(list));
    }
    waitForWatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(settleUntil([] { return !QApplication::activePopupWidget(); }))
        << "Escape left the menu open";
    settle();
    EXPECT_EQ(w.sidebar()->item(key), row) << "the row was made anew";

    // The answer is stored, and both chats stay.
    const QList<ChatSession> kept = ChatStore(dir.path(), systemClock()).load().chats;
    EXPECT_EQ(kept.size(), 2) << "a chat was deleted by the menu of a row that went";
    EXPECT_TRUE(w.sidebar()->item(key));
    EXPECT_TRUE(w.sidebar()->item(SidebarKey::chat(other.id)));
    expectFocusNamed(list);
}

void MenuOwnerJourney::labPlan() {
    start(labHistory(now.date(), 90), true);
    model->setAppleNote(std::nullopt);
    const LabCatalog& catalog = model->boards().labCatalog();
    const LabExperiment test = magnesiumLookBack(catalog, now.date(), QStringLiteral("SHOWN"),
                                                 QStringLiteral("Magnesium, looking back"));
    model->saveLab(test);
    click(QStringLiteral("lab"));
    settle();
    auto* page = qobject_cast<LabPage*>(window->currentPage());
    ASSERT_TRUE(page);
    page->state().setScreen(LabScreen::detail(test.id));
    settle();
    QPointer<QToolButton> edit = shown<QToolButton>(QStringLiteral("alsoEdit"));
    ASSERT_TRUE(edit);

    // Another test comes into the Lab's list (as from the other window) while the menu is open.
    watch.menuName = QStringLiteral("alsoMenu");
    watch.letGo = [this, &catalog] {
        model->saveLab(magnesiumLookBack(catalog, now.date(), QStringLiteral("OTHER"),
                                         QStringLiteral("Magnesium again"), 20));
    };
    watch.madeAnew = [&edit] { return !edit; };
    watch.start();
    if (byMouse()) {
        ASSERT_TRUE(clickOn(edit));
    } else {
        ASSERT_TRUE(person::spaceOn(edit));
    }
    waitForWatch();

    // Nothing was ticked or unticked by the menu of a row that went.
    ASSERT_EQ(model->labExperiments().size(), 2u);
    for (const LabExperiment& t : model->labExperiments())
        if (t.id == test.id) {
            EXPECT_EQ(t.alsoWatch, test.alsoWatch);
        }
    expectFocusNamed(nullptr);
}

void MenuOwnerJourney::newRoutine() {
    start(nightsCutLastMonth(now.date()), false);
    holdRunNow();
    if (HasFatalFailure()) return;
    const size_t routines = model->routines().size();
    buttonMenuStays(shown<QToolButton>(QStringLiteral("newRoutine")), QStringLiteral("new-routine-menu"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(model->routines().size(), routines) << "a routine was made by the menu Escape closed";
}

void MenuOwnerJourney::draftAlsoWatch() {
    start(nightsCut(labHistory(now.date(), 120), now.date()), true);
    const LabExperiment draft = labDraft();
    holdRunNow();
    if (HasFatalFailure()) return;
    showLabTest(draft.id);
    if (HasFatalFailure()) return;
    buttonMenuStays(shown<QToolButton>(QStringLiteral("alsoEdit")), QStringLiteral("also-watch-menu"));
    if (HasFatalFailure()) return;
    const std::optional<LabExperiment> kept = storedTest(draft.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->alsoWatch, draft.alsoWatch) << "the draft was changed by the menu of a page that went";
}

void MenuOwnerJourney::draftExpectIt() {
    start(labHistory(now.date(), 120), true);
    model->setArchiveDialogs(std::make_shared<ForgetConfirmed>());
    const LabExperiment draft = labDraft();
    showLabTest(draft.id);
    if (HasFatalFailure()) return;
    buttonMenuGoes(
        shown<QToolButton>(QStringLiteral("expectPicker")), QStringLiteral("expect-it-menu"),
        [this] { model->forgetEverything(); }, [this] { return model->labExperiments().empty(); });
    if (HasFatalFailure()) return;
    settle();
    EXPECT_TRUE(model->labExperiments().empty()) << "a forgotten draft came back by its menu";
    EXPECT_FALSE(QFile::exists(path(LabStore::fileName))) << "the Lab's tests were stored again";
}

void MenuOwnerJourney::chatModel() {
    ChatSession chat = chatNamed(QStringLiteral("Sleep this fortnight"));
    chat.messages << turn(QStringLiteral("user"), QStringLiteral("How did I sleep?"))
                  << turn(QStringLiteral("assistant"), QStringLiteral("Much as usual."));
    ASSERT_TRUE(ChatStore(dir.path(), systemClock()).save({chat}).ok());
    MainWindow& w = start(nightsCutLastMonth(now.date()), false);
    holdRunNow();
    if (HasFatalFailure()) return;
    click(SidebarKey::chat(chat.id));
    settle();
    ASSERT_EQ(model->place(), Place::chat(chat.id));
    const AdvisorModelKind chosen = model->model();
    buttonMenuStays(w.conversation()->findChild<QToolButton*>(QStringLiteral("modelMenu")),
                    QStringLiteral("chat-model-menu"));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(model->model() == chosen) << "another model was chosen by the menu of a chat that went: "
                                          << model->model().menuTitle().toStdString();
}

} // namespace

TEST_P(MenuOwnerJourney, TheMenuGoesWithItsControlMadeAnew) {
    switch (GetParam().owner) {
    case Owner::reportCard:
        return reportCard();
    case Owner::chatRow:
        return chatRow();
    case Owner::labPlan:
        return labPlan();
    case Owner::newRoutineAsRunNowEnds:
        return newRoutine();
    case Owner::draftAlsoWatchAsRunNowEndsElsewhere:
        return draftAlsoWatch();
    case Owner::draftExpectItAsEverythingIsForgotten:
        return draftExpectIt();
    case Owner::chatModelAsRunNowEndsElsewhere:
        return chatModel();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Owners, MenuOwnerJourney,
    testing::Values(MenuCase{Owner::reportCard, Input::mouse}, MenuCase{Owner::reportCard, Input::keyboard},
                    MenuCase{Owner::chatRow, Input::mouse}, MenuCase{Owner::chatRow, Input::keyboard},
                    MenuCase{Owner::labPlan, Input::mouse}, MenuCase{Owner::labPlan, Input::keyboard},
                    MenuCase{Owner::newRoutineAsRunNowEnds, Input::mouse},
                    MenuCase{Owner::newRoutineAsRunNowEnds, Input::keyboard},
                    MenuCase{Owner::draftAlsoWatchAsRunNowEndsElsewhere, Input::mouse},
                    MenuCase{Owner::draftAlsoWatchAsRunNowEndsElsewhere, Input::keyboard},
                    MenuCase{Owner::draftExpectItAsEverythingIsForgotten, Input::mouse},
                    MenuCase{Owner::draftExpectItAsEverythingIsForgotten, Input::keyboard},
                    MenuCase{Owner::chatModelAsRunNowEndsElsewhere, Input::mouse},
                    MenuCase{Owner::chatModelAsRunNowEndsElsewhere, Input::keyboard}),
    [](const testing::TestParamInfo<MenuCase>& info) { return caseName(info.param); });

// The card's own menu, while the card stands: Escape closes it and leaves
// the keyboard on the card; "Hide this report" hides the report, by a
// click or by the arrow keys and Return, and the book on disk says so.
namespace {

class CardMenuJourney : public MenuOwnerJourney {};

// Whether the book on disk holds the run, hidden.
bool storedHidden(const QString& file, const QString& id) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QJsonArray runs =
        QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("runs")).toArray();
    return std::any_of(runs.begin(), runs.end(), [&](const QJsonValue& run) {
        return run.toObject().value(QStringLiteral("id")).toString() == id &&
               run.toObject().value(QStringLiteral("hidden")).toBool();
    });
}

} // namespace

TEST_P(CardMenuJourney, TheCardsMenuHidesItsReport) {
    MainWindow& w = start(nightsCutLastMonth(now.date()), false);
    const ReportRun run = addRuleMadeReport(*model);
    click(QStringLiteral("home"));
    settle();
    const QString cardName = QStringLiteral("reportCard-") + run.id;
    QPointer<QWidget> card = shown(cardName);
    ASSERT_TRUE(card);
    const QString menuName = QStringLiteral("reportCardMenu");

    // What the person does in the menu runs once it shows, from a timer: a
    // menu with an event loop of its own holds up the input that opened it.
    const auto inMenu = [&](std::function<void(QMenu*)> step) {
        auto* poll = new QTimer(window.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, step, menuName, tries = 500]() mutable {
            QMenu* menu = openMenuNamed(menuName);
            if (!menu && --tries > 0) return;
            poll->stop();
            poll->deleteLater();
            if (menu) step(menu);
        });
        poll->start();
    };

    if (!byMouse()) {
        // Escape closes it: nothing hidden, and the keyboard back on the card.
        bool escaped = false;
        inMenu([&](QMenu*) {
            escaped = true;
            QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
        });
        ASSERT_TRUE(askMenu(card));
        ASSERT_TRUE(settleUntil([&] { return escaped && !QApplication::activePopupWidget(); }));
        settle();
        keysBack();
        // Home may have been made anew by a pass of its own meanwhile: the
        // keyboard is then on this report's card made anew.
        card = shown(cardName);
        ASSERT_TRUE(card) << "no card for the report";
        EXPECT_TRUE(card->hasFocus()) << "the keyboard left the card";
        EXPECT_FALSE(model->reportBook().runs.front().hidden);
    }

    QString offered;
    inMenu([&](QMenu* menu) {
        if (menu->actions().size() != 1) {
            menu->close();
            return;
        }
        QAction* hide = menu->actions().front();
        offered = hide->text();
        if (byMouse()) {
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(hide).center());
        } else {
            QTest::keyClick(w.windowHandle(), Qt::Key_Down);
            QTest::keyClick(w.windowHandle(), Qt::Key_Return);
        }
    });
    ASSERT_TRUE(askMenu(card));
    ASSERT_TRUE(settleUntil([&] { return !card; })) << "the hidden report's card stays";
    EXPECT_EQ(offered, QStringLiteral("Hide this report"));
    settle();
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_FALSE(shown(cardName));
    EXPECT_TRUE(storedHidden(path(ReportBook::fileName), run.id))
        << "the book on disk does not hide the report";
    EXPECT_EQ(model->place(), Place::home());
    EXPECT_TRUE(w.isVisible());
    expectFocusNamed(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Inputs, CardMenuJourney,
                         testing::Values(MenuCase{Owner::reportCard, Input::mouse},
                                         MenuCase{Owner::reportCard, Input::keyboard}),
                         [](const testing::TestParamInfo<MenuCase>& info) { return caseName(info.param); });

// A report card's own routine runs again while the card's menu is open by
// the keyboard (the Menu key in light at the default size, Shift+F10 in
// dark at the smallest): the new run's card comes first and the card goes,
// its menu with it. The keyboard is on the card made in its place, and
// Down, Down and Return pressed after, meant for the menu, ask nothing: no
// chat is made and the local model is not called.
namespace {

class CardRunJourney : public MenuOwnerJourney {};

TEST_P(CardRunJourney, TheKeysAfterTheMenuAskNothing) {
    MainWindow& w = start(nightsCutLastMonth(now.date()), false);
    if (dark()) w.resize(880, 560);
    const QString month = ReportRoutine::builtIns()[size_t(ReportRoutine::Template::monthReview)].id;
    // A report of "Month in review", and of two other routines after it.
    const ReportRun ran = addRuleMadeReport(*model, ReportRoutine::Template::monthReview);
    addRuleMadeReport(*model, ReportRoutine::Template::trainingRecovery);
    addRuleMadeReport(*model, ReportRoutine::Template::sleepWeek);
    click(QStringLiteral("home"));
    settle();
    ASSERT_EQ(homeReportCards(&w).size(), 3);
    QPointer<QWidget> card = shown(QStringLiteral("reportCard-") + ran.id);
    ASSERT_TRUE(card);
    ASSERT_EQ(homeReportCards(&w).back(), card.data()) << "the month's card is not the last";
    ASSERT_TRUE(person::tabTo(card));
    QScrollArea* page = nullptr;
    for (QWidget* up = card->parentWidget(); up && !page; up = up->parentWidget())
        page = qobject_cast<QScrollArea*>(up);
    ASSERT_TRUE(page);
    const QPoint scrolled(page->horizontalScrollBar()->value(), page->verticalScrollBar()->value());

    // The month reviewed again, while the model is slow to answer.
    ollamaServer.hold("/api/chat");
    bool again = false;
    QCoro::connect(model->runRoutine(month, ReportTrigger::monthly, false), model.get(),
                   [&again](const std::optional<ReportRun>&) { again = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ollamaServer.held() > 0; }, kOwnerWait))
        << "the run asks the model";
    const qsizetype chats = model->sessions().size();
    const auto calls = [this] {
        const QList<HttpRequest>& all = ollamaServer.requests();
        return std::count_if(all.begin(), all.end(),
                             [](const HttpRequest& r) { return r.target == "/api/chat"; });
    };
    // Where the keyboard is once the card went, before the keys.
    std::string landed = "nothing";
    bool inPlace = false;
    bool ringed = false;
    QPoint scrolledThen;
    QPixmap landedShot;
    qsizetype called = 0;
    watch.menuName = QStringLiteral("reportCardMenu");
    watch.shown = [this](QMenu* menu) { saveMenuShot(menu, QStringLiteral("report-card-run-menu")); };
    watch.letGo = [this] { ollamaServer.release(); };
    watch.madeAnew = [&] { return !card && again; };
    watch.then = [&] {
        QWidget* focus = QApplication::focusWidget();
        if (focus) landed = focuswalk::describe(focus).toStdString();
        const QList<QWidget*> now = homeReportCards(&w);
        inPlace = focus && now.size() == 3 && focus == now.back();
        ringed = focus && kit::focusShows(focus);
        scrolledThen = QPoint(page->horizontalScrollBar()->value(), page->verticalScrollBar()->value());
        landedShot = w.grab();
        called = calls();
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    };
    watch.start();
    ASSERT_TRUE(askMenu(card));
    waitForWatch();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(settleUntil([this] { return model->waitingIDs().isEmpty(); }, kOwnerWait));
    settle();

    EXPECT_EQ(model->runs(month).size(), 2u) << "the held run was not stored";
    EXPECT_TRUE(inPlace) << "the keyboard is on " << landed << ", not on the card in the old one's place";
    EXPECT_TRUE(ringed) << "no ring on " << landed;
    EXPECT_EQ(scrolledThen, scrolled) << "Home scrolled (sideways, down) as it was made anew";
    const QString shot = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("journeys/report-card-run-after-%1.png")
                                           .arg(dark() ? QStringLiteral("dark") : QStringLiteral("light")));
    EXPECT_TRUE(landedShot.save(shot)) << shot.toStdString();
    EXPECT_EQ(model->sessions().size(), chats) << "a chat was made by keys meant for the menu";
    EXPECT_EQ(calls(), called) << "the model was asked by keys meant for the menu";
    EXPECT_TRUE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Inputs, CardRunJourney,
                         testing::Values(MenuCase{Owner::reportCard, Input::menuKey},
                                         MenuCase{Owner::reportCard, Input::keyboard}),
                         [](const testing::TestParamInfo<MenuCase>& info) { return caseName(info.param); });

} // namespace
} // namespace vitrel::test::menuowner
