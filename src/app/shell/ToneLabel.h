#pragma once

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"

#include <QLabel>

namespace vitrel {

// A plain-text label in one of the kit's text styles and tones; the tone
// follows the light or dark appearance (see `setTone`).
class ToneLabel : public QLabel {
    Q_OBJECT
public:
    ToneLabel(const QString& text, TextStyle style, Tone tone = Tone::Primary, QWidget* parent = nullptr);
    ToneLabel(const QString& text, TextStyle style, QFont::Weight weight, Tone tone = Tone::Primary,
              QWidget* parent = nullptr);

    Tone tone() const { return m_tone; }

private:
    Tone m_tone;
};

} // namespace vitrel
