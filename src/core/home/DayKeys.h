#pragma once

#include "home/HomeDay.h"

#include <QString>

// Which dates of the phone's data name real days. The phone's "date" texts are
// trusted for order, but one malformed text (a typo, a stray "9999-99-99")
// sorts after every real day and must not pass for the latest one.
namespace vitrel::DayKeys {

// The greatest key that is a day; the greatest key of all when none is one.
// Empty for no days.
QString latest(const HomeDayMap& days);

} // namespace vitrel::DayKeys
