#pragma once

class QWidget;

// A wheel turned over a value control (a picker, spin box, date field,
// slider, tab bar or the kit's stepper) that does not have the focus changes
// nothing: the control refuses it, so it goes on to what holds the control
// and the page around it scrolls. Nor does a focus the person did not give:
// the one a window opens with, or one the program sets. Once the person has
// chosen the control (a click on it, Tab to it, a key pressed on it), the
// wheel steps it as the control itself does, until the focus leaves it. A
// wheel alone never gives such a control the focus.
namespace vitrel::kit {

// Once for the application (later calls do nothing; every window calls it):
// every one of Qt's value controls follows the rule, wherever it is and
// whenever it was made.
void guardWheel();
// `control`, a value control of the app's own, follows the same rule, and
// each part of it with it; a click or Tab gives it the focus.
void wheelNeedsFocus(QWidget* control);

} // namespace vitrel::kit
