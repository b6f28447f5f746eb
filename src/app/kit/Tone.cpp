/*
 * Recolours a widget's text through its own palette and picks a warning orange by whether the
 * given palette is dark.
 */
#include "app/kit/Tone.h"

#include "app/kit/Theme.h"

#include <QPalette>
#include <QWidget>

namespace vitrel {

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    // The Disabled group is left as it was.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, color);
        pal.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(pal);
}

QColor warningOrange(const QPalette& palette) {
    return VitrelTheme::isDark(palette) ? QColor(255, 159, 10) : QColor(230, 126, 0);
}

} // namespace vitrel
