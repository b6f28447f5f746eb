#pragma once

#include "home/RhythmBoard.h"

class QWidget;

namespace vitrel {

class HomeModel;

// The day view's content below the heading block (the rhythm dial with its
// side card, then the chart of recent nights), given the rhythm board.
QWidget* makeHomeDayContent(HomeModel& home, const RhythmBoard& rhythm, QWidget* parent);

} // namespace vitrel
