#pragma once

#include "home/RhythmBoard.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace vitrel {

// The rhythm board seen at one instant: whether it is today's board and where
// the hand stands, the hourly values of the 24 hours that end now (today up
// to the current hour, the day before after it) and the marks of that window
// in the order they happened. A stale board (not today's) shows its own day.
struct RhythmLive {
    std::optional<double> nowHour; // absent on a stale board
    RhythmBoard::Hourly heart;     // always 24 entries
    RhythmBoard::Hourly steps;
    RhythmBoard::Hourly energy;
    std::vector<RhythmBoard::Mark> marks;

    bool operator==(const RhythmLive&) const = default;
};

namespace Rhythm {

// The live state of `board` at `now` (local time).
RhythmLive live(const RhythmBoard& board, const QDateTime& now);

// The position of a mark in the window: the day before's marks and an evening
// bedtime count back from midnight (hour - 24), the rest by their hour.
double markKey(const RhythmBoard::Mark& mark);
// The marks stably sorted by that key.
void sortMarks(std::vector<RhythmBoard::Mark>& marks);

} // namespace Rhythm

} // namespace vitrel
