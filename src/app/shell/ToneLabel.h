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
    ToneLabel(const QString& text, kit::TextStyle style, kit::Tone tone = kit::Tone::Primary,
              QWidget* parent = nullptr);
    ToneLabel(const QString& text, kit::TextStyle style, QFont::Weight weight,
              kit::Tone tone = kit::Tone::Primary, QWidget* parent = nullptr);

    kit::Tone tone() const { return m_tone; }

private:
    kit::Tone m_tone;
};

} // namespace vitrel
