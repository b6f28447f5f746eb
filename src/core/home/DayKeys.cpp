#include "home/DayKeys.h"

#include "common/Dates.h"

namespace vitrel::DayKeys {

bool isDay(const QString& text) { return isDayKey(text); }

QString latest(const HomeDayMap& days) {
    for (auto it = days.rbegin(); it != days.rend(); ++it)
        if (isDay(it->first)) return it->first;
    return days.empty() ? QString() : days.rbegin()->first;
}

} // namespace vitrel::DayKeys
