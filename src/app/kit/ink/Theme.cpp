/*
 * Turns the kit's named colours into ones that suit a palette, and does the arithmetic used to
 * judge ink against its ground. Brand colours are light and dark pairs, and the lightness of the
 * palette's window background picks the side. Text tones, lines and fills are instead the
 * palette's window text at reduced opacity, so they stay translucent until `blended` lays them on
 * a ground. The focus colour is the one value that can be replaced while the program runs.
 */
#include "app/kit/ink/Theme.h"

#include <algorithm>
#include <cmath>

namespace vitrel::kit {

namespace {

QColor opaque(Rgb c) {
    return QColor::fromRgb(c.red, c.green, c.blue);
}

} // namespace

QColor DynamicColor::resolve(bool isDark) const {
    return opaque(isDark ? dark : light);
}

QColor DynamicColor::resolve(const QPalette& palette) const {
    return resolve(Theme::isDark(palette));
}

namespace Theme {

// Exactly one half counts as light. A window of (20, 23, 21) has a lightness of about 0.08, so it
// is dark.
bool isDark(const QPalette& palette) {
    // HSL lightness below one half: a dark window background.
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

DynamicColor dynamic(Rgb light, Rgb dark) {
    return DynamicColor{light, dark};
}

// Function-local statics: made once, on first use, safely from any thread.
const DynamicColor& greenColor() {
    static const DynamicColor c = dynamic({30, 107, 63}, {58, 155, 100});
    return c;
}

const DynamicColor& limeColor() {
    static const DynamicColor c = dynamic({227, 255, 107}, {227, 255, 107});
    return c;
}

const DynamicColor& washTopColor() {
    static const DynamicColor c = dynamic({242, 250, 245}, {17, 27, 21});
    return c;
}

const DynamicColor& washStartColor() {
    static const DynamicColor c = dynamic({255, 255, 255}, {20, 23, 21});
    return c;
}

const DynamicColor& washEndColor() {
    static const DynamicColor c = dynamic({220, 239, 227}, {23, 36, 28});
    return c;
}

QColor green(const QPalette& palette) {
    return greenColor().resolve(palette);
}
QColor lime(const QPalette& palette) {
    return limeColor().resolve(palette);
}
QColor washTop(const QPalette& palette) {
    return washTopColor().resolve(palette);
}
QColor washStart(const QPalette& palette) {
    return washStartColor().resolve(palette);
}
QColor washEnd(const QPalette& palette) {
    return washEndColor().resolve(palette);
}

} // namespace Theme

namespace Design {

// Scales the alpha the colour already has rather than replacing it: 0.5 taken at 0.55 becomes
// 0.275.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QPalette clearBase() {
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::transparent);
    return palette;
}

// The result is opaque and the alpha of `over` is ignored, so `over` has to be an opaque ground.
// Black at 0.55 on white gives 0.45 in each channel.
QColor blended(const QColor& color, const QColor& over) {
    const float a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + over.redF() * (1 - a),
                            color.greenF() * a + over.greenF() * (1 - a),
                            color.blueF() * a + over.blueF() * (1 - a));
}

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Faint text is measured as it lands on the background: black at 0.55 on white comes to about
// 4.8:1, not 21:1. Swapping two opaque colours changes nothing.
double contrast(const QColor& text, const QColor& background) {
    const double a = luminance(blended(text, background));
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor accent(const QPalette& palette) {
    return Theme::green(palette);
}

namespace {

// A copy of the green pair, so replacing the focus colour leaves the green itself alone.
DynamicColor& focusEntry() {
    static DynamicColor c = Theme::greenColor();
    return c;
}

} // namespace

const DynamicColor& focusColor() {
    return focusEntry();
}

QColor focus(const QPalette& palette) {
    return focusEntry().resolve(palette);
}

void setFocusColor(const DynamicColor& color) {
    focusEntry() = color;
}

// Deeper than the brand green in the dark look: white words reach about 5.3:1 here, against about
// 3.5:1 on that green.
const DynamicColor& selectionColor() {
    static const DynamicColor c = Theme::dynamic({30, 107, 63}, {38, 122, 74});
    return c;
}

QColor selection(const QPalette& palette) {
    return selectionColor().resolve(palette);
}

QColor reading(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Base);
}

QColor card(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Base);
}

QColor line(const QPalette& palette) {
    return withOpacity(primary(palette), 0.16);
}

QColor fill(const QPalette& palette) {
    return withOpacity(primary(palette), 0.055);
}

QColor heart() {
    return QColor::fromRgbF(0.85f, 0.3f, 0.3f);
}

// Read from the active group, so the tones built on it don't shift when a window loses focus.
QColor primary(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QColor secondary(const QPalette& palette) {
    return withOpacity(primary(palette), 0.55);
}

QColor tertiary(const QPalette& palette) {
    return withOpacity(primary(palette), 0.25);
}

QColor gray() {
    return QColor::fromRgb(142, 142, 147);
}

} // namespace Design

} // namespace vitrel::kit
