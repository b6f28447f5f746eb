#pragma once

#include <QPointer>

class QWidget;

// What a screen reader is told about the controls: it follows the keyboard,
// so it hears only the control the person works, in the window that has the
// keys. Qt tells it more: a list's current row moved by the program (a
// picker's hidden list as its choice changes, a list filtered under a
// picker), a control that just lost the focus or is being deleted, a holder
// the program parks the focus on while it makes its controls anew, changes
// of controls that are not on show or stand in a window behind the one in
// use. A reader that follows those ends on a row nobody sees, in the wrong
// window, or on a control that is gone.
namespace vitrel::kit {

// Once for the application (every window calls it): of what Qt tells a
// reader, what a reader speaks (the focus, a text, a value, a selection or a
// state changed) reaches it only from a control on show in the window that
// has the keys (or in the menu or list open over it) with no sheet over it;
// the focus only for the control that has it, once the key (and what the
// program does at once) is handled: where it lands, not each control it
// passes on the way, and not again while it stays there. While a menu or a
// list is open, only it is told: the control under it keeps the window's
// focus, and is told again once the menu has gone. Nor is a control the
// window is handing the keys away from as it lands there (the one under a
// menu whose item opens a window): told only if the new window never takes
// them. A list is told by its current row, on Tab into it as on its arrows.
// A holder that takes no focus of its own is told as focused only when it
// keeps the focus for a while, not as it passes it on.
// What keeps a reader's picture of the windows right (a control shown,
// hidden, made, gone, renamed) always reaches it.
// A change of state reaches the desktop's bus as a reader hears it there,
// each state on its own: Qt's bridge tells one state per change, and only
// checked, a window's active and disabled; every other state a control
// shows (expanded, selected, pressed) is sent on the bridge's connection
// from the control's own place on the bus, as the bridge sends the others.
// A name told as changed brings the description that changed with it (a
// field's placeholder, a card's words) along, each told on its own.
// A handler installed over Qt's events since the rule came goes beneath it
// at the next call, so it hears what a reader would.
// A call a reader or voice control makes over the bus is delivered as one
// the person asked (`AskedOverTheBus`): a move of the keyboard it makes (a
// reader's "move here") is a step of theirs.
void guardReaderEvents();

// The keyboard stays on `control` (it has the focus), which now stands for
// a place made anew around it (a new chat's question box): a reader is told
// it is there, as if it had just come.
void tellFocusAnew(QWidget* control);

// News is told in `window` (`tellNews`), which a reader takes about `ms` to
// say. A place the keyboard is told at meanwhile that is where a reader
// already is (the control it is on made anew by the program: the same
// window, name and role) waits until the news is said, and is told then if
// the keyboard is still there: a reader stops speaking at each focus it is
// told of, and this one would cut the news short to say nothing new. A move
// to another control is told at once; the person's next key or click ends
// the wait, as it ends the news.
void tellingNews(QWidget* window, int ms);

// What the rule waits to tell (a holder that may yet keep the focus, a
// control whose window may yet hand the keys to one just opened, a place
// told anew while news is said) is judged now, as if the wait were over: a
// test's clock.
void settleReaderWaits();

// For as long as it lives, where the keyboard is in `window` is not told:
// the last place it reached is told as the hold ends, if the window still
// has the keys and no sheet stands over it. A window that opens a sheet as
// it starts (What's New) holds it until it knows, so that a reader hears the
// sheet first, not the control behind it. A key the person presses ends it.
class ReaderFocusHold {
public:
    explicit ReaderFocusHold(QWidget* window);
    ~ReaderFocusHold();
    ReaderFocusHold(const ReaderFocusHold&) = delete;
    ReaderFocusHold& operator=(const ReaderFocusHold&) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace vitrel::kit
