#include "app/shell/ToneLabel.h"

namespace vitrel {

ToneLabel::ToneLabel(const QString& text, kit::TextStyle style, kit::Tone tone, QWidget* parent)
    : ToneLabel(text, style, kit::textFont(style).weight(), tone, parent) {}

ToneLabel::ToneLabel(const QString& text, kit::TextStyle style, QFont::Weight weight, kit::Tone tone,
                     QWidget* parent)
    : QLabel(parent), m_tone(tone) {
    // Texts here may come from the person or a server: never read them as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(kit::textFont(style, weight));
    kit::setTone(this, tone);
}

} // namespace vitrel
