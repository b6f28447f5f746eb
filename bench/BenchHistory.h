#pragma once

// The merged days and sleep nights of a generated history, as the report
// computations receive them from the app model's last rebuild.

#include "BenchData.h"
#include "BenchLibrary.h"
#include "health/SleepNights.h"
#include "phone/PhoneData.h"

#include <QDate>

#include <vector>

namespace vitrel::bench {

struct History {
    std::vector<AdvisorDay> days;
    std::vector<SleepNight> nights;
};

inline History history(int count) {
    History h;
    h.days = years(QDate(2026, 12, 14), count);
    h.nights = SleepNights::make(h.days, realisticLibrary(count));
    return h;
}

} // namespace vitrel::bench
