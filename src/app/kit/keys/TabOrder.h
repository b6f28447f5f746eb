#pragma once

#include <QList>

class QLayout;
class QLayoutItem;
class QWidget;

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
// A control that takes the focus but no Tab (a segment not chosen) goes in
// its place too, so that Tab goes on from there when the program or a click
// gives it the focus.
void tabInLayoutOrder(QWidget* area);

// A layout's items in reading order: a grid's row by row, every other's as
// it holds them.
QList<QLayoutItem*> itemsInOrder(QLayout* layout);

} // namespace vitrel::kit
