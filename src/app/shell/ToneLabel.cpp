#include "app/shell/ToneLabel.h"

#include "app/kit/Theme.h"

#include <QEvent>
#include <QGuiApplication>

namespace vitrel {

ToneLabel::ToneLabel(const QString& text, TextStyle style, TextTone tone, QWidget* parent)
    : ToneLabel(text, style, textFont(style).weight(), tone, parent) {}

ToneLabel::ToneLabel(const QString& text, TextStyle style, QFont::Weight weight, TextTone tone,
                     QWidget* parent)
    : QLabel(parent), m_tone(tone) {
    // Texts here may come from the person or a server: never read them as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(textFont(style, weight));
    applyTone();
}

void ToneLabel::changeEvent(QEvent* event) {
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !m_applying)
        applyTone();
    QLabel::changeEvent(event);
}

void ToneLabel::applyTone() {
    m_applying = true;
    // The tone is read off the surroundings, never off this label's own
    // palette, which already holds the last tone.
    const QPalette around = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    QPalette pal = palette();
    QColor colour;
    switch (m_tone) {
    case TextTone::Primary:
        colour = Design::primary(around);
        break;
    case TextTone::Secondary:
        colour = Design::secondary(around);
        break;
    case TextTone::Tertiary:
        colour = Design::tertiary(around);
        break;
    case TextTone::Warning:
        colour = QColor(255, 149, 0); // the system orange
        break;
    }
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
    m_applying = false;
}

} // namespace vitrel
