#pragma once

#include <QWidget>

namespace vitrel {

// The one-line key under the week map: the two wedge colours, the usual mark
// and the week dots. The same whatever the board holds.
class MapLegend : public QWidget {
    Q_OBJECT
public:
    // The labels, in order.
    static const QStringList& labels();

    explicit MapLegend(QWidget* parent = nullptr);
};

} // namespace vitrel
