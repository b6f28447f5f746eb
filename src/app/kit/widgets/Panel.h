#pragma once

#include "app/kit/ink/InkOnFill.h"

#include <QColor>
#include <QLinearGradient>
#include <QPointF>
#include <QWidget>

namespace vitrel::kit {

// A rounded rectangle behind its layout, filled with one colour or with a
// diagonal gradient from the top-left corner to the bottom-right one (a
// hero's ground, a strip on it, a legend's dot). The colours are fixed when
// it is made.
class Panel : public QWidget, public InkOnFill::Holder {
    Q_OBJECT
public:
    Panel(QColor fill, double radius, QWidget* parent = nullptr);
    Panel(QColor top, QColor bottom, double radius, QWidget* parent = nullptr);

    QColor groundAt(const QPointF& at) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLinearGradient gradient() const;

    QColor m_top;
    QColor m_bottom;
    double m_radius;
};

} // namespace vitrel::kit
