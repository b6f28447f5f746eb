#pragma once

#include "phone/PhoneLibrary.h"
#include "phone/PhoneEvents.h"
#include "phone/PhoneSupplements.h"
#include "phone/PhoneWorkouts.h"

#include <memory>

namespace vitrel {

// The phone library read once: every key a builder reads, parsed into typed
// records when the library changes (a send, an import, a forget). Immutable
// once made, so one snapshot can be handed to a worker thread and shared by
// every builder of a rebuild or a question. Keys no builder reads stay text,
// in `library`, with the texts of the parsed keys as sent.
struct PhoneData {
    PhoneLibrary library;
    PhoneEventLog events;           // "@events/log_v1"
    PhoneSupplements supplements;   // "@supplements/items_v1", "@supplements/intakes_v1"
    PhoneWorkouts workouts;         // "@workouts/derived_v1"

    static inline const QString eventsKey = QStringLiteral("@events/log_v1");
    static inline const QString supplementItemsKey = QStringLiteral("@supplements/items_v1");
    static inline const QString supplementIntakesKey = QStringLiteral("@supplements/intakes_v1");
    static inline const QString workoutsKey = QStringLiteral("@workouts/derived_v1");

    // The records of a library; a missing or unreadable key gives empty records.
    static std::shared_ptr<const PhoneData> make(PhoneLibrary library);
    // The same for a caller that keeps the snapshot by value (tests, wrappers).
    static PhoneData read(PhoneLibrary library);

    bool operator==(const PhoneData&) const = default;
};

using PhoneDataPtr = std::shared_ptr<const PhoneData>;

} // namespace vitrel
