#pragma once

#include "app/kit/widgets/Card.h"

#include <QLabel>
#include <QString>

namespace vitrel {

// The card every editorial part sits in (then vs now, week timeline, table,
// record, ring, one picture): the kit's card colours with a larger radius,
// 20 of padding, 12 between items; it takes all the height its row offers, so
// a part that adds a stretch after its content keeps it at the top.
class PartCard : public kit::Card {
    Q_OBJECT
public:
    static constexpr int kPadding = 20;
    static constexpr double kPartRadius = 20;
    static constexpr int kSpacing = 12;

    explicit PartCard(QWidget* parent = nullptr);
};

// The small upper-case heading that opens a part.
QLabel* makePartTitle(const QString& text, QWidget* parent = nullptr);

} // namespace vitrel
