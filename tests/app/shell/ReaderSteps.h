#pragma once

// What the reader tests share, in the app and on the accessibility bus: the
// looks they run the real window in, the words a card shows, and a window
// opened from the menu bar by keys.

#include "PersonInput.h"
#include "app/model/AppModel.h"
#include "report/records/ReportRoutine.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QChar>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWidget>
#include <Qt>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace vitrel::test {

// A look a reader test runs in: light or dark, at a window size.
struct ReaderLook {
    const char* name;
    bool dark;
    QSize size;
};

inline void PrintTo(const ReaderLook& look, std::ostream* out) {
    *out << look.name;
}

// Light at the default size and dark at the smallest.
inline const ReaderLook kReaderLooks[] = {{"light", false, QSize(1100, 720)},
                                          {"dark", true, QSize(880, 560)}};

inline std::string readerLookName(const testing::TestParamInfo<ReaderLook>& info) {
    return info.param.name;
}

// The words a card shows a person: its labels' texts, whole where cut to
// fit, a link's closing "›" aside.
inline QStringList wordsShownOn(const QWidget* card) {
    QStringList out;
    for (const QLabel* label : card->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(card) || label->text().isEmpty()) continue;
        QString word = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        if (Qt::mightBeRichText(word)) word = QTextDocumentFragment::fromHtml(word).toPlainText();
        word = word.simplified();
        if (word.endsWith(QChar(0x203A))) word = word.chopped(1).trimmed();
        if (!word.isEmpty()) out << word;
    }
    return out;
}

// The items of the Vitrel and Help menus that open a window of their own.
inline bool opensAWindow(const QAction* item) {
    const QString name = item->objectName();
    return name == QLatin1String("aboutAction") || name == QLatin1String("whatsNewAction") ||
           name == QLatin1String("feedbackAction") || name == QLatin1String("settingsAction") ||
           name == QLatin1String("helpAboutAction");
}

inline bool isAppOrHelpMenu(const QMenu* menu) {
    return menu && (menu->objectName() == QLatin1String("appMenu") ||
                    menu->objectName() == QLatin1String("helpMenu"));
}

// Picks `item` of the menu under `top` by keys as a person does (Alt, the
// arrows to its menu, Down to the item, Return) and waits for the window it
// opens to take the keys: that window, or nullptr with the step that failed.
inline QWidget* openFromMenuBarByKeys(QMainWindow* window, QAction* top, QAction* item) {
    person::press(Qt::Key_Alt);
    for (int i = 0; i < 4 && window->menuBar()->activeAction() != top; ++i)
        person::press(Qt::Key_Right);
    if (window->menuBar()->activeAction() != top) {
        ADD_FAILURE() << "the arrows do not reach the menu";
        return nullptr;
    }
    person::press(Qt::Key_Down);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || menu != top->menu()) {
        ADD_FAILURE() << "Down does not open the menu";
        return nullptr;
    }
    for (int i = 0; i < 12 && menu->activeAction() != item; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    if (menu->activeAction() != item) {
        ADD_FAILURE() << "Down does not reach the item";
        return nullptr;
    }
    QTest::keyClick(menu, Qt::Key_Return);
    QWidget* opens = nullptr;
    if (!person::settleUntil([&] {
            QWidget* active = QApplication::activeWindow();
            opens = active && active != window ? active : nullptr;
            return opens != nullptr;
        })) {
        ADD_FAILURE() << "no window takes the keys";
        return nullptr;
    }
    return opens;
}

// Selects a built-in routine with its "When it runs" and its look chosen
// inside their rows of segments, neither first nor last; false when there
// is none.
inline bool selectRoutineChosenMidRow(AppModel& m) {
    std::optional<ReportRoutine> routine = m.routine(QStringLiteral("builtin.caffeine_bedtime"));
    if (!routine) return false;
    routine->cadence = ReportRoutine::Cadence::daily;
    routine->personality = QStringLiteral("analytical");
    m.saveRoutine(*routine);
    m.setSelectedRoutineID(routine->id);
    return true;
}

// The segments a row shows, in order.
inline QList<QAbstractButton*> shownSegments(const QWidget* row) {
    QList<QAbstractButton*> segments;
    for (QAbstractButton* b : row->findChildren<QAbstractButton*>())
        if (b->isVisible()) segments << b;
    return segments;
}

// The segment chosen, or nullptr.
inline QAbstractButton* chosenSegment(const QList<QAbstractButton*>& segments) {
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* b : segments)
        if (b->isChecked()) chosen = b;
    return chosen;
}

// From `chosen`, Shift+Tab out of `row` to the control before it: whether
// the keyboard left the row.
inline bool backTabOutOf(const QWidget* row, QWidget* chosen) {
    person::scrollTo(chosen);
    chosen->setFocus(Qt::TabFocusReason);
    person::settle();
    for (int i = 0; i < 6 && QApplication::focusWidget() && row->isAncestorOf(QApplication::focusWidget());
         ++i)
        person::press(Qt::Key_Backtab, Qt::ShiftModifier);
    return !row->isAncestorOf(QApplication::focusWidget());
}

// Closes a window a menu opened, as Escape or its close button would.
inline void closeOpened(QWidget* opens) {
    if (auto* dialog = qobject_cast<QDialog*>(opens))
        dialog->reject();
    else
        opens->close();
}

} // namespace vitrel::test
