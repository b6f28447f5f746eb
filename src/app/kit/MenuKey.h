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

} // namespace vitrel::kit
