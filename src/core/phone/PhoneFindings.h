#pragma once

// The phone's own results the findings read: its check of the body signals,
// the flagged anomalies, the HRV nights and the patterns it found. Numbers are
// read as a finite number or a text that is wholly one (never a boolean); a
// member of another type is absent. Of duplicate keys the last counts.

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// One signal of a body-signal check.
struct SentinelSignal {
    std::optional<QString> id;
    std::optional<double> z;
    std::optional<double> deviation;
    std::optional<bool> available;
    bool operator==(const SentinelSignal&) const = default;
};

// One day's check of "@sentinel/results_v1".
struct SentinelResult {
    std::optional<QString> state;
    std::optional<double> persistence;
    // None unless "signals" is an array holding only objects.
    std::vector<SentinelSignal> signalList;
    bool operator==(const SentinelResult&) const = default;
};

// The members of the top object by their keys as sent; a member that is no
// object is kept without a result, since it still stands among the days.
struct PhoneSentinel {
    std::map<QString, std::optional<SentinelResult>> days;

    static PhoneSentinel read(const QString& text, PhoneRead::Parser& parser);
    static PhoneSentinel read(const QString& text);
    bool operator==(const PhoneSentinel&) const = default;
};

// One flagged value of "@anomaly/history_v1".
struct PhoneAnomaly {
    std::optional<QString> date;
    std::optional<QString> metricId;
    std::optional<double> observedValue;
    std::optional<QString> label;
    std::optional<QString> unit;
    std::optional<QString> direction;
    std::optional<double> baselineMean;
    std::optional<bool> absoluteThresholdTriggered;
    bool operator==(const PhoneAnomaly&) const = default;
};

// In the phone's order; none unless the top is an array holding only objects.
struct PhoneAnomalies {
    std::vector<PhoneAnomaly> items;

    static PhoneAnomalies read(const QString& text, PhoneRead::Parser& parser);
    static PhoneAnomalies read(const QString& text);
    bool operator==(const PhoneAnomalies&) const = default;
};

// One night of "@hrv/nights_v1".
struct PhoneHrvNight {
    std::optional<QString> date;
    std::optional<double> hrvMs;
    bool operator==(const PhoneHrvNight&) const = default;
};

// The "nights" array in the phone's order; none unless the top is an object
// whose "nights" is an array holding only objects.
struct PhoneHrvNights {
    std::vector<PhoneHrvNight> nights;

    static PhoneHrvNights read(const QString& text, PhoneRead::Parser& parser);
    static PhoneHrvNights read(const QString& text);
    bool operator==(const PhoneHrvNights&) const = default;
};

// One pattern of "@health/correlations_v1".
struct PhonePattern {
    std::optional<QString> label;
    std::optional<QString> metric;
    std::optional<QString> eventType;
    bool operator==(const PhonePattern&) const = default;
};

// The "patterns" array in the phone's order; none unless the top is an object
// whose "patterns" is an array holding only objects.
struct PhoneCorrelations {
    std::vector<PhonePattern> patterns;

    static PhoneCorrelations read(const QString& text, PhoneRead::Parser& parser);
    static PhoneCorrelations read(const QString& text);
    bool operator==(const PhoneCorrelations&) const = default;
};

} // namespace vitrel
