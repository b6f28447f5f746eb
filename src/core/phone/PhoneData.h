#pragma once

#include "phone/PhoneLibrary.h"
#include "phone/PhoneChats.h"
#include "phone/PhoneCommitments.h"
#include "phone/PhoneDayRows.h"
#include "phone/PhoneEvents.h"
#include "phone/PhoneFindings.h"
#include "phone/PhoneMeals.h"
#include "phone/PhoneMemory.h"
#include "phone/PhoneNightNotes.h"
#include "phone/PhoneNights.h"
#include "phone/PhoneSettings.h"
#include "phone/PhoneSupplements.h"
#include "phone/PhoneSwitches.h"
#include "phone/PhoneWorkouts.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>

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
    PhoneNights nights;             // "@nights/derived_v1"
    PhoneRecoveries recoveries;     // "@recovery/scores_v1"
    PhoneMeals meals;               // "@nutrition/favorites", "@nutrition/mealIndex", "@nutrition/reactions_v1",
                                    // "@nutrition/hunger_v1"
    PhoneNightNotes nightNotes;     // "@nights/notes_v1"
    PhoneSettings settings;         // the "@settings/..." keys of the nutrition board and the profile
    PhoneMemory memory;             // "@ai/memory_v1"
    PhoneInsights insights;         // "@insights/memory_v1"
    PhoneSentinel sentinel;         // "@sentinel/results_v1"
    PhoneAnomalies anomalies;       // "@anomaly/history_v1"
    PhoneHrvNights hrvNights;       // "@hrv/nights_v1"
    PhoneCorrelations correlations; // "@health/correlations_v1"
    PhoneCommitments commitments;   // "@commitments/list_v1", "@commitments/compliance_v1"
    std::map<QString, bool> aiSwitches; // "@settings/aiEnabledCategories"

    static inline const QString eventsKey = QStringLiteral("@events/log_v1");
    static inline const QString supplementItemsKey = QStringLiteral("@supplements/items_v1");
    static inline const QString supplementIntakesKey = QStringLiteral("@supplements/intakes_v1");
    static inline const QString workoutsKey = QStringLiteral("@workouts/derived_v1");
    static inline const QString nightsKey = QStringLiteral("@nights/derived_v1");
    static inline const QString recoveryKey = QStringLiteral("@recovery/scores_v1");
    static inline const QString memoryKey = QStringLiteral("@ai/memory_v1");
    static inline const QString insightsKey = QStringLiteral("@insights/memory_v1");
    static inline const QString chatsKey = QStringLiteral("@chat/sessions_v1");
    static inline const QString sentinelKey = QStringLiteral("@sentinel/results_v1");
    static inline const QString anomaliesKey = QStringLiteral("@anomaly/history_v1");
    static inline const QString hrvNightsKey = QStringLiteral("@hrv/nights_v1");
    static inline const QString correlationsKey = QStringLiteral("@health/correlations_v1");
    static inline const QString commitmentListKey = QStringLiteral("@commitments/list_v1");
    static inline const QString commitmentComplianceKey = QStringLiteral("@commitments/compliance_v1");

    // The day rows of the two day-history keys merged by date, read from
    // their texts on first use, once per snapshot, and shared by every board
    // of every rebuild.
    const std::vector<DayRow>& dayRows() const;
    // The key's text as stored, or nothing when the key is missing.
    std::optional<QString> text(const QString& key) const;
    // The stored chats of "@chat/sessions_v1": only questions read them, so
    // they are read on first use, once per snapshot, safely from any thread.
    const PhoneChats& chats() const;

    // A record a later layer derives from this snapshot alone, made by `make`
    // on first use, once per snapshot, and kept with it: every rebuild of the
    // same library reads it again instead of deriving it again. `make` must
    // read nothing but the snapshot (no clock, no zone, no corpus); the type
    // names the record, so each kind of derived record has a type of its own.
    template <typename T, typename Make> const T& derived(Make&& make) const {
        Derived& slot = derivedSlot(std::type_index(typeid(T)));
        std::call_once(slot.once, [&] { slot.value = std::make_shared<const T>(make()); });
        return *static_cast<const T*>(slot.value.get());
    }

    // The records of a library; a missing or unreadable key gives empty records.
    // A snapshot for sharing reads its day rows at once, beside the records.
    static std::shared_ptr<const PhoneData> make(PhoneLibrary library);
    // How many snapshots `make` has made in this process (tests count them).
    static quint64 makes();
    // Lets go of a snapshot on a worker thread: when it is the last holder,
    // a large library's records are freed there rather than on the caller's
    // (the main) thread.
    static void releaseElsewhere(std::shared_ptr<const PhoneData>&& data);
    // The same for a caller that keeps the snapshot by value (tests, wrappers);
    // its day rows are read on first use.
    static PhoneData read(PhoneLibrary library);

    // What a caller already knows of a narrowed library's records.
    struct Known {
        std::optional<PhoneEventLog> events;
        std::optional<std::vector<DayRow>> dayRows;
    };
    // The records of `library`, a narrowing of `source`'s library (keys left
    // out, texts changed, keys no record reads added), equal to what `read`
    // gives, without reading again what need not be read: the records of a
    // key whose text is the source's are the source's (the day rows too, when
    // both day-history texts are), those in `known` are taken as given, and
    // only other changed keys are read.
    static std::shared_ptr<const PhoneData> narrowed(const PhoneData& source, PhoneLibrary library, Known known);

    PhoneData() = default;
    PhoneData(PhoneData&&) = default;
    PhoneData& operator=(PhoneData&&) = default;

    // The library and the records.
    bool operator==(const PhoneData& o) const;

private:
    static PhoneData readRecords(PhoneLibrary library, bool withDayRows);
    struct Rows {
        std::once_flag once;
        std::vector<DayRow> rows;
    };
    std::unique_ptr<Rows> m_dayRows = std::make_unique<Rows>();
    struct Derived {
        std::once_flag once;
        std::shared_ptr<const void> value;
    };
    struct DerivedSlots {
        std::mutex lock;
        std::map<std::type_index, std::unique_ptr<Derived>> byType;
    };
    Derived& derivedSlot(std::type_index type) const;
    std::unique_ptr<DerivedSlots> m_derived = std::make_unique<DerivedSlots>();
};

using PhoneDataPtr = std::shared_ptr<const PhoneData>;

} // namespace vitrel
