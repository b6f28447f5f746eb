#pragma once

#include "common/Text.h"
#include "health/TrainingSessions.h"
#include "lab/LabChange.h"
#include "lab/LabMetric.h"
#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QString>
#include <QStringList>

#include <map>
#include <span>
#include <utility>
#include <vector>

namespace vitrel {

// A set of day keys in plain text order; canonically equal texts are one day.
// Kept as a sorted list: the log holds many small sets that are read far more
// often than they change.
class LabDaySet {
public:
    LabDaySet() = default;
    LabDaySet(std::initializer_list<QString> days);
    // The days in any order, repeats allowed.
    static LabDaySet of(std::vector<QString> days);

    bool contains(const QString& day) const;
    void insert(const QString& day);

    qsizetype size() const { return qsizetype(m_days.size()); }
    bool empty() const { return m_days.empty(); }
    auto begin() const { return m_days.begin(); }
    auto end() const { return m_days.end(); }

    bool operator==(const LabDaySet&) const = default;

private:
    std::vector<QString> m_days;
};
// Day rows by their day key, pointing into the caller's list of rows.
using LabDayRows = std::map<QString, const AdvisorDay*, TextLess>;

// What the behaviour log reads of the phone's data: the records, never a text.
struct LabLogInput {
    std::span<const SupplementItem> items;
    std::span<const SupplementIntake> intakes;
    std::span<const PhoneEvent> events;
    std::vector<TrainingSession> sessions;          // made from the library alone
    std::map<QString, double, TextLess> recoveries; // morning day key -> score

    // The records of a snapshot, sessions and recovery scores included.
    static LabLogInput of(const PhoneData& data);
};

// The phone's logs indexed by day: on which days each supplement, tag, session
// and workout was logged, and the daily numbers a day row does not hold
// (check-ins, training minutes, zones, distance, load, recovery). Immutable once
// made; build it once per board and share it.
struct LabLog {
    std::map<QString, LabDaySet, TextLess> stack;    // supplement id -> days taken
    std::map<QString, LabDaySet, TextLess> tags;     // tag key -> days
    std::map<QString, LabDaySet, TextLess> sessions; // session subtype -> days
    std::map<QString, QString, TextLess> stackNames; // supplement id -> name (may be empty)
    std::map<QString, QString, TextLess> tagLabels;  // tag key or "session:" + subtype -> label
    std::map<QString, LabExtras, TextLess> daily;    // day -> extra values by name
    std::map<QString, LabDaySet, TextLess> workouts; // workout subtype, and "any" -> days
    LabDaySet lateWorkoutDays;                       // a workout started at 20:00 or later
    std::map<QString, QString, TextLess> stackStart; // supplement id -> day it was started

    // Tags whose days every test leaves out, with the reason shown.
    static const std::map<QString, QString>& excludedTags();

    static LabLog make(const PhoneLibrary& library);
    static LabLog make(const LabLogInput& input);

    // The days the change was logged, from the log alone (none for a measure).
    LabDaySet days(const LabChange& change) const;

    struct Evidence {
        LabDaySet with;
        LabDaySet unknown; // days of `known` on which a measure has no value
        bool operator==(const Evidence&) const = default;
    };
    // The days with the change; a measure change is judged on the days of `known`.
    Evidence evidence(const LabChange& change, const LabDayRows& known) const;

    // Day -> reason for the days an excluded tag leaves out; a test of that tag
    // is not emptied by it. A day with two such tags keeps the last in key order.
    std::map<QString, QString, TextLess> excluded(const LabChange& change) const;

    // How many other things were logged on the day.
    qint64 others(const QString& day, const LabChange& change) const;

    // What was logged on the day, for people, in plain text order.
    QStringList labels(const QString& day) const;

    // "late_coffee" reads "Late coffee".
    static QString readable(const QString& key);

    bool operator==(const LabLog&) const = default;
};

} // namespace vitrel
