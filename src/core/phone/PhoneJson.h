#pragma once

#include "phone/PhoneLibrary.h"

#include "phone/PhoneData.h"

#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>

namespace vitrel {

// The phone library with the JSON of each storage key parsed at most once.
// Several builders of one board read the same keys (the day rows, the event
// log); handing them one PhoneJson keeps a build to one parse per key. Kept
// between builds, it also spares parsing again what did not change: a new
// library made from the previous one reuses every key whose text is the same.
// Not for sharing between threads: it fills its cache as keys are asked for.
class PhoneJson {
public:
    explicit PhoneJson(PhoneLibrary library) : m_library(std::move(library)) {}
    PhoneJson(PhoneLibrary library, const PhoneJson& previous);
    // Reads the snapshot's values, parsed once per library change; the
    // snapshot must outlive this object.
    explicit PhoneJson(const PhoneData& data) : m_library(data.library), m_data(&data) {}

    const PhoneLibrary& library() const { return m_library; }
    // The snapshot this reads, if it was made from one.
    const PhoneData* data() const { return m_data; }

    // The key's text as stored, or nothing when the key is missing.
    std::optional<QString> text(const QString& key) const;

    // The key's parsed JSON (an object or an array); an undefined value when the
    // key is missing or its text is not JSON. Stays valid as long as this object.
    const QJsonValue& value(const QString& key) const;

private:
    PhoneLibrary m_library;
    const PhoneData* m_data = nullptr;
    mutable std::map<QString, QJsonValue> m_parsed;
};

} // namespace vitrel
