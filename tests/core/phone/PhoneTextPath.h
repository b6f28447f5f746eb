/*
 * Turns a PhoneLibrary into a PhoneData by parsing each stored text with Qt, with qtPhoneData
 * calling one reader per record. When the text does not parse or its top level has the wrong
 * shape, the readers here return an empty record rather than an error. Below the top they differ:
 * a wrong field becomes nullopt or an empty text, and a wrong entry is skipped, noted by name or
 * kept as a placeholder. One wrong element can also empty a whole list. These differences are part
 * of the reference, so an edit that evens them out changes what the other readers are measured
 * against.
 */
#pragma once
// The same records read the way the text path reads them (QJsonDocument and
// the loose readers of the boards): the reference the simdjson readers must match.

#include "common/Dates.h"
#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"
#include "phone/PhoneData.h"

#include "MealsTextPath.h"
#include "PhoneFindingsTextPath.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vitrel::test {

// Nothing is converted: a number under the key gives nullopt, as a missing key does, while a
// present empty text gives "" and so stays distinct from both.
inline std::optional<QString> qtText(const QJsonObject& o, const char* k) {
    const QJsonValue v = o.value(QLatin1String(k));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// A missing key reaches looseNumber as an Undefined value, so one rule decides for absent members
// and for members of the wrong kind.
inline std::optional<double> qtNum(const QJsonObject& o, const char* k) {
    return json::looseNumber(o.value(QLatin1String(k)));
}

inline std::optional<QJsonArray> qtObjects(const QString& text) {
    const auto v = json::parse(text.toUtf8());
    if (!v) return std::nullopt;
    return json::objectArray(*v);
}

// The list is taken whole or not at all: ["a",1,"b"] gives an empty list, not a and b. A missing
// member gives the same empty list.
inline QStringList qtTextList(const QJsonValue& v) {
    if (!v.isArray()) return {};
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) return {};
        out << e.toString();
    }
    return out;
}

inline PhoneEventLog qtEvents(const QString& text) {
    const auto array = qtObjects(text);
    if (!array) return {};
    PhoneEventLog log;
    // No element is dropped: an object without a single known member still becomes an event, so
    // entries has as many items as the array.
    for (const QJsonValue& v : *array) {
        const QJsonObject o = v.toObject();
        PhoneEvent e;
        e.id = qtText(o, "id");
        e.kind = qtText(o, "kind");
        e.subtype = qtText(o, "subtype");
        e.label = qtText(o, "label");
        e.timestamp = qtText(o, "timestamp");
        e.unit = qtText(o, "unit");
        e.notes = qtText(o, "notes");
        e.customName = qtText(o, "customName");
        e.activityType = qtText(o, "activityType");
        e.source = qtText(o, "source");
        e.durationMinutes = qtNum(o, "durationMinutes");
        e.quantity = qtNum(o, "quantity");
        e.temperatureC = qtNum(o, "temperatureC");
        e.rpe = qtNum(o, "rpe");
        // Only a real Boolean sets indoor; the number 1 or the text "true" leaves it at its
        // default.
        if (o.value(QLatin1String("indoor")).isBool()) e.indoor = o.value(QLatin1String("indoor")).toBool();
        e.tags = qtTextList(o.value(QLatin1String("tags")));
        const QJsonValue ratings = o.value(QLatin1String("ratings"));
        if (ratings.isObject()) {
            // A rating that looseNumber refuses keeps its name in the map with an empty value,
            // instead of dropping out.
            std::map<QString, std::optional<double>> r;
            const QJsonObject ro = ratings.toObject();
            for (auto it = ro.begin(); it != ro.end(); ++it)
                r[it.key()] = json::looseNumber(it.value());
            e.ratings = r;
        }
        // The instant is derived from the timestamp text, which stays beside it as sent. Without
        // such a text, at keeps its default.
        if (e.timestamp) e.at = parseInstant(*e.timestamp, Fraction::Allowed);
        log.entries.push_back(std::move(e));
    }
    return log;
}

inline std::vector<SupplementItem> qtItems(const QString& text) {
    const auto array = qtObjects(text);
    if (!array) return {};
    std::vector<SupplementItem> out;
    for (const QJsonValue& v : *array) {
        const QJsonObject o = v.toObject();
        // startedUnknown becomes true only for the Boolean true; a missing member or another kind
        // counts as false.
        const QJsonValue unknown = o.value(QLatin1String("startedUnknown"));
        // Values are given by position, so their order must follow the members of SupplementItem;
        // two neighbouring texts swapped here would still compile. Missing texts become empty
        // ones, so an item without an id reads like one whose id is "".
        out.push_back(SupplementItem{qtText(o, "id").value_or(QString()), qtText(o, "name").value_or(QString()),
                                     qtText(o, "startedAt").value_or(QString()),
                                     unknown.isBool() && unknown.toBool(),
                                     qtText(o, "compoundId").value_or(QString())});
    }
    return out;
}

