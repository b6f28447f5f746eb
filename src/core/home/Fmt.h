#pragma once

#include <QString>

// The number formatters of the home and rhythm boards. Each takes one real
// number; a number that is not finite or does not fit a 64-bit integer once
// rounded writes as "–" (U+2013) instead.
namespace vitrel::Fmt {

// Whole minutes, rounded half away from zero: "45 min" under an hour, else "1 h 05 m".
QString minutes(double minutes);

// Rounded half away from zero, grouped as the current locale groups integers.
QString integer(double value);

// A time of day given in hours, wrapped into one day: 23.5 and -0.5 give "23:30".
QString clockFromHours(double hours);

// The whole number as plain decimal digits, or "–" when it has none.
QString whole(double value);

} // namespace vitrel::Fmt
