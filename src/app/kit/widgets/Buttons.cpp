/*
 * Makes the push buttons in three styles, the prominent and link ones starting from button() and
 * so sharing its pointing-hand cursor. A button made without a parent belongs to the caller until
 * it is placed in a widget.
 */
#include "app/kit/widgets/Buttons.h"

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/Labels.h"
#include "app/kit/widgets/ProminentButton.h"

#include <QPushButton>

namespace vitrel::kit {

QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* prominentButton(const QString& text, QWidget* parent) {
    auto* b = button(text, parent);
    makeProminent(b);
    // Comes after makeProminent(), so that the button ends up not being its dialog's default.
    b->setDefault(false);
    return b;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* b = button(text, parent);
    b->setFlat(true);
    b->setFont(styled(TextStyle::Callout));
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"
                                    "QPushButton:hover { text-decoration: underline; }"));
    // The accent of the look shown, in the shade that reads where the link lies.
    setTone(b, Tone::Accent);
    return b;
}

} // namespace vitrel::kit
