#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>

#include <functional>

namespace vitrel::kit {

// A colour worked out from the palette, so it follows light and dark.
using Ink = std::function<QColor(const QPalette&)>;
Ink primaryInk();
Ink secondaryInk();
Ink tertiaryInk();
Ink accentInk();
Ink fixedInk(QColor color);

// A plain-text label in one text style and ink, kept right on palette changes
// and drawn in the shade of its ink that reads on what lies under it.
class InkLabel : public QLabel {
    Q_OBJECT
public:
    InkLabel(const QString& text, const QFont& font, Ink ink, QWidget* parent = nullptr);
    void setInk(Ink ink);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyInk();
    Ink m_ink;
    bool m_applying = false;
};

} // namespace vitrel::kit
