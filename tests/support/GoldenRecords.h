#pragma once

#include "Golden.h"

#include "phone/PhoneData.h"

#include <tuple>

// The canonical dump of the records that are no plain aggregates: their
// fields, as `operator==` compares them, without the texts they were read from.
namespace vitrel {

inline auto goldenFields(const PhoneData& d) {
    return std::tie(d.events, d.supplements, d.workouts, d.nights, d.recoveries, d.meals, d.nightNotes,
                    d.settings, d.memory, d.insights, d.sentinel, d.anomalies, d.hrvNights, d.correlations,
                    d.commitments, d.aiSwitches);
}

} // namespace vitrel
