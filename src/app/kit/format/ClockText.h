#pragma once

#include <QString>

// The Home page's time-of-day and duration texts from fractional hours.
// ASCII digits, fixed patterns, no locale. A value that is not finite or whose
// minute count does not fit a 64-bit integer gives "–".
namespace vitrel::kit::ClockText {

// "07:30"; wraps into one day both ways: 25.5 gives "01:30", -0.5 gives "23:30".
QString clock(double hour);

// "7 h 05"; not wrapped at 24. A negative duration carries its sign once: "-1 h 30".
QString hm(double hours);

} // namespace vitrel::kit::ClockText
