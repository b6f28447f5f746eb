// What the desktop's accessibility bus carries while a person changes the
// real windows' choices with the keys, heard as a screen reader hears it:
// each picker, stepper and date field of the pages, the Lab's wizard and
// builder, a draft, a note's sheet, the chat and Settings, changed with an
// arrow key, keeps the reader's focus on itself (or on itself made anew with
// the row it stands in), and says its new choice; no hidden list's row, no
// other control and no holder takes the focus, and only a control whose
// choice changed says so. Settings over the main window is heard alone. And
// no event of the session names a control or row that has gone, up to the
// quit.
#include "../../../bench/BenchLibrary.h"
#include "EveryChoiceFixture.h"
#include "PersonInput.h"

#include "app/FocusWalk.h"
#include "app/ReaderBus.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/lab/LabWizard.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/Sidebar.h"
#include "support/LabHistory.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// A value control, found again by its object name and what it sets when the
// choice made it anew.
struct ControlKey {
    QString objectName;
    QString label;
    bool operator==(const ControlKey&) const = default;
};

ControlKey keyOf(const QWidget* w) {
    return {w->objectName(), w->accessibleName()};
}

bool isValueControl(QWidget* w) {
    // A date field's own parts are no controls of their own.
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) return false;
    if (kit::picksByMenu(w)) return false; // changed through its menu, not an arrow key
    return !focuswalk::shownChoice(w).isNull();
}

QList<QWidget*> valueControls(QWidget* screen) {
    QList<QWidget*> out;
    for (QWidget* w : screen->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && isValueControl(w)) out << w;
    return out;
}

QWidget* findControl(QWidget* screen, const ControlKey& key) {
    for (QWidget* w : valueControls(screen))
        if (keyOf(w) == key) return w;
    return nullptr;
}

// What each value control of the window shows.
QMap<QString, QString> choicesIn(QWidget* window) {
    QMap<QString, QString> out;
    for (QWidget* w : valueControls(window))
        out.insert(w->objectName() + QLatin1Char('|') + w->accessibleName(), focuswalk::shownChoice(w));
    return out;
}

class ReaderFollowsTheKeysTest : public EveryChoiceFixture {
protected:
    std::optional<ReaderBus> bus;
    QStringList problems;
    QStringList changed; // the controls walked whose choice changed

    void TearDown() override {
        WindowFixture::TearDown();
        bus.reset();
    }

    // Each value control of `screen` given the focus as Tab gives it, changed
    // with an arrow key and changed back with the other, as a reader hears it.
    void walk(const QString& name, const std::function<QWidget*()>& screenNow) {
        QWidget* screen = screenNow();
        if (!screen) {
            problems << name + QStringLiteral(": no screen");
            return;
        }
        QList<ControlKey> keys;
        for (QWidget* w : valueControls(screen))
            if (!keys.contains(keyOf(w))) keys << keyOf(w);
        if (keys.isEmpty()) problems << name + QStringLiteral(": no value control");
        // Each changed one way first, so that the others' changes stand
        // while the next is changed (a row made anew keeps them), then back.
        QList<Qt::Key> first(keys.size(), Qt::Key_Down);
        for (const bool back : {false, true})
            for (qsizetype i = 0; i < keys.size(); ++i) {
                const ControlKey& key = keys[i];
                QWidget* control = findControl(screenNow(), key);
                if (!control) continue; // a choice before it took it off the screen
                const QString at =
                    name + QStringLiteral(" ") + focuswalk::describe(control) + QStringLiteral(": ");
                person::scrollTo(control);
                control->setFocus(Qt::TabFocusReason);
                person::settle();
                if (QApplication::focusWidget() != control) {
                    problems << at + QStringLiteral("takes no focus");
                    continue;
                }
                if (!back) first[i] = keyFor(control);
                press(at, key, control,
                      back ? (first[i] == Qt::Key_Up ? Qt::Key_Down : Qt::Key_Up) : first[i], screenNow);
            }
    }

    // Down, or Up where Down goes no further.
    static Qt::Key keyFor(QWidget* control) {
        if (auto* box = qobject_cast<QComboBox*>(control); box && box->currentIndex() == box->count() - 1)
            return Qt::Key_Up;
        if (auto* stepper = qobject_cast<kit::Stepper*>(control); stepper && !stepper->down()->isEnabled())
            return Qt::Key_Up;
        return Qt::Key_Down;
    }

