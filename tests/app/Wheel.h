#pragma once

// A wheel turned as a person turns it: the pointer resting on a widget, the
// event given to whatever the window shows under the pointer, as the window
// system delivers it (so the application hands it on to the parents of a
// widget that refuses it, and gives the focus to one that takes it so).

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

namespace vitrel::test {

// One notch is 120; a positive count turns the wheel away from the person
// (up the page), a negative one towards them (down the page).
inline void turnWheel(QWidget* over, int notches, QPoint at = QPoint(-1, -1)) {
    if (at == QPoint(-1, -1)) at = over->rect().center();
    QWidget* window = over->window();
    const QPoint inWindow = over->mapTo(window, at);
    QWidget* target = window->childAt(inWindow);
    if (!target) target = window;
    const QPoint local = target->mapFrom(window, inWindow);
    QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Given as QTest gives a key: sendEvent would mark it as the program's own.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
    QCoreApplication::processEvents();
}

} // namespace vitrel::test
