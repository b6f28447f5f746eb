#pragma once

#include "app/kit/keys/RowPlace.h"

#include <QList>
#include <QPointer>
#include <QString>

struct QMetaObject;
class QWidget;

// Where the keyboard is: the control that has it, found again when the
// controls around it are made anew, and where a screen's keyboard starts.
namespace vitrel::kit {

// The first control inside `area` that Tab stops at (shown and enabled), or null.
QWidget* firstTabStop(QWidget* area);
// The first of those controls in reading order (the topmost; of those in its
// row, the leftmost; as laid out, however far a column is scrolled), where a
// screen the program opens puts the focus; or null.
QWidget* firstControl(QWidget* area);

// Marks `control` as its screen's current one, or no longer (the routine
// shown, in a list of routines).
void markCurrent(QWidget* control, bool current);
// Where a screen the program opens for something it shows puts the focus:
// on its control marked current, while that is on show and takes Tab (the
// routine "Edit routine" opened the list on); else its `firstControl`.
QWidget* openingControl(QWidget* area);

// What a control made anew in the place of `control` is known by, instead of
// its accessible name: the words of it that stay while the rest change (a
// row of numbers by its label). Found again by it, a row whose numbers
// changed keeps the keyboard where a row whose label changed does not.
void setPlaceName(QWidget* control, const QString& name);
// The name set so, else the control's accessible name.
QString placeName(const QWidget* control);

// Where the keyboard's focus is, kept to find it again when the controls
// around it are made anew or a sheet over it closes.
class FocusPlace {
public:
    FocusPlace() = default;
    // `control` and the holders around it, and whether it shows the focus now.
    explicit FocusPlace(QWidget* control);

    // The control again: itself while it is on show in its window; else one
    // of its kind, name and `placeName` made in its place under `within`,
    // or the only one there of its kind and name (a picker called by its new
    // choice); else, in a row or grid of its kind, the one in its place there
    // (`RowPlace`: a card called by its new run, or the next after a card that
    // went); else the first
    // control in reading order of the innermost of its holders still on show
    // in its window (a row whose buttons changed, the page around a gone
    // section, the screen that replaced a gone page). Null when none is.
    QWidget* find(QWidget* within = nullptr) const;
    // Only one made in its place under `within`, as `find` looks for it: of
    // its kind, name and accessible name (or the only one of its kind and
    // name), on show and taking the keyboard; else null.
    QWidget* twin(QWidget* within) const;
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

} // namespace vitrel::kit