    void press(const QString& at, const ControlKey& key, QWidget* control, Qt::Key k,
               const std::function<QWidget*()>& screenNow) {
        QWidget* win = control->window();
        const QMap<QString, QString> before = choicesIn(win);
        const QString was = focuswalk::shownChoice(control);
        const qsizetype mark = bus->mark();
        QTest::keyClick(control, k);
        person::settle();
        const QList<Heard> heard = bus->since(mark);
        const QString log = QStringLiteral("\n  heard:\n  ") +
                            ReaderBus::lines(heard).replace(QLatin1Char('\n'), QStringLiteral("\n  "));
        QWidget* screen = screenNow();
        QWidget* again = screen ? findControl(screen, key) : nullptr;
        if (!again) {
            problems << at + QStringLiteral("gone after the key") + log;
            return;
        }
        const QString shows = focuswalk::shownChoice(again);
        // The focus: on the control, or on it made anew; nothing else.
        for (const Heard& h : heard)
            if (h.type == QAccessible::Focus && (h.name != key.label || h.child >= 0 || !h.onShow))
                problems << at + QStringLiteral("the reader's focus goes to ") + ReaderBus::line(h) + log;
        if (QApplication::focusWidget() != again)
            problems << at + QStringLiteral("the keyboard is not on it after the key") + log;
        // The choice: said by the control whose choice changed, and only by one.
        const QMap<QString, QString> after = choicesIn(win);
        bool said = false;
        for (const Heard& h : heard) {
            if (h.type != QAccessible::TextUpdated && h.type != QAccessible::TextInserted &&
                h.type != QAccessible::TextRemoved)
                continue;
            const bool own = h.who.contains(key.objectName);
            said = said || (own && !h.said.isEmpty());
            if (own) continue;
            // Another value control of the window: only one whose choice
            // changed with this one may say so (a label's words are no choice).
            bool other = false;
            bool itChanged = false;
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                const QString name = it.key().section(QLatin1Char('|'), 0, 0);
                if (name.isEmpty() || !h.who.contains(name)) continue;
                other = true;
                itChanged = itChanged || before.value(it.key()) != it.value();
            }
            if (other && !itChanged)
                problems << at + QStringLiteral("another control says its choice changed: ") +
                                ReaderBus::line(h) + log;
        }
        if (shows != was) {
            changed << at;
            if (!said) problems << at + QStringLiteral("its new choice \"%1\" is not said").arg(shows) + log;
        }
        for (const QString& gone : bus->staleNamed())
            problems << at + QStringLiteral("a reader knows a gone control: ") + gone;
        for (const QString& row : std::as_const(bus->missingRows))
            problems << at + QStringLiteral("an event names a row that is not there: ") + row;
        bus->missingRows.clear();
    }
};

} // namespace

