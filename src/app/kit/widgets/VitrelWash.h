#pragma once

#include "app/kit/ink/InkOnFill.h"

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QRectF>
#include <QWidget>

namespace vitrel::kit {

// The soft diagonal gradient behind every page: flat washStart over the first
// half of the diagonal, then through washTop (at 0.72) to washEnd in the
// bottom-trailing corner. Use it as the page's bottom layer (its container).
class VitrelWash : public QWidget, public InkOnFill::Holder {
    Q_OBJECT
public:
    explicit VitrelWash(QWidget* parent = nullptr);

    static QGradientStops stops(bool dark);
    static QLinearGradient gradient(const QRectF& rect, bool dark);

    QColor groundAt(const QPointF& at) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace vitrel::kit
