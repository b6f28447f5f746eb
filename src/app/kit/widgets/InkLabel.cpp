/*
 * Labels whose colour is a function of the palette instead of a stored value. The factories wrap a
 * theme lookup or a constant in such a function; the label runs it when it is made, when its ink
 * is replaced and when a palette changes. Each run ends in TextInk::keep, which is given the ink's
 * colour as the one to draw in.
 */
#include "app/kit/widgets/InkLabel.h"

#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"

#include <QApplication>
#include <QEvent>

namespace vitrel::kit {

Ink primaryInk() {
    return [](const QPalette& p) { return Design::primary(p); };
}

Ink secondaryInk() {
    return [](const QPalette& p) { return Design::secondary(p); };
}

Ink tertiaryInk() {
    return [](const QPalette& p) { return Design::tertiary(p); };
}

Ink accentInk() {
    return [](const QPalette& p) { return Design::accent(p); };
}

// The colour is captured by value, so the function outlives the argument and gives the same answer
// in light and dark.
Ink fixedInk(QColor color) {
    return [color](const QPalette&) { return color; };
}

InkLabel::InkLabel(const QString& text, const QFont& font, Ink ink, QWidget* parent)
    : QLabel(text, parent), m_ink(std::move(ink)) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    applyInk();
}

void InkLabel::setInk(Ink ink) {
    m_ink = std::move(ink);
    applyInk();
}

void InkLabel::applyInk() {
    // An empty function would throw if called. The flag stops recursion: setPalette below sends a
    // PaletteChange, which comes back here through changeEvent.
    if (!m_ink || m_applying) return;
    m_applying = true;
    // From the application's palette: this label's own already carries the ink.
    const QColor color = m_ink(QApplication::palette());
    // The palette is written only on a difference, so a run that changes nothing sends no further
    // event.
    if (palette().color(QPalette::Disabled, QPalette::WindowText) != color) {
        QPalette pal = palette();
        pal.setColor(QPalette::Disabled, QPalette::WindowText, color);
        setPalette(pal);
    }
    // Drawn in the shade of it that reads on what lies under the label.
    TextInk::keep(this, color);
    m_applying = false;
}

void InkLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyInk();
    QLabel::changeEvent(event);
}

} // namespace vitrel::kit