TEST_F(ReaderFollowsTheKeysTest, EveryPickerAndStepperChangedByKeysKeepsTheReaderOnIt) {
    AppModel& m = makeWithEveryChoice();
    open();
    ASSERT_TRUE(person::bringToFront(window.get()));
    bus.emplace();
    const auto page = [this] { return window->currentPage(); };
    place(QStringLiteral("training"));
    walk(QStringLiteral("training"), page);
    place(QStringLiteral("routines"));
    walk(QStringLiteral("routines"), page);
    const auto builder = [this](LabPageModel& s) {
        s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
        s.go(1);
        person::settle();
        if (auto* wizard = window->findChild<LabWizard*>()) wizard->selectKind(LabChange::Kind::measure);
    };
    lab(builder);
    walk(QStringLiteral("lab builder"), page);
    lab([](LabPageModel& s) {
        s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
        LabDraft fresh = s.draft();
        fresh.mode = LabExperiment::Mode::fresh;
        s.setDraft(fresh);
        s.go(2);
    });
    walk(QStringLiteral("lab from now"), page);
    // A running test's note sheet, with its day.
    QWidget* running = lab([](LabPageModel& s) { s.setScreen(LabScreen::detail(QStringLiteral("READY"))); });
    ASSERT_TRUE(running);
    auto* addNote = running->findChild<QPushButton*>(QStringLiteral("addNote"));
    ASSERT_TRUE(addNote);
    addNote->click();
    person::settle();
    QPointer<QDialog> sheet;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String("noteSheet"))
            sheet = qobject_cast<QDialog*>(top);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(person::bringToFront(sheet));
    walk(QStringLiteral("note sheet"), [&sheet]() -> QWidget* { return sheet; });
    sheet->reject();
    person::settle();
    QPointer<SettingsWindow> settings = SettingsWindow::open(m, window.get());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(person::bringToFront(settings));
    walk(QStringLiteral("settings"), [&settings]() -> QWidget* { return settings; });
    settings->close();
    person::settle();

    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // The walk changed the pickers a person meets, each with its keys.
    for (const char* what : {"Type", "Period", "Smallest change worth showing", "Model", "Number",
                             "Direction", "Value", "Day", "Default model"})
        EXPECT_TRUE(
            changed.join(QLatin1Char('\n')).contains(QStringLiteral("\"%1\"").arg(QLatin1String(what))) ||
            changed.join(QLatin1Char('\n')).contains(QLatin1String(what)))
            << what << " not changed by the walk; changed:\n"
            << changed.join(QLatin1Char('\n')).toStdString();
}

namespace {

bool isSpoken(QAccessible::Event type) {
    switch (type) {
    case QAccessible::Focus:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::ValueChanged:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::SelectionWithin:
        return true;
    default:
        return false;
    }
}

} // namespace

// The routine's editor behind Settings holds a Model picker that follows
// the default model: changed in Settings by keys, a reader hears Settings'
// picker alone, and ends on it with its new choice.
TEST_F(ReaderFollowsTheKeysTest, ADefaultModelChangedByKeysIsHeardFromSettingsAlone) {
    AppModel& m = makeWithEveryChoice();
    open();
    ASSERT_TRUE(person::bringToFront(window.get()));
    place(QStringLiteral("routines"));
    ASSERT_TRUE(window->findChild<QComboBox*>(QStringLiteral("routineModel")));
    QPointer<SettingsWindow> settings = SettingsWindow::open(m, window.get());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(person::bringToFront(settings));
    auto* picker = settings->findChild<QComboBox*>(QStringLiteral("defaultModel"));
    ASSERT_TRUE(picker);
    ASSERT_GT(picker->count(), 1);
    picker->setFocus(Qt::TabFocusReason);
    person::settle();
    bus.emplace();
    for (const Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        SCOPED_TRACE(k == Qt::Key_Down ? "Down" : "Up");
        const qsizetype mark = bus->mark();
        const QString was = picker->currentText();
        person::press(k);
        const QList<Heard> heard = bus->since(mark);
        for (const Heard& h : heard)
            if (isSpoken(h.type) && h.window != settings->objectName())
                ADD_FAILURE() << "heard from behind Settings: " << ReaderBus::line(h).toStdString();
        for (const Heard& h : bus->focusSince(mark))
            EXPECT_EQ(h.name, QStringLiteral("Default model")) << ReaderBus::line(h).toStdString();
        if (picker->currentText() != was) {
            bool said = false;
            for (const Heard& h : heard)
                said = said ||
                       (h.type == QAccessible::TextUpdated && h.who.contains(QLatin1String("defaultModel")) &&
                        h.said == picker->currentText());
            EXPECT_TRUE(said) << ReaderBus::lines(heard).toStdString();
        }
        EXPECT_EQ(QApplication::focusWidget(), picker);
    }
    settings->close();
    person::settle();
    EXPECT_TRUE(bus->staleNamed().isEmpty()) << bus->staleNamed().join(QLatin1Char('\n')).toStdString();
}

