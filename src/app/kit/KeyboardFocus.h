#pragma once

#include "app/kit/TabOrder.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QRectF>
#include <QString>

struct QMetaObject;
class QPainter;
class QScrollArea;
class QWidget;

// What the keyboard's focus looks like and where it goes: every control that
// takes it shows it, in the accent, and Tab never leaves it out of sight.
namespace vitrel::kit {

// The room a control needs around it for the ring where nothing else leaves
// some (at the window's edge): the ring's 2 px, 1 px apart, and one to spare.
inline constexpr int kFocusRoom = 4;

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
// window meanwhile.
void showKeyboardFocus();
// `control`'s outline has corners of `radius` (a capsule for radius < 0):
// the shared ring follows it, as far from it all round.
void setFocusRadius(QWidget* control, double radius);
// `control` rings the part of itself the keyboard is on (a day of a grid, a
// row of a list) with `drawFocusRing` or `drawRowFocus`: the shared ring
// leaves it alone. It draws it only while `focusShows`. A control that is
// one target, however it is drawn, takes the shared ring instead.
void drawsOwnFocus(QWidget* control);
// Whether `control` shows the keyboard's focus now: it has the focus, and
// the focus came as the shared ring's rule says (the keyboard, not a click).
bool focusShows(const QWidget* control);
// Gives `control` the focus in place of a control of a drawing made anew:
// shown as the old one showed it (`shows`), so a click on a control that is
// then drawn again still shows no ring, and Tab's ring stays.
void passFocus(QWidget* control, bool shows);
// The first control inside `area` that Tab stops at (shown and enabled), or null.
QWidget* firstTabStop(QWidget* area);
// The first of those controls in reading order (the topmost; of those in its
// row, the leftmost; as laid out, however far a column is scrolled), where a
// screen the program opens puts the focus; or null.
QWidget* firstControl(QWidget* area);

// Where the keyboard's focus is, kept to find it again when the controls
// around it are made anew or a sheet over it closes.
class FocusPlace {
public:
    FocusPlace() = default;
    // `control` and the holders around it, and whether it shows the focus now.
    explicit FocusPlace(QWidget* control);

    // The control again: itself while it is on show in its window; else one
    // of its kind, name and accessible name made in its place under `within`,
    // or the only one there of its kind and name (a picker called by its new
    // choice); else, in a row or grid of its kind, the one in its place there
    // (`RowPlace`: a card called by its new run, or the next after a card that
    // went); else the first
    // control in reading order of the innermost of its holders still on show
    // in its window (a row whose buttons changed, the page around a gone
    // section, the screen that replaced a gone page). Null when none is.
    QWidget* find(QWidget* within = nullptr) const;
    QWidget* window() const { return m_window; }
    // Whether the control showed the keyboard's focus (`focusShows`).
    bool shows() const { return m_shows; }

private:
    QPointer<QWidget> m_control;
    QString m_name;
    QString m_label;
    const QMetaObject* m_kind = nullptr;
    // Innermost first, up to the window.
    QList<QPointer<QWidget>> m_holders;
    RowPlace m_row;
    QPointer<QWidget> m_window;
    bool m_shows = false;
};

// A scrolling area of a page: the area itself takes no focus (its frame would
// show nothing), and a control inside it reached with Tab or Shift+Tab, or
// given the focus by the program, is scrolled into view. A click, or a focus
// the program gives after a click, scrolls nothing.
// Shows the keyboard's focus too (`showKeyboardFocus`).
void followKeyboardFocus(QScrollArea* area);

// The colour of a focus ring on `palette`'s window and cards: the accent,
// or a stronger shade of it where it would not stand 3:1 against them.
QColor focusColor(const QPalette& palette);
// The colour of a focus ring drawn over `covered` (the colours it replaces,
// as often as each is covered): the accent, or the nearest stronger shade of
// it that stands 3:1 against nearly all of them.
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

} // namespace vitrel::kit
