#pragma once

#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/InkLabel.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPalette>

#include <functional>

class QPushButton;

// Small widgets the Home page's cards share.
namespace vitrel::HomeParts {

// The kit's inks and ink label, under the names the Home cards use.
using vitrel::kit::accentInk;
using vitrel::kit::fixedInk;
using vitrel::kit::Ink;
using vitrel::kit::InkLabel;
using vitrel::kit::primaryInk;
using vitrel::kit::secondaryInk;

// Text pointing at something below usual: the palette's warning ink, lifted
// on a dark palette where the dark brown would not read.
QColor lowInk(const QPalette& palette);

// A text in a filled capsule (the verdict pill).
class Pill : public QLabel {
    Q_OBJECT
public:
    Pill(QWidget* parent = nullptr);
    void setLook(const QString& text, kit::Ink ink, kit::Ink fill);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    kit::Ink m_ink;
    kit::Ink m_fill;
};

// A wrapping label whose text is one link: activating it (click, or Return
// when focused) runs the action. The text is shown as plain text.
QLabel* linkLabel(const QString& text, const QFont& font, std::function<void()> action, QWidget* parent);


} // namespace vitrel::HomeParts
