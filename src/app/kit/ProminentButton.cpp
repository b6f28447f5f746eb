#include "app/kit/ProminentButton.h"

#include "app/kit/Theme.h"

#include <QPushButton>

namespace vitrel {

void makeProminent(QPushButton* button) {
    // The accent's shade that white text reads on (a little darker in the dark look).
    const QColor accent = Design::selection(button->palette());
    const QColor dimmed = Design::withOpacity(accent, 0.4);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                       " padding: 5px 14px; }"
                       "QPushButton:disabled { background: rgba(%2, %3, %4, %5); }")
            .arg(accent.name())
            .arg(dimmed.red())
            .arg(dimmed.green())
            .arg(dimmed.blue())
            .arg(dimmed.alphaF()));
}

} // namespace vitrel
