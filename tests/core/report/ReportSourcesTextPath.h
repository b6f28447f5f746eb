/*
 * Reads three library texts into plain values: night notes into sorted events, supplement items
 * into a map from id to compound, and the nutrition baseline into an energy goal. All three go
 * through parsed(), which turns a missing key and an unparsable text into the same Undefined
 * value, so one check of the kind covers both.
 */
#pragma once
// The report sources' reading of the night notes, the supplement compounds and
// the energy goal as it was before the records: Qt JSON values parsed from the
// library's texts. The reference the records must match.

#include "common/Days.h"
#include "common/Json.h"
#include "common/Text.h"
#include "phone/PhoneLibrary.h"
#include "report/records/ReportFacts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace vitrel::test::oldreport {

inline QJsonValue parsed(const PhoneLibrary& library, const char* key) {
    const auto it = library.find(QLatin1String(key));
    if (it == library.end()) return QJsonValue(QJsonValue::Undefined);
    auto v = json::parse(it->second.toUtf8());
    if (!v) return QJsonValue(QJsonValue::Undefined);
    return std::move(v).value();
}

// Night notes: one event per note with at least one tag, in the object's order,
// then sorted as the report sorts its events.
inline std::vector<ReportEvent> noteEvents(const PhoneLibrary& library) {
    std::vector<ReportEvent> out;
    const QJsonValue notes = parsed(library, "@nights/notes_v1");
    if (!notes.isObject()) return out;
    const QJsonObject o = notes.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isObject()) continue;
        const QJsonValue tags = it.value().toObject().value(QLatin1String("tags"));
        if (!tags.isArray()) continue;
        QStringList texts;
        bool allTexts = true;
        // One tag that is not a text rejects the whole note, not just that tag.
        for (const QJsonValue& t : tags.toArray()) {
            if (!t.isString()) {
                allTexts = false;
                break;
            }
            texts.append(t.toString());
        }
        if (!allTexts || texts.isEmpty()) continue;
        // At most two tags enter the label: a, b and c give one built from "a, b".
        const QString label = firstUpper(texts.mid(0, 2).join(QStringLiteral(", ")));
        // The first ten characters are the length of a date such as 2026-03-05. Keys that differ
        // only after that give separate events on the same date.
        out.push_back(ReportEvent{it.key().left(10), std::nullopt, QStringLiteral("note"), label});
    }
    // Notes carry no minute, so all count as 0 and notes of one date tie; the stable sort keeps
    // those in the object's order.
    std::stable_sort(out.begin(), out.end(), [](const ReportEvent& a, const ReportEvent& b) {
        if (textLess(a.date, b.date)) return true;
        if (textLess(b.date, a.date)) return false;
        return a.minute.value_or(0) < b.minute.value_or(0);
    });
    return out;
}

inline std::map<QString, QString> stackCompounds(const PhoneLibrary& library) {
    std::map<QString, QString> out;
    const QJsonValue items = parsed(library, "@supplements/items_v1");
    if (!items.isArray()) return out;
    const QJsonArray list = items.toArray();
    // The whole list is checked before anything is stored, so one element that is no object gives
    // an empty map rather than a partial one.
    for (const QJsonValue& item : list)
        if (!item.isObject()) return out;
    for (const QJsonValue& item : list) {
        const QJsonObject o = item.toObject();
        const QJsonValue id = o.value(QLatin1String("id"));
        const QJsonValue compound = o.value(QLatin1String("compoundId"));
        if (!id.isString() || !compound.isString()) continue;
        if (id.toString().isEmpty() || compound.toString().isEmpty()) continue;
        // When an id occurs twice, the later item replaces the earlier one.
        out[id.toString()] = compound.toString();
    }
    return out;
}

inline std::optional<double> kcalGoal(const PhoneLibrary& library) {
    const QJsonValue baseline = parsed(library, "@settings/nutritionBaseline");
    if (!baseline.isObject()) return std::nullopt;
    const auto goal = Days::num(baseline.toObject().value(QLatin1String("dailyKcal")));
    // Zero and negative values count as no goal, so a caller never receives a goal it could not
    // divide by.
    if (goal && *goal > 0) return goal;
    return std::nullopt;
}

} // namespace vitrel::test::oldreport
