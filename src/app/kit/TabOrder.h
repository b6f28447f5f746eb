#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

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

// For as long as it lives, while controls of `area` are made anew: if one of
// them has the keyboard's focus, the focus waits on `area` (a control hidden
// with the focus would hand it on to the next stop, perhaps a text field that
// then selects its text for the next keys to replace); at the end it goes to
// the new control of the same object and accessible name, shown as before.
// `kept` and the controls in it are made once and keep the focus themselves.
class FocusKeeper {
public:
    explicit FocusKeeper(QWidget* area, const QWidget* kept = nullptr);
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> m_area;
    QString m_name;
    QString m_label;
    bool m_shown = false;
    bool m_held = false;
};

} // namespace vitrel::kit