inline std::vector<SupplementIntake> qtIntakes(const QString& text) {
    const auto array = qtObjects(text);
    if (!array) return {};
    std::vector<SupplementIntake> out;
    for (const QJsonValue& v : *array) {
        const QJsonObject o = v.toObject();
        // All four values are texts given by position, so a wrong order would compile and only
        // show as wrong data. An intake that lacks some of them is kept with empty texts.
        out.push_back(SupplementIntake{qtText(o, "id").value_or(QString()), qtText(o, "status").value_or(QString()),
                                       qtText(o, "itemId").value_or(QString()),
                                       qtText(o, "date").value_or(QString())});
    }
    return out;
}

inline PhoneWorkouts qtWorkouts(const QString& text) {
    const auto top = json::parse(text.toUtf8());
    if (!top || !top->isObject()) return {};
    // The workouts sit one level down, as in {"summaries":{"w1":{...}}}, and the inner key becomes
    // the key in the result.
    const QJsonValue inner = top->toObject().value(QLatin1String("summaries"));
    if (!inner.isObject()) return {};
    PhoneWorkouts out;
    const QJsonObject all = inner.toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        // A workout that is no object leaves no trace in the result, unlike a recovery morning,
        // whose key is noted in others.
        if (!it.value().isObject()) continue;
        const QJsonObject o = it.value().toObject();
        WorkoutSummary s;
        s.avgHr = qtNum(o, "avgHr");
        s.maxHr = qtNum(o, "maxHr");
        s.activeKcal = qtNum(o, "activeKcal");
        s.load = qtNum(o, "load");
        s.highIntensityMinutes = qtNum(o, "highIntensityMinutes");
        s.distanceMetres = qtNum(o, "distanceMetres");
        const QJsonValue zones = o.value(QLatin1String("zoneMinutes"));
        // An element refused by looseNumber or roundedInt is left out without a gap, so later ones
        // move forward: if the second of five is refused, the list has four entries and the third
        // sits at index 1.
        if (zones.isArray())
            for (const QJsonValue& z : zones.toArray())
                if (const auto d = json::looseNumber(z))
                    if (const auto n = roundedInt(*d)) s.zoneMinutes.push_back(*n);
        if (const auto points = json::objectArray(o.value(QLatin1String("spark")))) {
            // A point needs v to count, but t may be missing, so the two lists can differ in
            // length: three points of which one lacks t give three values and two minutes. Pairing
            // them by index is only valid when their sizes are equal.
            for (const QJsonValue& p : *points) {
                const auto value = qtNum(p.toObject(), "v");
                if (!value) continue;
                s.spark.push_back(*value);
                if (const auto t = qtNum(p.toObject(), "t")) s.sparkMinutes.push_back(*t);
            }
        }
        const QJsonValue hrr = o.value(QLatin1String("hrr"));
        // value and reason are read independently, so a summary may carry either one, both or
        // neither.
        if (hrr.isObject()) {
            s.hrrValue = qtNum(hrr.toObject(), "value");
            s.hrrReason = qtText(hrr.toObject(), "reason");
        }
        const QJsonValue estimated = o.value(QLatin1String("loadEstimated"));
        s.loadEstimated = estimated.isBool() && estimated.toBool();
        out.summaries[it.key()] = s;
    }
    return out;
}

inline std::vector<SleepSegment> qtSegments(const QJsonValue& value) {
    if (!value.isArray()) return {};
    const QJsonArray array = value.toArray();
    std::vector<SleepSegment> out;
    for (qsizetype i = 0, n = array.size(); i < n; ++i) {
        const QJsonValue e = array.at(i);
        // One element that is no object discards the whole list, including segments already read,
        // whereas the two checks below skip just the element at hand.
        if (!e.isObject()) return {};
        const QJsonObject o = e.toObject();
        const double minutes = qtNum(o, "minutes").value_or(0);
        // Written as a negation so that NaN is skipped along with zero and negative minutes;
        // minutes <= 0 would let NaN through.
        if (!(minutes > 0)) continue;
        const auto stage = qtText(o, "stage");
        if (!stage || stage->isEmpty()) continue;
        // The first value is the position in the array as sent, not in the result: if element 0 is
        // skipped, the first segment kept carries 1.
        out.push_back({qint64(i), *stage, minutes, qtNum(o, "t0")});
    }
    return out;
}

