#pragma once

#include <QWidget>

class QLayout;
class QVBoxLayout;

namespace vitrel::kit {

// Layouts of the pages: a plain column, and emptying and filling one while
// it is shown.

// A column layout without margins.
QVBoxLayout* column(QWidget* host, int spacing);

// Removes every item of a layout; its widgets are hidden, unparented and
// deleted on the next pass of the event loop. The keyboard on one of them
// waits on the widget around the layout, never passing to a stop outside it,
// for the caller to give on (else to the control made in its place, or the
// first of what holds it, once the new ones are shown).
void clear(QLayout* layout);

// Shows and lays out at once the widgets just added to a layout of a shown
// widget (all but those hidden on purpose). Qt shows them one pass of the event
// loop later, and a layout worked out before then counts them as empty: a
// scroll area would drop its scroll bar and lay the page out wider for a
// moment, so the page jumps.
void showAdded(QLayout* layout);

} // namespace vitrel::kit
