#pragma once

class QMenu;
class QPoint;
class QWidget;

// Shift+F10 opens the menu of what has the keyboard's focus, where the Menu
// key opens one: the desktop's other key for a context menu, which Qt on
// Linux leaves to each application.
namespace vitrel::kit {

// Once for the application (later calls do nothing; every window calls it):
// Shift+F10 asks the control with the focus for its menu, at the place the
// Menu key asks (a list's current row, a field's cursor, a control's
// middle); a control without one hands the ask on to what holds it.
void openMenusWithShiftF10();

// Shows `menu` at `globalPos` as the context menu of `owner`, a control its
// page may make anew while the menu is open (a card, a row of a list). It
// runs no event loop of its own: the call returns at once, and what the
// menu's actions do runs from their signals, connected by the caller with
// `owner` (or a part of it) as context so that none runs once it is gone.
// The menu belongs to `owner` and goes with it; it closes once `owner`
// leaves the screen, and is deleted once closed. The keys go to the menu
// (Escape closes it); when it closes, the keyboard goes back to `owner`, or,
// if that went meanwhile, to the control made in its place (of its kind and
// name), else to the first control of what held it.
void popUpMenu(QMenu* menu, QWidget* owner, const QPoint& globalPos);

// Once for the application (later calls do nothing; every window calls it):
// every other menu that shows goes with the control that opened it, as
// `popUpMenu`'s do: a button's menu (a tool button's or a push button's,
// however it pops up), a submenu with its menu, a field's own context menu
// with its field. It closes once that control leaves the screen (hidden,
// deleted, its page replaced or made anew), and takes no key or click
// while the control is not on show; the keyboard then goes back as
// `popUpMenu` gives it back. A menu of no control (the tray's) is left alone.
void tieMenusToTheirControls();

} // namespace vitrel::kit
