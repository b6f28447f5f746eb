/*
 * Turns the JSON text of the findings and commitments into the record types that PhoneData holds,
 * going through QJsonValue and QJsonObject one member at a time. qtFindingsRecords is the entry
 * point: it asks the caller for the text of six keys and hands each to its own reader. Those
 * readers parse with qtTop, pick out lists with qtObjectList and read members with the small typed
 * helpers. Text that does not parse, or whose top has the wrong shape, yields empty records, while
 * a member of the wrong type is merely absent from its record.
 */
#pragma once
// The findings' records (the phone's own results and the commitments) read the
// way the text path reads them: QJsonDocument and the findings' own rules.

#include "common/Json.h"
#include "phone/PhoneData.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace vitrel::test {

// An empty result means the text did not parse. A parsed top-level value is passed on whatever its
// type, so callers check for an object or array themselves.
inline std::optional<QJsonValue> qtTop(const QString& text) {
    auto v = json::parse(text.toUtf8());
    if (!v) return std::nullopt;
    return std::move(v).value();
}

// QJsonObject::value gives Undefined for a missing key, which is no string, so missing and
// mistyped members both come back empty. An empty string still counts as present.
inline std::optional<QString> qtStringMember(const QJsonObject& o, const char* k) {
    const QJsonValue v = o.value(QLatin1String(k));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

inline std::optional<double> qtNumberOrText(const QJsonObject& o, const char* k) {
    return json::numberOrText(o.value(QLatin1String(k)));
}

// No conversion takes place: 1, 0 and the string "true" give an empty result.
inline std::optional<bool> qtBool(const QJsonObject& o, const char* k) {
    const QJsonValue v = o.value(QLatin1String(k));
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

// The objects of an array holding only objects; none for anything else.
inline std::vector<QJsonObject> qtObjectList(const QJsonValue& v) {
    const auto array = json::objectArray(v);
    if (!array) return {};
    std::vector<QJsonObject> out;
    for (const QJsonValue& e : *array)
        out.push_back(e.toObject());
    return out;
}

// A failed parse or a non-object top gives a null value and a missing key an Undefined one.
// Neither is an array, so qtObjectList turns both into an empty list.
inline QJsonValue qtMember(const std::optional<QJsonValue>& top, const char* k) {
    if (!top || !top->isObject()) return {};
    return top->toObject().value(QLatin1String(k));
}

inline PhoneSentinel qtSentinel(const QString& text) {
    const auto top = qtTop(text);
    if (!top || !top->isObject()) return {};
    PhoneSentinel out;
    const QJsonObject o = top->toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isObject()) {
            // A day whose value is no object keeps its key with no result: {"d":5} gives an empty
            // days["d"], where qtCompliance would drop the entry.
            out.days[it.key()] = std::nullopt;
            continue;
        }
        const QJsonObject r = it.value().toObject();
        SentinelResult result;
        result.state = qtStringMember(r, "state");
        result.persistence = qtNumberOrText(r, "persistence");
        for (const QJsonObject& s : qtObjectList(r.value(QLatin1String("signals"))))
            result.signalList.push_back(
                {qtStringMember(s, "id"), qtNumberOrText(s, "z"), qtNumberOrText(s, "deviation"), qtBool(s, "available")});
        out.days[it.key()] = result;
    }
    return out;
}

inline PhoneAnomalies qtAnomalies(const QString& text) {
    const auto top = qtTop(text);
    PhoneAnomalies out;
    if (!top) return out;
    for (const QJsonObject& a : qtObjectList(*top))
        out.items.push_back({qtStringMember(a, "date"), qtStringMember(a, "metricId"), qtNumberOrText(a, "observedValue"),
                             qtStringMember(a, "label"), qtStringMember(a, "unit"), qtStringMember(a, "direction"),
                             qtNumberOrText(a, "baselineMean"), qtBool(a, "absoluteThresholdTriggered")});
    return out;
}

inline PhoneHrvNights qtHrvNights(const QString& text) {
    PhoneHrvNights out;
    // qtObjectList returns a vector that owns its objects, so the loop can run over it after the
    // parsed temporaries are gone.
    for (const QJsonObject& n : qtObjectList(qtMember(qtTop(text), "nights")))
        out.nights.push_back({qtStringMember(n, "date"), qtNumberOrText(n, "hrvMs")});
    return out;
}

inline PhoneCorrelations qtCorrelations(const QString& text) {
    PhoneCorrelations out;
    for (const QJsonObject& p : qtObjectList(qtMember(qtTop(text), "patterns")))
        out.patterns.push_back({qtStringMember(p, "label"), qtStringMember(p, "metric"), qtStringMember(p, "eventType")});
    return out;
}

inline std::vector<PhoneCommitment> qtCommitmentList(const QString& text) {
    const auto top = qtTop(text);
    std::vector<PhoneCommitment> out;
    if (!top) return out;
    for (const QJsonObject& c : qtObjectList(*top))
        out.push_back({qtStringMember(c, "id"), qtStringMember(c, "name"), qtBool(c, "isActive"), qtBool(c, "isPaused")});
    return out;
}

// In the order the text path walks the object.
inline std::vector<PhoneCompliance> qtCompliance(const QString& text) {
    const auto top = qtTop(text);
    if (!top || !top->isObject()) return {};
    std::vector<PhoneCompliance> out;
    const QJsonObject o = top->toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isObject()) continue;
        const QJsonObject e = it.value().toObject();
        out.push_back({it.key(), qtStringMember(e, "week"), qtStringMember(e, "commitmentId"), qtNumberOrText(e, "logged"),
                       qtNumberOrText(e, "target")});
    }
    return out;
}

// The findings' records of a library, by `textOf(key)` (empty when missing).
template <typename TextOf> void qtFindingsRecords(PhoneData& d, const TextOf& textOf) {
    // Assigns these six records and leaves the other parts of d as they were, so d may already be
    // filled from elsewhere.
    d.sentinel = qtSentinel(textOf(PhoneData::sentinelKey));
    d.anomalies = qtAnomalies(textOf(PhoneData::anomaliesKey));
    d.hrvNights = qtHrvNights(textOf(PhoneData::hrvNightsKey));
    d.correlations = qtCorrelations(textOf(PhoneData::correlationsKey));
    d.commitments.list = qtCommitmentList(textOf(PhoneData::commitmentListKey));
    d.commitments.compliance = qtCompliance(textOf(PhoneData::commitmentComplianceKey));
}

} // namespace vitrel::test
