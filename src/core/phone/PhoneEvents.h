#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

namespace PhoneRead {
class Parser;
}

// One entry of the phone's event log, "@events/log_v1", with every member a
// reader takes. A text member is absent unless it is a JSON string; a number
// member is a finite number or a boolean as 1/0; of duplicate members the last
// counts.
struct PhoneEvent {
    std::optional<QString> id;
    std::optional<QString> kind; // "event", "session", "workout", "checkin" ...
    std::optional<QString> subtype;
    std::optional<QString> label;
    std::optional<QString> timestamp;
    std::optional<QDateTime> at; // `timestamp` as an internet date-time
    std::optional<QString> unit;
    std::optional<QString> notes;
    std::optional<QString> customName;
    std::optional<QString> activityType;
    std::optional<QString> source;
    std::optional<double> durationMinutes;
    std::optional<double> quantity;
    std::optional<double> temperatureC;
    std::optional<double> rpe;
    std::optional<bool> indoor;
    QStringList tags; // empty unless an array holding only strings
    // "ratings" when it is an object: each member's loose number (absent for a
    // text, an object or a non-finite value), in key order.
    std::optional<std::map<QString, std::optional<double>>> ratings;

    QString kindText() const { return kind.value_or(QString()); }
    QString subtypeText() const { return subtype.value_or(QString()); }
    bool operator==(const PhoneEvent&) const = default;
};

// The event log: every entry in log order; none when the key is missing, is
// not JSON, or is not an array holding only objects.
struct PhoneEventLog {
    std::vector<PhoneEvent> entries;

    static PhoneEventLog read(const QString& text, PhoneRead::Parser& parser);
    static PhoneEventLog read(const QString& text);
    bool operator==(const PhoneEventLog&) const = default;
};

} // namespace vitrel
