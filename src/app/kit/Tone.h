#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace vitrel {

// Gives a label or flat button one text colour (the secondary or tertiary
// tone, or a warning colour). Call again on a palette change: the tones are
// resolved against the palette of the moment.
void setTextColor(QWidget* widget, const QColor& color);

// The warning orange of status lines, for a light or dark palette.
QColor warningOrange(const QPalette& palette);

} // namespace vitrel
