#pragma once

#include "home/RhythmBoard.h"

#include <QWidget>

namespace vitrel {

// The recent nights one under the other on one line from noon to the next
// noon: each night's sleep, the day's workouts and the evening's last
// caffeine, against the person's usual sleep midpoint, with each night's
// total sleep. Last night is in bold with an outlined bar.
class NightsChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 56;
    static constexpr int kTotalWidth = 64;
    static constexpr int kRowHeight = 18;

    // "Last 14 nights, noon to noon".
    static QString title(const RhythmBoard& rhythm);
    // "Mon 3: asleep 23:10 to 07:05 · 7 h 30 · workout 18:00–19:00 · last caffeine 14:30".
    static QString summary(const RhythmBoard::NightRow& night);
    // The x of an hour from noon in a row `width` wide.
    static double x(double hours, double width) { return width * hours / 24; }

    explicit NightsChart(const RhythmBoard& rhythm, QWidget* parent = nullptr);

private:
    QWidget* makeHeader(QWidget* parent);
    QWidget* makeAxis(QWidget* parent);
    QWidget* makeRow(const RhythmBoard::NightRow& night, bool last, QWidget* parent);

    RhythmBoard m_board;
};

} // namespace vitrel
