#pragma once

#include <QColor>
#include <QPalette>

class QEvent;
class QWidget;

namespace vitrel::kit {

// Gives a label or flat button one text colour (a warning colour, say), in
// the shade of it that reads on what lies under the widget (TextInk::keep).
// Call again on a palette change; `setTone` does that by itself.
void setTextColor(QWidget* widget, const QColor& color);

// The text tones of the kit, kept right when the appearance changes: the
// plain text colour, the faint ones, the warning orange and the accent (links).
enum class Tone { Primary, Secondary, Tertiary, Line, Warning, Accent };
void setTone(QWidget* widget, Tone tone);
QColor toneColor(Tone tone, const QPalette& palette);

// A change of the widget's palette, or of the desktop's.
bool isPaletteChange(const QEvent* event);

// `palette` with its disabled texts in the secondary tone laid over the
// window colour: rows that only inform (a menu's data lines) stay readable.
QPalette readableDisabledText(QPalette palette);

// The warning orange of status lines, for a light or dark palette.
QColor warningOrange(const QPalette& palette);

} // namespace vitrel::kit
