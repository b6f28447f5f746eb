#include "app/kit/ink/Tone.h"

#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace vitrel::kit {

namespace {

const char* const kToneProperty = "vitrelTone";

// Re-tints toned widgets when the desktop switches between light and dark.
class ToneKeeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Children hear of a new desktop palette as a palette change of their own.
        const auto type = event->type();
        if (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange) {
            auto* widget = qobject_cast<QWidget*>(watched);
            const QVariant tone = watched->property(kToneProperty);
            if (widget && tone.isValid()) apply(widget, Tone(tone.toInt()));
        }
        return false;
    }

    static void apply(QWidget* widget, Tone tone) {
        // From the application's palette: the widget's own already holds the tone.
        const QColor color = toneColor(tone, QApplication::palette());
        if (TextInk::intended(widget) != color) setTextColor(widget, color);
    }
};

ToneKeeper& keeper() {
    static ToneKeeper* k = new ToneKeeper;
    return *k;
}

} // namespace

void setTextColor(QWidget* widget, const QColor& color) {
    TextInk::keep(widget, color);
}

QColor toneColor(Tone tone, const QPalette& palette) {
    switch (tone) {
    case Tone::Primary:
        return Design::primary(palette);
    case Tone::Secondary:
        return Design::secondary(palette);
    case Tone::Tertiary:
        return Design::tertiary(palette);
    case Tone::Line:
        return Design::line(palette);
    case Tone::Warning:
        return warningOrange(palette);
    case Tone::Accent:
        return Design::accent(palette);
    }
    return Design::secondary(palette);
}

void setTone(QWidget* widget, Tone tone) {
    if (!widget) return;
    if (!widget->property(kToneProperty).isValid()) widget->installEventFilter(&keeper());
    widget->setProperty(kToneProperty, int(tone));
    ToneKeeper::apply(widget, tone);
}

bool isPaletteChange(const QEvent* event) {
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
}

QPalette readableDisabledText(QPalette palette) {
    const QColor over = palette.color(QPalette::Active, QPalette::Window);
    const QColor tone = Design::secondary(palette);
    const double a = tone.alphaF();
    const QColor shown = QColor::fromRgbF(float(tone.redF() * a + over.redF() * (1 - a)),
                                          float(tone.greenF() * a + over.greenF() * (1 - a)),
                                          float(tone.blueF() * a + over.blueF() * (1 - a)));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, shown);
    return palette;
}

QColor warningOrange(const QPalette& palette) {
    // Dark enough on a light window for a caption's aim (5.85:1), so a small
    // warning shows in this very colour.
    return Theme::isDark(palette) ? QColor(255, 159, 10) : QColor(141, 72, 0);
}

} // namespace vitrel::kit
