#pragma once

#include <functional>

class QAccessibleEvent;
class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

// The faces of the value controls: what a screen reader calls a value control (a picker, a spin box, a date
// field, the kit's stepper, a menu button that shows the choice it makes):
// what it sets, as its label says, never its choice or its number, which it
// reads as the control's value. Qt on Linux names a picker by its current
// choice, whatever name it was given.
//
// The desktop's accessibility bus carries no value text: there a reader
// hears the choice as the control's text (and a picker's as the selected
// item of its list), told again whenever it changes, and finds the label
// beside the control through a labelled-by relation.
namespace vitrel::kit {

class Tile;

// The factory Qt asks for these faces (`installFaces` gives it to Qt):
// every picker is named by its accessible name or, without one, by the label
// it is the buddy of, and reads its choice (or, with none, its placeholder)
// as its value and its text; so does the kit's stepper with its number.
// A picker says it is expanded while its list or menu is open, and a reader
// is told as it opens and as it closes.
QAccessibleInterface* valueFaces(const QString& className, QObject* object);

// Once for the application (later calls do nothing; every window calls it):
// what a reader is told of the value controls follows the keys
// (`guardReaderEvents`).
// A control made anew in place of the one the keyboard is on (the same kind,
// object name and accessible name), which takes the keyboard back, tells
// what changed since: its choice. Options made anew with the one the
// keyboard is on (`nameOption`: the keyboard goes from a gone option to a
// new one in its window) tell, each made in place of one a reader was told
// of (the same object name and accessible name), whether it is the one
// chosen where that changed: the one picked and the one left, as a row of
// radio buttons tells them.
void readValueControls();
// `control` sets what `label` says: a reader calls it that and reads what it
// shows as its value and its text. A menu button that shows its choice counts
// as a picker. A label beside it that says the same becomes its label.
void nameValueControl(QWidget* control, const QString& label);
// A menu button marked a picker by `nameValueControl`.
bool picksByMenu(const QWidget* button);
// `option` is one of a few cards a person picks one of: a reader hears it as
// a radio button, checked when it is the one `chosen`.
void nameOption(Tile* option, bool chosen);
// `tab` is one of a row of tabs, each showing its own list under the row: a
// reader hears a page tab, selected while its list is the one `shown`. It is
// an option as above in all else.
void nameTab(Tile* tab, bool shown);
// A card marked one of a few to pick from by `nameOption` or `nameTab`.
bool isOption(const QWidget* card);

// What the kit tells a reader of a change it makes (a choice, a card chosen)
// goes to the accessibility bridge, and to `listener` while one is set: the
// bridge hears nothing where no reader is on, as under the tests' offscreen
// screen, and a test listens here instead. Null stops listening.
void listenToReaderNews(std::function<void(QAccessibleEvent*)> listener);
// Tells a reader of a change the kit makes: the bridge, and the listener.
void tellReader(QAccessibleEvent& event);

} // namespace vitrel::kit
