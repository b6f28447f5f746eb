/*
 * Builds fonts from the application's own, with pixel size and weight taken from one table of
 * styles. The Caption2 size there is also the floor that legibleAt keeps.
 */
#include "app/kit/ink/Typography.h"

#include <QGuiApplication>

#include <cmath>

namespace vitrel::kit {

namespace {

struct StyleSpec {
    int pixels;
    QFont::Weight weight;
};

StyleSpec spec(TextStyle style) {
    switch (style) {
    case TextStyle::Body:
        return {13, QFont::Normal};
    case TextStyle::Callout:
        return {12, QFont::Normal};
    case TextStyle::Subheadline:
        return {11, QFont::Normal};
    case TextStyle::Caption:
        return {10, QFont::Normal};
    case TextStyle::Caption2:
        return {10, QFont::Normal};
    case TextStyle::Headline:
        return {13, QFont::Bold};
    case TextStyle::Title3:
        return {15, QFont::Normal};
    case TextStyle::Title2:
        return {17, QFont::Normal};
    }
    return {13, QFont::Normal};
}

} // namespace

QFont textFont(TextStyle style) {
    return textFont(style, spec(style).weight);
}

QFont textFont(TextStyle style, QFont::Weight weight) {
    QFont f = QGuiApplication::font();
    f.setPixelSize(spec(style).pixels);
    f.setWeight(weight);
    return f;
}

QFont displayFont(int pixels, QFont::Weight weight) {
    QFont f = textFont(TextStyle::Body, weight);
    f.setPixelSize(pixels);
    return f;
}

QFont legibleAt(QFont font, double scale) {
    const int smallest = spec(TextStyle::Caption2).pixels;
    // A font sized in points reports a pixel size of -1 and goes back as it came.
    if (scale <= 0 || font.pixelSize() <= 0 || font.pixelSize() * scale >= smallest) return font;
    // Rounded up so the text stays at or above the floor: at scale 0.6 a 13-pixel font would show
    // at 7.8, so it becomes 17 and shows at 10.2.
    font.setPixelSize(int(std::ceil(smallest / scale)));
    return font;
}

} // namespace vitrel::kit
