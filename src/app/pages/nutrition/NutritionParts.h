#pragma once

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/InkLabel.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;

// The nutrition page's colours and the small widgets its cards share.
namespace vitrel::NutritionColor {

// The "over" status line: sRGB 251, 146, 60.
QColor warm();
// Protein the accent, carbs the awake orange, any other macro (fat) the core blue.
QColor tint(const QString& macroId, const QPalette& palette);

} // namespace vitrel::NutritionColor

namespace vitrel::nutrition {

// The kit's ink label under a short name, and the page's inks.
using Text = kit::InkLabel;
inline kit::Ink primary() {
    return kit::primaryInk();
}
inline kit::Ink secondary() {
    return kit::secondaryInk();
}
inline kit::Ink tertiary() {
    return kit::tertiaryInk();
}
inline kit::Ink accent() {
    return kit::accentInk();
}
kit::Ink macroInk(const QString& macroId);

Text* text(const QString& value, kit::TextStyle style, kit::Ink ink, QWidget* parent,
           const QString& name = {});
Text* text(const QString& value, const QFont& font, kit::Ink ink, QWidget* parent, const QString& name = {});

// A rounded rectangle filled with one ink behind its children: the meal
// sheet's field backgrounds and a meal tile's mark. The words on it take
// their ink against that fill.
class Plate : public QWidget, public kit::InkOnFill::Holder {
    Q_OBJECT
public:
    Plate(double radius, kit::Ink fill, QWidget* parent = nullptr);
    QColor groundAt(const QPointF& at) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    kit::Ink m_fill;
};

// A filled circle `size` across.
class Dot : public QWidget {
    Q_OBJECT
public:
    Dot(int size, kit::Ink ink, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::Ink m_ink;
};

// A horizontal run of coloured parts, clipped to a capsule: the day's macro
// bar (widths by percent share, the rest left empty) and a meal tile's bar
// (energy shares with 2 points between the parts). Parts are given as widths
// for the bar's width, worked out on every paint from the shares.
class CapsuleBar : public QWidget {
    Q_OBJECT
public:
    using Widths = std::function<std::vector<double>(double width)>;
    CapsuleBar(int height, double gap, std::vector<kit::Ink> inks, Widths widths, kit::Ink empty,
               QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_height;
    double m_gap;
    std::vector<kit::Ink> m_inks;
    Widths m_widths;
    kit::Ink m_empty;
};

// The label-and-value row: the label at the leading edge, the value in the
// secondary ink at the trailing edge, on one baseline.
QWidget* labeled(const QString& label, const QString& value, QWidget* parent, const QString& name = {});

// Two equal flexible columns, at least 10 wide, 10 apart each way.
QGridLayout* twoColumnGrid();

// A symbol's icon drawn in one colour, so it takes the page's tint.
QPixmap tinted(const QString& symbol, int size, const QColor& color);

} // namespace vitrel::nutrition
