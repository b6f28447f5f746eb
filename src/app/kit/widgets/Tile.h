#pragma once

#include "app/kit/ink/InkOnFill.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointF>
#include <QSize>
#include <QWidget>

namespace vitrel::kit {

// A clickable surface drawn as a rounded shape (a capsule for radius < 0),
// with a hover tint; the kit's ring shows its focus, around its shape. Its children never take the clicks.
// Return and Enter click it as Space does.
class Tile : public QAbstractButton, public InkOnFill::Holder {
    Q_OBJECT
public:
    explicit Tile(QWidget* parent = nullptr);
    void setLook(QColor fill, QColor border, double borderWidth, double radius);
    QColor groundAt(const QPointF& at) const override;
    // Call once the content is in: the children pass their mouse on.
    void finish();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor m_fill;
    QColor m_border;
    double m_borderWidth = 0.5;
    double m_radius = 12;
};

} // namespace vitrel::kit
