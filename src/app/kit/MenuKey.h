#pragma once

// Shift+F10 opens the menu of what has the keyboard's focus, where the Menu
// key opens one: the desktop's other key for a context menu, which Qt on
// Linux leaves to each application.
namespace vitrel::kit {

// Once for the application (later calls do nothing; every window calls it):
// Shift+F10 asks the control with the focus for its menu, at the place the
// Menu key asks (a list's current row, a field's cursor, a control's
// middle); a control without one hands the ask on to what holds it.
void openMenusWithShiftF10();

} // namespace vitrel::kit
