#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

struct QMetaObject;

namespace vitrel::kit {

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

} // namespace vitrel::kit
