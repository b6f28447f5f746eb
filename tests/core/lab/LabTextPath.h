#pragma once
// What the Lab read of the phone's texts through Qt JSON: the night sources
// of "@nights/derived_v1" and the patterns of "@health/correlations_v1". The
// reference the readers over the snapshot's records must match.

#include "common/Json.h"
#include "lab/LabReceiptRecord.h"

#include <QJsonArray>
#include <QJsonObject>

#include <map>
#include <utility>
#include <vector>

namespace vitrel::test::labText {

inline std::map<QString, QString> nightSources(const PhoneLibrary& library) {
    std::map<QString, QString> out;
    const auto it = library.find(QStringLiteral("@nights/derived_v1"));
    if (it == library.end()) return out;
    const auto parsed = json::parse(it->second.toUtf8());
    if (!parsed) return out;
    const QJsonValue top = *parsed;
    if (!top.isObject()) return out;
    const QJsonValue nights = top.toObject().value(QLatin1String("nights"));
    if (!nights.isObject()) return out;
    const QJsonObject all = nights.toObject();
    for (auto n = all.begin(); n != all.end(); ++n) {
        if (!n.value().isObject()) continue;
        const QJsonValue source = n.value().toObject().value(QLatin1String("source"));
        if (!source.isString()) continue;
        const QString name = LabSource::device(source.toString());
        if (!name.isEmpty()) out.insert_or_assign(n.key(), name);
    }
    return out;
}

inline QString text(const QJsonValue& v) {
    return v.isString() ? v.toString() : QString();
}

// The (metric, event type) of each pattern, in order, as the proposal read them.
inline std::vector<std::pair<QString, QString>> patterns(const PhoneLibrary& library) {
    std::vector<std::pair<QString, QString>> out;
    const auto it = library.find(QStringLiteral("@health/correlations_v1"));
    if (it == library.end()) return out;
    const auto correlations = json::parseObject(it->second.toUtf8());
    if (!correlations) return out;
    const auto list = json::objectArray(correlations->value(QLatin1String("patterns")));
    if (!list) return out;
    for (const QJsonValue& value : *list) {
        const QJsonObject pattern = value.toObject();
        out.emplace_back(text(pattern.value(QLatin1String("metric"))),
                         text(pattern.value(QLatin1String("eventType"))));
    }
    return out;
}

} // namespace vitrel::test::labText
