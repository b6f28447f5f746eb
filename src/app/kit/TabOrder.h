#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

struct QMetaObject;

namespace vitrel::kit {

// Puts the Tab stops inside `area` in the order its layouts set them out:
// each layout's widgets and layouts in turn (a column top to bottom, a row
// left to right, a grid row by row), a widget's own layout inside it, and
// the content of a scroll area after the area. Qt tabs in the order the
// controls were made, so a part of a screen made anew (its controls are
// new) would come after the parts made once; a screen calls this after
// making a part anew. The first stop keeps its place in the window, or, when
// `area` is a window, comes first in it. A holder
// that places its widgets without a layout gives them in the order they
// came to it; a control's own parts (a combo box's, a spin box's) keep theirs.
void tabInLayoutOrder(QWidget* area);

// Where a control stands in a row or a grid of controls of its kind (a row
// of report cards, a grid of chips), kept to find the control made anew in
// its place when none is called as it was: a card is named by the run it
// shows, and a run that finishes gives the card in that place another name.
class RowPlace {
public:
    RowPlace() = default;
    // The layout that holds `control` as an item of its own, and the
    // control's rank among the controls of its kind there.
    explicit RowPlace(QWidget* control);

    // The control of that kind at that rank in the row as it stands now in
    // `window` (the row made anew, if its holder was), else the last one
    // before it: of a control that went, the next, else the one before.
    // The row is looked for in the innermost widget around it still on show;
    // null when that one holds no such row, or the row none of the kind.
    QWidget* find(QWidget* window) const;

private:
    // A widget around the control, from the row's holder up to the window.
    struct Around {
        QPointer<QWidget> widget;
        const QMetaObject* kind = nullptr;
        QString name;
        // The holder's rank among the widgets alike under this one.
        qsizetype holderRank = -1;
    };
    // The widgets under `around` (`up` steps above the holder) called as the
    // holder was and held as it was by widgets called as its were, on show.
    QList<QWidget*> holdersAlike(QWidget* around, qsizetype up) const;

    const QMetaObject* m_kind = nullptr;
    qsizetype m_rank = -1;
    // From the holder's layout to the row: the index of the item taken at each step.
    QList<int> m_way;
    // The holder first.
    QList<Around> m_around;
};

// For as long as it lives, while controls of `area` are made anew (a page
// drawn again for new data, a new look, a change it asked for): if the
// keyboard is in `area`, the focus waits on `area` (a control hidden with
// the focus would hand it on to the next stop outside, perhaps the sidebar,
// or a text field that then selects its text for the next keys to replace).
// At the end it goes to the control made in the focused one's place, as a
// `FocusPlace` finds it (its kind, name and accessible name; of several
// alike, the one at the same rank; else the one in its place in its row),
// shown as before, and every scrolling area around it stays where it was,
// down and sideways, the control where it stood (an area made anew with the
// rest, as when a page is replaced in its place, is scrolled as the one
// before it was). While
// another window is in front, the control the keyboard comes back to is
// kept the same way. `kept` and the controls in it are made once and keep
// the focus themselves. Nothing changes while the keyboard is elsewhere (the
// sidebar, another page).
class FocusKeeper {
public:
    explicit FocusKeeper(QWidget* area, const QWidget* kept = nullptr);
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

    // Whether the keyboard was in `area` and waits there.
    bool holds() const { return m_held != nullptr; }
    // The new drawing starts at its top: the scrolling areas are left as it set them.
    void startAtTop();
    // Hands the keyboard on now (else when the keeper goes): the new
    // controls are shown and laid out first. Returns the control that took
    // it, or null (nothing to take it, or the program moved it meanwhile).
    QWidget* finish();

private:
    struct Held;
    QPointer<QWidget> m_area;
    std::unique_ptr<Held> m_held;
};

} // namespace vitrel::kit
