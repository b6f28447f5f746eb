#include "app/shell/ToneLabel.h"

namespace vitrel {

ToneLabel::ToneLabel(const QString& text, TextStyle style, Tone tone, QWidget* parent)
    : ToneLabel(text, style, textFont(style).weight(), tone, parent) {}

ToneLabel::ToneLabel(const QString& text, TextStyle style, QFont::Weight weight, Tone tone, QWidget* parent)
    : QLabel(parent), m_tone(tone) {
    // Texts here may come from the person or a server: never read them as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(textFont(style, weight));
    setTone(this, tone);
}

} // namespace vitrel
