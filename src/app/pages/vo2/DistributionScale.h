#pragma once

#include "health/Fitness.h"

#include <QWidget>

namespace vitrel {

// The reading among its peers: the six categories as bands of deepening
// green over the peers' values, the median, top-quarter and elite values
// ticked under them, and a marker at the reading with "You …" above it.
class DistributionScale : public QWidget {
    Q_OBJECT
public:
    explicit DistributionScale(Fitness::Comparison comparison, QWidget* parent = nullptr);

    const Fitness::Comparison& comparison() const { return m_comparison; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Fitness::Comparison m_comparison;
};

} // namespace vitrel
