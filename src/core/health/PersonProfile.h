#pragma once

#include "phone/PhoneLibrary.h"
#include "phone/PhoneSettings.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vitrel {

// The person behind the numbers, from three of the phone's settings.
struct PersonProfile {
    std::optional<double> age;      // years at the instant given, fractional, never rounded
    std::optional<QString> sex;     // exactly "male" or "female"
    std::optional<double> heightCm; // as the phone stores it

    // Each setting is read on its own; a missing or unreadable one leaves only its field absent.
    static PersonProfile from(const PhoneLibrary& library, const QDateTime& today);
    static PersonProfile from(const PhoneSettings& settings, const QDateTime& today);

    // Noon of the day named by a "yyyy-MM-dd" text in the local zone (the same reading as Days::date).
    static std::optional<QDateTime> isoDate(const QString& text);

    bool operator==(const PersonProfile&) const = default;
};

} // namespace vitrel
