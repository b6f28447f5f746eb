#pragma once

#include "app/kit/Typography.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPalette>

#include <functional>

class QPushButton;

// Small widgets the Home page's cards share.
namespace vitrel::HomeParts {

// A colour worked out from the palette, so it follows light and dark.
using Ink = std::function<QColor(const QPalette&)>;
Ink secondaryInk();
Ink primaryInk();
Ink accentInk();
Ink fixedInk(QColor color);
// Text pointing at something below usual: the palette's warning ink, lifted
// on a dark palette where the dark brown would not read.
QColor lowInk(const QPalette& palette);

// A plain-text label in one text style and ink, kept right on palette changes.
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

// A text in a filled capsule (the verdict pill).
class Pill : public QLabel {
    Q_OBJECT
public:
    Pill(QWidget* parent = nullptr);
    void setLook(const QString& text, Ink ink, Ink fill);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Ink m_ink;
    Ink m_fill;
};

// A wrapping label whose text is one link: activating it (click, or Return
// when focused) runs the action. The text is shown as plain text.
QLabel* linkLabel(const QString& text, const QFont& font, std::function<void()> action, QWidget* parent);

// A thin horizontal separator line.
QFrame* divider(QWidget* parent);

} // namespace vitrel::HomeParts