// The wizard's Next and a draft's "Expect it" make what stands around the
// keyboard anew: the reader's focus goes from the control pressed straight
// to where the keyboard lands, past no holder.
TEST_F(ReaderFollowsTheKeysTest, NextAndExpectItLandTheReaderPastNoHolder) {
    makeWithEveryChoice();
    open();
    ASSERT_TRUE(person::bringToFront(window.get()));
    lab([](LabPageModel& s) {
        s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
        s.go(1);
    });
    bus.emplace();
    auto* next = window->findChild<QPushButton*>(QStringLiteral("nextButton"));
    ASSERT_TRUE(next);
    person::scrollTo(next);
    next->setFocus(Qt::TabFocusReason);
    person::settle();
    qsizetype mark = bus->mark();
    person::press(Qt::Key_Space);
    // What waits in the event loop a little longer has run too.
    QTest::qWait(250);
    person::settle();
    QList<Heard> focus = bus->focusSince(mark);
    ASSERT_FALSE(focus.isEmpty()) << ReaderBus::lines(bus->since(mark)).toStdString();
    for (const Heard& h : focus)
        EXPECT_FALSE(h.name.isEmpty()) << "passes an unnamed holder: " << ReaderBus::line(h).toStdString();
    EXPECT_TRUE(focus.last().name.endsWith(QLatin1String("the current step")))
        << ReaderBus::line(focus.last()).toStdString();
    EXPECT_TRUE(focus.last().hasFocus);

    lab([](LabPageModel& s) { s.setScreen(LabScreen::detail(QStringLiteral("DRAFT"))); });
    auto* expect = window->findChild<QToolButton*>(QStringLiteral("expectPicker"));
    ASSERT_TRUE(expect);
    person::scrollTo(expect);
    expect->setFocus(Qt::TabFocusReason);
    person::settle();
    mark = bus->mark();
    // Space opens its list, which runs a loop of its own: Down and Return
    // pick from inside it.
    ASSERT_TRUE(person::pickAnotherBySpace(expect, expect->text(), window.get()));
    QTest::qWait(250);
    person::settle();
    focus = bus->focusSince(mark);
    ASSERT_FALSE(focus.isEmpty()) << ReaderBus::lines(bus->since(mark)).toStdString();
    for (const Heard& h : focus)
        EXPECT_FALSE(h.name.isEmpty()) << "passes an unnamed holder: " << ReaderBus::line(h).toStdString();
    EXPECT_EQ(focus.last().name, QStringLiteral("Expect it")) << ReaderBus::lines(focus).toStdString();
    EXPECT_TRUE(bus->staleNamed().isEmpty()) << bus->staleNamed().join(QLatin1Char('\n')).toStdString();
}

// A short session by keys (pages, a routine's pickers, the Lab's builder,
// Settings), then Ctrl+Q: a reader asking about anything an event named
// finds it there and valid, or gone for good; no event named a row that
// is not there.
TEST_F(ReaderFollowsTheKeysTest, AShortSessionNamesNothingGoneUpToTheQuit) {
    AppModel& m = makeWithEveryChoice();
    bool quit = false;
    hooks.quit = [&quit] { quit = true; };
    open();
    ASSERT_TRUE(person::bringToFront(window.get()));
    bus.emplace();
    const auto page = [this] { return window->currentPage(); };
    for (const char* key : {"home", "sleep", "training", "routines"}) {
        place(QString::fromLatin1(key));
        if (QWidget* first = kit::firstControl(window->currentPage())) {
            first->setFocus(Qt::TabFocusReason);
            person::settle();
            person::press(Qt::Key_Tab);
            person::press(Qt::Key_Down);
        }
    }
    place(QStringLiteral("training"));
    walk(QStringLiteral("training"), page);
    lab([this](LabPageModel& s) {
        s.openDescribed(s.catalog().stack.front().change, LabMetric::deep, QString());
        s.go(1);
        person::settle();
        if (auto* wizard = window->findChild<LabWizard*>()) wizard->selectKind(LabChange::Kind::measure);
    });
    walk(QStringLiteral("lab builder"), page);
    QPointer<SettingsWindow> settings = SettingsWindow::open(m, window.get());
    ASSERT_TRUE(person::bringToFront(settings));
    walk(QStringLiteral("settings"), [&settings]() -> QWidget* { return settings; });
    settings->close();
    person::settle();
    ASSERT_TRUE(person::bringToFront(window.get()));
    person::press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(quit);
    // As the app ends: its windows close and go.
    window->close();
    person::settle();
    window.reset();
    person::settle();
    EXPECT_TRUE(bus->staleNamed().isEmpty()) << bus->staleNamed().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(bus->missingRows.isEmpty()) << bus->missingRows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
