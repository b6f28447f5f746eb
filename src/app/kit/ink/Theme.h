#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

// The shared colours of every window and page. Qt 6.4 has no colour-scheme
// hint, so "dark" is read from the lightness of the palette's window colour;
// every colour is resolved against the palette it is drawn with, so a widget
// that repaints on a palette change follows the appearance at once.
namespace vitrel::kit {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// One light and one dark triple; the dark one is used only for a dark palette.
struct DynamicColor {
    Rgb light;
    Rgb dark;
    QColor resolve(bool dark) const;
    QColor resolve(const QPalette& palette) const;
    bool operator==(const DynamicColor&) const = default;
};

namespace Theme {

bool isDark(const QPalette& palette);

DynamicColor dynamic(Rgb light, Rgb dark);

// The theme's five colours.
const DynamicColor& greenColor();
const DynamicColor& limeColor();
const DynamicColor& washTopColor();
const DynamicColor& washStartColor();
const DynamicColor& washEndColor();

QColor green(const QPalette& palette = QGuiApplication::palette());
QColor lime(const QPalette& palette = QGuiApplication::palette());
QColor washTop(const QPalette& palette = QGuiApplication::palette());
QColor washStart(const QPalette& palette = QGuiApplication::palette());
QColor washEnd(const QPalette& palette = QGuiApplication::palette());

} // namespace Theme

// The semantic colours the views use.
namespace Design {

QColor accent(const QPalette& palette = QGuiApplication::palette());
// The keyboard's focus: the colour of the shared ring and of every mark of
// the focus a control draws itself, each in the shade of it that stands out
// where it lies (kit::focusColor). The accent's green.
const DynamicColor& focusColor();
QColor focus(const QPalette& palette = QGuiApplication::palette());
// The focus in another colour, for a test that every mark of it follows.
void setFocusColor(const DynamicColor& color);
// The fill of a selected row under white text: the accent, a shade darker in
// dark mode so the text keeps a 4.5:1 contrast.
const DynamicColor& selectionColor();
QColor selection(const QPalette& palette = QGuiApplication::palette());
// The reading surface (text background).
QColor reading(const QPalette& palette = QGuiApplication::palette());
// The card surface.
QColor card(const QPalette& palette = QGuiApplication::palette());
// Thin lines and card borders: the text colour, faint, so it reads in both modes.
QColor line(const QPalette& palette = QGuiApplication::palette());
// The primary colour at 0.055.
QColor fill(const QPalette& palette = QGuiApplication::palette());
QColor heart();

// Text tones: primary, secondary (55 %) and tertiary (25 %).
QColor primary(const QPalette& palette = QGuiApplication::palette());
QColor secondary(const QPalette& palette = QGuiApplication::palette());
QColor tertiary(const QPalette& palette = QGuiApplication::palette());

// The platform gray of "other" marks.
QColor gray();

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);
// White at `opacity`, for marks and text on a coloured ground.
QColor white(double opacity);

// `over` with `color` laid on it (its alpha blended in): opaque.
QColor blended(const QColor& color, const QColor& over);
// The relative luminance of `color` (0 for black to 1 for white), its alpha left out.
double luminance(const QColor& color);
// The contrast of text in `text` on `background` (1 to 21), `text`'s alpha blended in.
double contrast(const QColor& text, const QColor& background);

// A palette that sets only a clear base, for a list drawn over its page: every
// other colour still follows the window's palette when the appearance changes.
QPalette clearBase();

} // namespace Design

} // namespace vitrel::kit
