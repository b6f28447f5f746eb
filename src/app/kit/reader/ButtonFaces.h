#pragma once

#include <QList>
#include <QStringList>

class QAbstractButton;
class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

// The faces of what a screen reader hears as a button of some kind where Qt
// would tell it otherwise: a card that opens something (Qt reads a frame,
// named by nothing it shows), a disclosure (a plain button, open or shut
// alike), a row of segments a person picks one of (each a box of its own,
// every one a Tab stop), a button that may be busy; and a card or row a
// person reads, which is named as a card is.
namespace vitrel::kit {

// The factory Qt asks for these faces (`installFaces` gives it to Qt): the
// kit's clickable card reads as the button it is by its class, whatever it
// was when a reader first looked (Qt keeps the first face it makes); so does
// any other card or tile that takes the focus as a reader first looks. It is
// named by the name it was given, else by the words it shows in reading
// order; the words it shows beyond its name are its description, unless it
// was given one. A tile a person checks (a chip) reads as a check box,
// checked while it is on; one picked as one of a few, as a radio button.
// Each of these, as every control the kit reads as another kind, takes the
// keyboard when a reader or voice control asks it to, as Tab gives it.
QAccessibleInterface* buttonFaces(const QString& className, QObject* object);

// The words `card` shows, in reading order: its labels' and its marks'
// (a badge, say) as a reader reads each, a closing "›" left off. A part that
// is hidden, or a stop of its own, says nothing here.
QStringList shownWords(const QWidget* card);

// `part` (a card, a row of a table) is something a person reads, as a chat's
// turn: a Tab stop of its own that a reader hears whole, as the text it is,
// named and described as a card is above; pressed, it does nothing. Its
// ring's corners are its own to set (`setFocusRadius`). It is one of the
// parts the arrows go between in an area read part by part (`PartArrows`).
void readWhole(QWidget* part);

// `toggle` opens and closes what stands under it: a reader hears a button
// that expands, expanded while `open`, collapsed otherwise, and is told of
// each change. Call it as it is made and at each change.
void nameDisclosure(QAbstractButton* toggle, bool open);

// `segments`, in their order on screen, are a row a person picks one of. A
// reader hears radio buttons, the chosen one checked. Tab comes to the row
// on the chosen segment (on the first while none is) and goes on from there;
// the arrow keys move along the row (`PartArrows`) and pick the segment they
// come to. The
// segments may be checkable buttons, or cards marked as options
// (`nameOption`) whose row is made anew for each pick: the keys then go on
// from the segment made in the place of the one they picked.
void pickOneOf(const QList<QAbstractButton*>& segments);

} // namespace vitrel::kit
