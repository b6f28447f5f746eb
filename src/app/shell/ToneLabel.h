#pragma once

#include "app/kit/Typography.h"

#include <QLabel>

namespace vitrel {

// The text tones of the shell's windows.
enum class TextTone { Primary, Secondary, Tertiary, Warning };

// A plain-text label in one of the kit's text styles and tones; the colour is
// taken from the palette again whenever the palette changes, so it follows
// the light or dark appearance.
class ToneLabel : public QLabel {
    Q_OBJECT
public:
    ToneLabel(const QString& text, TextStyle style, TextTone tone = TextTone::Primary,
              QWidget* parent = nullptr);
    ToneLabel(const QString& text, TextStyle style, QFont::Weight weight, TextTone tone = TextTone::Primary,
              QWidget* parent = nullptr);

    TextTone tone() const { return m_tone; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTone();

    TextTone m_tone;
    bool m_applying = false;
};

} // namespace vitrel
