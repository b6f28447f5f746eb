#pragma once

#include "health/MetricPoint.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace vitrel {

// The computed record layer of the health pages. This part holds the loose
// readers that every record builder uses on the phone's untyped JSON.
struct HealthBoard {
    // A JSON number as a Double, or true/false as 1/0; texts are never parsed.
    static std::optional<double> num(const QJsonValue& value);
    // `num` rounded half away from zero; absent when it does not fit 64 bits.
    static std::optional<qint64> integer(const QJsonValue& value);
    // `integer` of an object's "value" member (a workout's heart-rate recovery).
    static std::optional<qint64> hrr(const QJsonValue& value);

    // "HH:mm" of an instant in local time; for a text that is no instant, the
    // up to five characters after its first "T"; otherwise the empty text.
    static QString clock(const QString& text);
    // Local day key, a space and `clock`; for a text that is no instant, its
    // first 16 characters with every "T" turned into a space.
    static QString localStamp(const QString& text);
};

} // namespace vitrel
