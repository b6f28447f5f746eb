#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QRectF>

class QPainter;
class QWidget;

// The keyboard's focus as it is drawn: the shared ring around the control
// that has it, in the theme's focus colour (Design::focus) or the shade of it
// that stands out on what it covers, and the rings a control draws around a
// part of itself.
namespace vitrel::kit {

// The room a control needs around it for the ring where nothing else leaves
// some (at the window's edge): the ring's 2 px, 1 px apart, and one to spare.
inline constexpr int kFocusRoom = 4;

// `control`'s outline has corners of `radius` (a capsule for radius < 0):
// the shared ring follows it, as far from it all round.
void setFocusRadius(QWidget* control, double radius);
// Whether `control` shows the keyboard's focus now: it has the focus, and
// the focus came as the shared ring's rule says (the keyboard, not a click).
bool focusShows(const QWidget* control);

// The colour of a focus ring on `palette`'s window and cards (and of any
// mark of the focus a control draws itself there): the focus colour, or a
// stronger shade of it where it would not stand 3:1 against them.
QColor focusColor(const QPalette& palette);
// The colour of a focus ring drawn over `covered` (the colours it replaces,
// as often as each is covered): the focus colour, or the nearest stronger
// shade of it that stands 3:1 against nearly all of them (the ring's need).
QColor focusColor(const QPalette& palette, const QList<QColor>& covered);
// The focus ring of a part of a control that draws itself: 2 px in the focus
// colour, just inside `rect` (3 px larger than the part all round), with corners of `radius` (a capsule for
// radius < 0). `covered` as for `focusColor`; empty: the window and the cards.
void drawFocusRing(QPainter& p, const QRectF& rect, double radius, const QPalette& palette,
                   const QList<QColor>& covered = {});
// The row of a list the keyboard is on, apart from the selection: on a
// selected row (filled with the selection colour, under white text) a white
// edge inside the fill; on any other row the focus ring.
void drawRowFocus(QPainter& p, const QRectF& row, double radius, bool selected, const QPalette& palette);

// For the keyboard's rule (`showKeyboardFocus`), which decides where the
// focus shows: `control` shows it now, with the shared ring or its own; null
// for none.
void setFocusShownOn(QWidget* control);
// The control the rule last said shows the focus, or null.
QWidget* focusShownOn();
// The shared ring stands around `control` (null: nowhere): a widget above
// it and a little larger, in its window, drawn in a colour picked against
// what it covers and taking no clicks.
void ringAround(QWidget* control);

} // namespace vitrel::kit
