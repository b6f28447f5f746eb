#pragma once

#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

namespace vitrel {

// The person's per-category switches on what of the phone's data may reach any
// AI model. Build one per prompt from the library about to be filtered, then
// filter the corpus days and the library through it.
//
// Medications and allergies never reach a model as the phone stores them: with
// their switch on they appear only as the two text blocks written here.
struct AIGate {
    enum class Category {
        sleep,
        heartVitals,
        bodyComposition,
        activityEnergy,
        mobility,
        nutrition,
        environment,
        allergies,
        medications, // off unless the phone switched it on
    };
    static const std::array<Category, 9>& allCategories();
    static QString rawValue(Category c);
    static std::optional<Category> category(QStringView raw);
    // The subtypes of logged "event" entries that belong to nutrition.
    static const QStringList& nutritionSubtypes();

    // The phone's Boolean switches by raw value, unknown keys included.
    std::map<QString, bool> switches;
    // Only the medication block reads it (its 30-day window).
    QDateTime today;

    // The switches of the snapshot's records.
    AIGate(const PhoneData& data, const QDateTime& today);
    // The same read from the library's text of the switches alone.
    AIGate(const PhoneLibrary& library, const QDateTime& today);
    // A library written in place (`{}` for none).
    AIGate(std::initializer_list<PhoneLibrary::value_type> library, const QDateTime& today);

    bool on(Category c) const;

    // The same days, with the fields of every switched-off category absent.
    std::vector<AdvisorDay> days(std::vector<AdvisorDay> input) const;

    // The library as a model may see it: withheld keys left out, daily rows and
    // the event log stripped of switched-off data, and the gate's own
    // medication and allergy blocks under "@macAdvisor/".
    PhoneLibrary library(const PhoneLibrary& input) const;
    // The snapshot of `library(data.library)`, made from the records: its texts
    // are those `library` writes, byte for byte, and its records those
    // `PhoneData::read` gives for them, with the event log and the day rows
    // filtered as records instead of read again.
    PhoneDataPtr snapshot(const PhoneData& data) const;

    // The blocks for "@medications/list_v1" and "@allergies/entries_v1".
    std::optional<QString> medicationBlock(const std::optional<QString>& text) const;
    std::optional<QString> allergyBlock(const std::optional<QString>& text) const;

    // "once daily (on waking)", "twice daily", "3× daily", "as needed" ...
    static QString frequency(const QStringList& slotList);
    // The first day of a window of `days` days that ends today, local calendar.
    static QString windowStart(const QDateTime& today, qint64 days);
    // The medication's last change on or after `start`, as a short text.
    static std::optional<QString> recentChange(const QJsonObject& medication, const QString& start);

    bool operator==(const AIGate&) const = default;

private:
    // The library without the keys a switched-off category withholds.
    PhoneLibrary withoutWithheld(const PhoneLibrary& input) const;
    // The day-row members of the switched-off categories.
    QStringList strippedFields() const;
    // Whether an event log entry of that kind and subtype may reach a model.
    bool keepsEvent(const QString& kind, const QString& subtype) const;
    // The medication and allergy blocks of the input's texts, into `out`.
    void addBlocks(const PhoneLibrary& input, PhoneLibrary& out) const;
    QString strippedSummaries(const QString& text) const;
    QString filteredEvents(const QString& text) const;
};

} // namespace vitrel
