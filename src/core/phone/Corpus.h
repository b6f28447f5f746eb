#pragma once

#include "common/Result.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

// Lenient readers of one member of a phone object: a number, or a text holding
// one in the C syntax; anything else is absent. They never fail.
std::optional<qint64> lenientInt(const QJsonObject& o, const QString& key);
std::optional<double> lenientDouble(const QJsonObject& o, const QString& key);
std::optional<qint64> lenientInt(const QJsonValue& v);

// One array element read as T; reading never fails, a bad element is absent.
template <typename T> struct Lossy { std::optional<T> value; };

// Reads each element of an array with `read` (giving something that converts to
// bool and dereferences to T); the elements that fail are dropped, order kept.
template <typename T, typename Reader> std::vector<T> lossyList(const QJsonArray& array, Reader read) {
    std::vector<T> out;
    out.reserve(size_t(array.size()));
    for (const QJsonValue& v : array) {
        auto t = read(v);
        Lossy<T> element;
        if (t) element.value = std::move(*t);
        if (element.value) out.push_back(std::move(*element.value));
    }
    return out;
}

struct AdvisorWorkout {
    QString type;
    qint64 minutes = 0;

    static std::optional<AdvisorWorkout> fromJson(const QJsonValue& v);
    QJsonObject toJson() const;
    bool operator==(const AdvisorWorkout&) const = default;
};

struct AdvisorNutrition {
    std::optional<double> kcal;
    std::optional<double> protein;

    static std::optional<AdvisorNutrition> fromJson(const QJsonValue& v);
    QJsonObject toJson() const;
    bool operator==(const AdvisorNutrition&) const = default;
};

struct AdvisorDay {
    QString date;
    std::optional<double> sleepHours;
    std::optional<qint64> deepMinutes;
    std::optional<qint64> remMinutes;
    std::optional<qint64> coreMinutes;
    std::optional<qint64> awakeMinutes;
    std::optional<double> hrv;
    std::optional<double> restingHeartRate;
    std::optional<double> heartRate;
    std::optional<qint64> steps;
    std::optional<qint64> pushes;
    std::optional<double> activeEnergy;
    std::optional<std::vector<AdvisorWorkout>> workouts;
    std::optional<double> weight;
    std::optional<double> bmi;
    std::optional<double> bodyFat;
    std::optional<QString> bloodPressure;
    std::optional<double> spo2;
    std::optional<double> temperature;
    std::optional<double> vo2;
    std::optional<AdvisorNutrition> nutrition;

    // Fails (absent) only when the value is no object or has no string "date".
    static Result<AdvisorDay> fromJson(const QJsonValue& v);
    QJsonObject toJson() const;
    // Whether every number can be written as JSON.
    bool allFinite() const;
    bool operator==(const AdvisorDay&) const = default;
};

struct AdvisorCorpus {
    qint64 schema = 1;
    QString profile;
    std::vector<AdvisorDay> days;
    QString updatedAt;

    static AdvisorCorpus empty() { return AdvisorCorpus{}; }

    // Strict: every member required, every day must read.
    static Result<AdvisorCorpus> fromJson(const QJsonValue& v);
    QJsonObject toJson() const;
    // The bytes of toJson() in compact form, written without building the
    // JSON value; absent when a number is not finite.
    std::optional<QByteArray> compactJson() const;

    // `updatedAt` read as an internet date-time without fractional seconds.
    std::optional<QDateTime> updatedDate() const;

    struct Movement {
        QString date;
        qint64 count = 0;
        bool pushes = false;
        bool operator==(const Movement&) const = default;
    };
    std::optional<Movement> latestMovement() const;

    bool operator==(const AdvisorCorpus&) const = default;
};

namespace CorpusFile {

struct Loaded {
    bool replace = true;
    std::optional<QString> profile;
    std::vector<AdvisorDay> days;
};

// A corpus file for import: a whole corpus (days replace the stored ones) or a
// "days" file (days merged). An object with none of "type", "profile" and
// "days" is neither. The error names what was wrong.
Result<Loaded> load(const QByteArray& data);

} // namespace CorpusFile

} // namespace vitrel
