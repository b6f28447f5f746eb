#pragma once

#include "app/kit/ink/InkOnFill.h"

#include <QFrame>
#include <QPointF>

class QVBoxLayout;

namespace vitrel::kit {

// The one card look of every page: content inset by `padding` on all sides,
// the full width of its column with the content at the leading edge, a
// rounded fill and a thin border drawn inside the outline (it adds nothing to
// the size). Put the content in `content()`. A card that takes the focus
// shows it with the kit's ring, around its outline, and reads as a button
// named by what it shows, as the kit's reader gives it.
class Card : public QFrame, public InkOnFill::Holder {
    Q_OBJECT
public:
    static constexpr double kRadius = 12;
    static constexpr double kBorderWidth = 0.5;

    explicit Card(int padding, QWidget* parent = nullptr);
    // A card of padding 16 named `name`, its content a stack of `spacing`.
    static Card* stack(const QString& name, int spacing, QWidget* parent);

    int padding() const { return m_padding; }
    // The corner radius, 12 unless a card of another kind sets its own.
    double radius() const { return m_radius; }
    void setRadius(double radius);
    QVBoxLayout* content() const { return m_layout; }
    QColor groundAt(const QPointF& at) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_padding;
    double m_radius = kRadius;
    QVBoxLayout* m_layout;
};

} // namespace vitrel::kit
