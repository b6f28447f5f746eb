#pragma once

#include <functional>

class QEvent;
class QObject;
class QScrollArea;
class QWidget;

// Where the keyboard's focus shows and where it goes: every control that
// takes it shows it, in the focus colour, and Tab never leaves it out of sight.
namespace vitrel::kit {

// Once for the application (later calls do nothing; every window and page
// column calls it): a ring in the focus colour follows the control that has
// the focus, just outside its edge, so a standard button, check box, combo
// box, tab bar or text field shows it plainly in any style. It shows while
// the focus came from the keyboard or the program, not after a click, and
// never on a holder that takes no focus of its own (the program parks it
// there while the holder's controls are made anew). Every Tab press shows
// it, one that moves within a control too. Where it shows, the style draws
// no focus mark of its own.
// A control that rings a part of itself says so with `drawsOwnFocus`. A control
// reached with Tab, or given the focus by the program, in a
// `followKeyboardFocus` area scrolls into view. The
// ring's colour is picked against the pixels it covers, whatever holds the
// control (a card, a pane, the window, the control's own border).
// A sheet (a dialog, not a popup) opened by a key shows the ring at once
// on the control that takes the focus; so does any window the program opens
// by a key from one of its own (Settings, a page's window). A sheet that
// closes gives the keyboard back where it was as the sheet opened, on the control that opened it, found as a
// `FocusPlace` finds it (the sheet's parent holding what is made anew), with
// the ring as that control showed it; unless the person went to another
// window meanwhile. The window is given the keys back as the sheet that had
// them goes, without waiting for the window system, and its own focus is
// that place from the moment the sheet hides: the very next key goes there.
// A control the program disables, hides or lets go while it has the
// keyboard keeps it: Qt would hand it on to the next stop (perhaps a text
// field that selects its text for the next keys to replace) or to none. The
// keyboard waits at the control's place, on the holder around it that takes
// no focus of its own, with the ring still around a control on show that
// showed it; the control takes it back as soon as it can (enabled or shown
// again). Once what hid it has run, a control made in its place (its kind,
// name and accessible name) takes it; of one let go, what `FocusPlace`
// finds in its place. Tab and Shift+Tab go on from the control's place.
// Whatever moves the keyboard meanwhile stands. (A control busy a while
// keeps it on itself: `setBusy`.)
void showKeyboardFocus();
// The control the keyboard waits for while it waits on `holder` (the
// control disabled, hidden or let go while it had it), or null.
QWidget* keyboardWaitsFor(const QWidget* holder);
// Whether `event`, on its way to `receiver`, is a key that would press the
// control the keyboard waits for (`isPressKey`): it does nothing, as on a
// busy control, nor is it a step the person took elsewhere.
bool pressWhileWaiting(const QObject* receiver, const QEvent* event);
// Calls `moved`, for as long as `context` lives, each time a reader or voice
// control moves the keyboard over the desktop's bus (a reader's "move
// here"): a step of the person's, as a key or a click is, though no key or
// button was pressed. A move the program makes is never one.
void onFocusMovedOverTheBus(QObject* context, std::function<void()> moved);
// For as long as it lives, a call a reader or voice control made over the
// desktop's bus is being delivered (the reader's rule marks each one): the
// keyboard moved meanwhile is moved by the person.
class AskedOverTheBus {
public:
    AskedOverTheBus();
    ~AskedOverTheBus();
    AskedOverTheBus(const AskedOverTheBus&) = delete;
    AskedOverTheBus& operator=(const AskedOverTheBus&) = delete;

private:
    bool m_was;
};
// `control` rings the part of itself the keyboard is on (a day of a grid, a
// row of a list) with `drawFocusRing` or `drawRowFocus`: the shared ring
// leaves it alone. It draws it only while `focusShows`. A control that is
// one target, however it is drawn, takes the shared ring instead.
void drawsOwnFocus(QWidget* control);
// Gives `control` the focus in place of a control of a drawing made anew:
// shown as the old one showed it (`shows`), so a click on a control that is
// then drawn again still shows no ring, and Tab's ring stays.
void passFocus(QWidget* control, bool shows);

// A scrolling area of a page: the area itself takes no focus (its frame would
// show nothing), and a control inside it reached with Tab or Shift+Tab, or
// given the focus by the program, is scrolled into view. A click, or a focus
// the program gives after a click, scrolls nothing.
// Shows the keyboard's focus too (`showKeyboardFocus`).
void followKeyboardFocus(QScrollArea* area);

} // namespace vitrel::kit
