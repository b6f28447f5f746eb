#pragma once

#include <QList>

class QString;
class QWidget;

// News that comes on its own time, not as the answer to a key: an answer
// arrived, a report is ready, a send needs a key, a save failed. A person
// who sees the window sees it come; a screen reader follows the keyboard and
// hears only what happens where it is, which may be anywhere by then (the
// sidebar, another page, another chat).
//
// Qt 6.4's bridge to the desktop's accessibility bus has no announcement of
// its own, drops a change of a state it does not know and hands a reader a
// changed description without its words, which a reader must then ask for
// of the control that has its focus (never of a list's row). What it does
// carry is a control that shows; and a reader speaks a notification as it
// shows, wherever its focus is, and keeps it with the desktop's others.
namespace vitrel::kit {

// Tells a reader `news` once, in the window that has the keys (or the sheet
// over it), wherever the keyboard is there, and leaves the keyboard where it
// is: a notification named by the news shows in that window, drawn as
// nothing and taking no click. It goes at the person's next key or click,
// as the keys move to another control or window, or after a while: it never
// stays to be told again in a place made since (a new chat, another page).
// While a reader says it, the keyboard's place told anew where the reader
// already is waits for it (`tellingNews`).
// With no window of the application in front, no reader is here to tell.
void tellNews(const QString& news);

// The notifications that tell news in `window` now, oldest first (for tests
// and for a look at what a reader was told).
QList<QWidget*> newsShown(const QWidget* window);

} // namespace vitrel::kit
