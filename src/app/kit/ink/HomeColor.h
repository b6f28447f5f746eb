#pragma once

#include "home/RhythmBoard.h"

#include <QColor>

// The Home page's fixed sRGB palette, the same in light and dark.
namespace vitrel::kit::HomeColor {

QColor ok();        // at or above usual (fills)
QColor okStrong();  // at or above usual, emphasised
QColor low();       // below usual (fills)
QColor lowStrong(); // below usual, emphasised
QColor lowInk();    // texts and small marks pointing at something below usual
QColor dot();       // a day of the last week at or above usual
QColor workout();
QColor caffeine();
QColor session();
QColor checkin();
QColor sunlight();
QColor alcohol();

// The colour of a rhythm mark kind: the event colours, deep sleep for asleep
// and awake, gray for anything else.
QColor mark(RhythmBoard::MarkKind kind);

} // namespace vitrel::kit::HomeColor
