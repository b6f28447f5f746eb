#pragma once

#include "app/kit/widgets/Card.h"
#include "home/HomeBoard.h"

namespace vitrel {

// "Opposite sides": for each pair of areas that pull against each other, the
// two scores either side of a bar whose marker leans toward the stronger side,
// and the pair's note. Display only.
class OppositeSides : public kit::Card {
    Q_OBJECT
public:
    static constexpr double kBarWidth = 240;

    // ---- Pure rules ----
    // Right score − left score when both sides have one, else 0.
    static qint64 gap(const HomeBoard& home, const HomeBoard::Pair& pair);
    // gap × 0.014, held within ±0.45.
    static double lean(qint64 gap);
    static bool strong(qint64 gap);
    // The marker's centre from the bar's leading edge.
    static double markerX(qint64 gap, double width);
    // The row as one text: "Sleep 72, 64 Activity. <note>".
    static QString rowText(const HomeBoard& home, const HomeBoard::Pair& pair);

    explicit OppositeSides(const HomeBoard& home, QWidget* parent = nullptr);
};

} // namespace vitrel
