#pragma once

#include "app/kit/ink/Tone.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>

namespace vitrel {

// A short text on a filled rounded rectangle: the period pill, the
// confidence badge, a fact id.
class Pill : public QLabel {
    Q_OBJECT
public:
    Pill(const QString& text, const QFont& font, QColor textColor, QColor fill, double radius, QMargins padding,
         QWidget* parent = nullptr);

    const QColor& fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_ink;
    QColor m_fill;
    double m_radius;
};

// A button that repaints when the pointer comes and goes.
class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HoverButton(QWidget* parent = nullptr);

protected:
    bool hovered() const { return m_hover; }
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hover = false;
};

// A selectable capsule: the accent colour with white text when on, the card
// colour with a thin border when off. Regular or small. A reader hears a
// toggle, checked when on; a click asks to change it, and the owner sets it.
class Chip : public HoverButton {
    Q_OBJECT
public:
    Chip(const QString& title, bool on, bool small, QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // What a click means is the owner's to say.
    void nextCheckState() override {}

private:
    QMargins padding() const;

    bool m_small;
};

// A whole row that is one button: give it a layout of labels; it draws only
// a faint hover fill and a focus ring.
class RowButton : public HoverButton {
    Q_OBJECT
public:
    explicit RowButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain-text label in a font; a tone other than primary follows the
// appearance (a label coloured otherwise gets setTextColor and no tone).
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent,
                  kit::Tone tone = kit::Tone::Primary, bool wrap = true);

// A label holding a symbol image at 16 px (or `size`).
QLabel* symbolLabel(const QString& symbol, QWidget* parent = nullptr, int size = 16);

} // namespace vitrel
