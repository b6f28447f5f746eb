/*
 * Walks the day map from its greatest key down until a key is a real day.
 */
#include "home/DayKeys.h"

#include "common/Dates.h"

namespace vitrel::DayKeys {

QString latest(const HomeDayMap& days) {
    for (auto it = days.rbegin(); it != days.rend(); ++it)
        if (isDayKey(it->first)) return it->first;
    return days.empty() ? QString() : days.rbegin()->first;
}

} // namespace vitrel::DayKeys