inline PhoneNights qtNights(const QString& text) {
    const auto top = json::parse(text.toUtf8());
    if (!top || !top->isObject()) return {};
    const QJsonValue inner = top->toObject().value(QLatin1String("nights"));
    if (!inner.isObject()) return {};
    PhoneNights out;
    const QJsonObject nights = inner.toObject();
    for (auto it = nights.begin(); it != nights.end(); ++it) {
        if (!it.value().isObject()) continue;
        const QJsonObject o = it.value().toObject();
        PhoneNight n;
        n.asleepMinutes = qtNum(o, "asleepMinutes");
        const QJsonValue totals = o.value(QLatin1String("totals"));
        // Without a totals object the four stage values keep their defaults, but the night itself
        // is still read.
        if (totals.isObject()) {
            n.deep = qtNum(totals.toObject(), "DEEP");
            n.rem = qtNum(totals.toObject(), "REM");
            n.core = qtNum(totals.toObject(), "CORE");
            n.awake = qtNum(totals.toObject(), "AWAKE");
        }
        n.segments = qtSegments(o.value(QLatin1String("segments")));
        n.score = qtNum(o, "score");
        n.efficiency = qtNum(o, "efficiency");
        n.awakenings = qtNum(o, "awakenings");
        n.latencyMinutes = qtNum(o, "latencyMinutes");
        n.inBedMinutes = qtNum(o, "inBedMinutes");
        n.startIso = qtText(o, "startIso");
        n.endIso = qtText(o, "endIso");
        n.source = qtText(o, "source");
        // The night is stored under textKey of its key, while asSent below uses the key unchanged.
        // Keys that textKey made equal would share one night, the last one read winning, yet stay
        // apart in asSent.
        out.nights[textKey(it.key())] = n;
        // Keeps asleepMinutes in its numberOrText form beside the source, since the night itself
        // holds only the loose number.
        out.asSent[it.key()] = {json::numberOrText(o.value(QLatin1String("asleepMinutes"))), n.source};
    }
    return out;
}

inline PhoneRecoveries qtRecoveries(const QString& text) {
    const auto top = json::parse(text.toUtf8());
    if (!top || !top->isObject()) return {};
    PhoneRecoveries out;
    const QJsonObject o = top->toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // There is no wrapper here: each top-level member is a morning. A member that is no object
        // is remembered by key, so it can be told from a key that was never sent.
        if (!it.value().isObject()) {
            out.others.insert(it.key());
            continue;
        }
        const QJsonObject m = it.value().toObject();
        PhoneRecovery r;
        // True only for {}; a morning with members that none of these readers know is not empty.
        r.empty = m.isEmpty();
        r.score = qtNum(m, "score");
        r.scoreOrText = json::numberOrText(m.value(QLatin1String("score")));
        r.label = qtText(m, "label");
        const QJsonValue components = m.value(QLatin1String("components"));
        // The loop follows componentNames rather than the members sent, so unknown components are
        // ignored and both arrays use the same index for the same name. Without a components
        // object all slots keep their defaults.
        if (components.isObject())
            for (size_t i = 0; i < PhoneRecovery::componentNames.size(); ++i) {
                r.components[i] = qtNum(components.toObject(), PhoneRecovery::componentNames[i]);
                r.componentsOrText[i] =
                    json::numberOrText(components.toObject().value(QLatin1String(PhoneRecovery::componentNames[i])));
            }
        out.mornings[it.key()] = r;
    }
    return out;
}

inline PhoneChats qtChats(const QString& text) {
    const auto array = qtObjects(text);
    if (!array) return {};
    PhoneChats out;
    for (const QJsonValue& v : *array) {
        const QJsonObject o = v.toObject();
        PhoneChat c;
        c.title = qtText(o, "title");
        const QJsonValue messages = o.value(QLatin1String("messages"));
        // If messages is no array the chat is still kept, with its title and an empty message
        // list.
        if (messages.isArray())
            for (const QJsonValue& m : messages.toArray()) {
                if (!m.isObject()) {
                    // A message that is no object keeps its place as an empty entry, so positions
                    // and the count still match the array sent.
                    c.messages.push_back(std::nullopt);
                    continue;
                }
                const QJsonObject mo = m.toObject();
                // content and text are both carried over as sent; nothing here chooses between
                // them.
                c.messages.push_back(ChatMessage{qtText(mo, "role"), qtText(mo, "content"), qtText(mo, "text")});
            }
        out.sessions.push_back(std::move(c));
    }
    return out;
}

inline PhoneMemory qtMemory(const QString& text) {
    const auto top = json::parse(text.toUtf8());
    if (!top || !top->isObject()) return {};
    const QJsonObject o = top->toObject();
    PhoneMemory m;
    m.lastUpdated = qtText(o, "lastUpdated");
    const QJsonValue profile = o.value(QLatin1String("userProfile"));
    // A profile of the wrong kind leaves its four lists empty without affecting the rest of the
    // memory.
    if (profile.isObject()) {
        const QJsonObject p = profile.toObject();
        m.goals = qtTextList(p.value(QLatin1String("goals")));
        m.preferences = qtTextList(p.value(QLatin1String("preferences")));
        m.conditions = qtTextList(p.value(QLatin1String("conditions")));
        m.concerns = qtTextList(p.value(QLatin1String("concerns")));
    }
    m.discoveredPatterns = qtTextList(o.value(QLatin1String("discoveredPatterns")));
    // A list that objectArray refuses gives no summaries at all, while the fields read above still
    // stand.
    if (const auto summaries = json::objectArray(o.value(QLatin1String("conversationSummaries"))))
        for (const QJsonValue& v : *summaries) {
            const QJsonObject so = v.toObject();
            m.conversationSummaries.push_back(
                MemorySummary{qtTextList(so.value(QLatin1String("keyTopics"))), qtText(so, "summary"), qtText(so, "date")});
        }
    return m;
}

inline PhoneInsights qtInsights(const QString& text) {
    const auto top = json::parse(text.toUtf8());
    if (!top || !top->isObject()) return {};
    const QJsonValue findings = top->toObject().value(QLatin1String("findings"));
    if (!findings.isObject()) return {};
    PhoneInsights out;
    const QJsonObject categories = findings.toObject();
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        const auto list = json::objectArray(it.value());
        // A category whose list is refused gets no key, which differs from a key with an empty
        // list.
        if (!list) continue;
        // An entry without a finding text stays as an empty optional, so the list is as long as
        // the one sent.
        std::vector<std::optional<QString>> found;
        for (const QJsonValue& e : *list)
            found.push_back(qtText(e.toObject(), "finding"));
        out.findings[it.key()] = std::move(found);
    }
    return out;
}

// The AI switches as the gate read them: Boolean members only, unknown names kept.
inline std::map<QString, bool> qtSwitches(const QString& text) {
    std::map<QString, bool> switches;
    const auto settings = json::parse(text.toUtf8());
    if (!settings || !settings->isObject()) return switches;
    const QJsonObject o = settings->toObject();
    for (auto e = o.begin(); e != o.end(); ++e)
        if (e.value().isBool()) switches[e.key()] = e.value().toBool();
    return switches;
}

inline PhoneData qtPhoneData(const PhoneLibrary& library) {
    // A missing key yields a null QString, so an absent record is read like a stored empty text
    // and ends as an empty record.
    auto textOf = [&library](const QString& key) {
        const auto it = library.find(key);
        return it == library.end() ? QString() : it->second;
    };
    PhoneData d;
    d.library = library;

    d.events = qtEvents(textOf(PhoneData::eventsKey));
    d.supplements.items = qtItems(textOf(PhoneData::supplementItemsKey));
    d.supplements.intakes = qtIntakes(textOf(PhoneData::supplementIntakesKey));
    d.workouts = qtWorkouts(textOf(PhoneData::workoutsKey));
    d.nights = qtNights(textOf(PhoneData::nightsKey));
    d.recoveries = qtRecoveries(textOf(PhoneData::recoveryKey));
    // These three receive the whole library instead of one text, so no key is chosen for them
    // here.
    d.meals = qtMeals(library);
    d.nightNotes = qtNightNotes(library);
    d.settings = qtSettings(library);
    d.memory = qtMemory(textOf(PhoneData::memoryKey));
    d.insights = qtInsights(textOf(PhoneData::insightsKey));
    // Takes d and the lookup rather than returning one record, so it cannot be assigned to a
    // member like the readers above.
    qtFindingsRecords(d, textOf);
    d.aiSwitches = qtSwitches(textOf(PhoneSwitches::key));
    return d;
}

} // namespace vitrel::test
