/*
 * Reads nights and recovery mornings from their JSON texts into structs that own their data. A
 * night is read twice from the same object: nightOf takes the full set of members for the map
 * under canonical keys, asSentOf a small set for the map under keys as sent. Mornings are split by
 * type into objects and bare keys. The loops run in document order and overwrite as they go, so a
 * later duplicate must also undo what an earlier one left behind.
 */
#include "phone/PhoneNights.h"

#include "common/Text.h"
#include "phone/PhoneRead.h"

namespace vitrel {

namespace {

using namespace PhoneRead;

void readTotals(Element v, PhoneNight& n) {
    // Reset before the type check, so a second "totals" replaces the first whole: if it has only
    // "REM", an earlier "DEEP" does not survive.
    n.deep.reset();
    n.rem.reset();
    n.core.reset();
    n.awake.reset();
    Object totals;
    if (v.get(totals) != simdjson::SUCCESS) return;
    for (auto [k, m] : totals) {
        if (k == "DEEP") n.deep = num(m);
        else if (k == "REM") n.rem = num(m);
        else if (k == "CORE") n.core = num(m);
        else if (k == "AWAKE") n.awake = num(m);
    }
}

std::vector<SleepSegment> readSegments(Element v) {
    const auto array = objectArray(v);
    if (!array) return {}; // read all or nothing
    std::vector<SleepSegment> out;
    qint64 index = 0;
    for (Element e : *array) {
        // Counted before any entry is dropped, so ids keep the phone's positions: with a first
        // entry of 0 minutes and a second of 5 minutes in "REM", the only segment has id 1.
        const qint64 i = index++;
        std::optional<double> minutes, start;
        std::optional<QString> stage;
        for (auto [k, m] : Object(e)) {
            if (k == "minutes") minutes = num(m);
            else if (k == "stage") stage = text(m);
            else if (k == "t0") start = num(m);
        }
        const double length = minutes.value_or(0);
        // Absent minutes were taken as 0 above, so they fail here together with zero and negative
        // lengths. A missing start does not drop the segment.
        if (!(length > 0) || !stage || stage->isEmpty()) continue;
        out.push_back({i, std::move(*stage), length, start});
    }
    return out;
}

PhoneNight nightOf(Object o) {
    PhoneNight n;
    for (auto [k, v] : o) {
        if (k == "asleepMinutes") n.asleepMinutes = num(v);
        else if (k == "totals") readTotals(v, n);
        else if (k == "segments") n.segments = readSegments(v);
        else if (k == "score") n.score = num(v);
        else if (k == "efficiency") n.efficiency = num(v);
        else if (k == "awakenings") n.awakenings = num(v);
        else if (k == "latencyMinutes") n.latencyMinutes = num(v);
        else if (k == "inBedMinutes") n.inBedMinutes = num(v);
        else if (k == "startIso") n.startIso = text(v);
        else if (k == "endIso") n.endIso = text(v);
        else if (k == "source") n.source = text(v);
    }
    return n;
}

// Differs from nightOf in the asleep time: the text "400" gives 400 here and nothing there, while
// true gives nothing here and 1 there.
PhoneNightAsSent asSentOf(Object o) {
    PhoneNightAsSent n;
    for (auto [k, v] : o) {
        if (k == "asleepMinutes") n.asleepMinutes = numberOrText(v);
        else if (k == "source") n.source = text(v);
    }
    return n;
}

PhoneRecovery recoveryOf(Object o) {
    PhoneRecovery r;
    // Tells an object without members from one whose members are unknown or unreadable: {"x":1} is
    // not empty, though its fields stay absent.
    r.empty = o.size() == 0;
    for (auto [k, v] : o) {
        if (k == "score") {
            r.score = num(v);
            r.scoreOrText = numberOrText(v);
        } else if (k == "label") r.label = text(v);
        else if (k == "components") {
            // Both arrays are emptied together before the type check, so they describe the same
            // "components" member, the last one.
            r.components = {};
            r.componentsOrText = {};
            Object components;
            if (v.get(components) != simdjson::SUCCESS) continue;
            for (auto [ck, cv] : components)
                for (size_t i = 0; i < PhoneRecovery::componentNames.size(); ++i)
                    if (ck == PhoneRecovery::componentNames[i]) {
                        // The index is the name's place in componentNames, so "hrv" fills slot 2
                        // of both arrays. A repeated name overwrites its slot, with nothing if the
                        // new value does not read.
                        r.components[i] = num(cv);
                        r.componentsOrText[i] = numberOrText(cv);
                    }
        }
    }
    return r;
}

} // namespace

PhoneNights PhoneRead::nights(std::optional<Element> top) {
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return {};
    // The last "nights" member counts, whatever its type.
    std::optional<Element> inner;
    for (auto [k, v] : o)
        if (k == "nights") inner = v;
    Object members;
    if (!inner || inner->get(members) != simdjson::SUCCESS) return {};
    // Of duplicate keys the last counts; then canonically equal keys in key order.
    std::map<QString, PhoneNight> sent;
    PhoneNights out;
    for (auto [k, v] : members) {
        Object night;
        if (v.get(night) == simdjson::SUCCESS) {
            sent.insert_or_assign(key(k), nightOf(night));
            out.asSent.insert_or_assign(key(k), asSentOf(night));
        } else {
            // A key whose last value is no object leaves both maps, even if an earlier duplicate
            // was a night.
            sent.erase(key(k));
            out.asSent.erase(key(k));
        }
    }
    // The map is walked in ascending key order, so when two sent keys share a canonical form the
    // greater one wins, wherever it stood in the text. This needs the first pass to be finished.
    for (auto& [k, night] : sent)
        out.nights.insert_or_assign(textKey(k), std::move(night));
    return out;
}

PhoneRecoveries PhoneRead::recoveries(std::optional<Element> top) {
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return {};
    PhoneRecoveries out;
    for (auto [k, v] : o) {
        Object morning;
        if (v.get(morning) == simdjson::SUCCESS) {
            out.mornings.insert_or_assign(key(k), recoveryOf(morning));
            // Insertion on one side is paired with removal on the other, so a key is in mornings
            // or in others, never in both.
            out.others.erase(key(k));
        } else {
            out.mornings.erase(key(k));
            out.others.insert(key(k));
        }
    }
    return out;
}

PhoneNights PhoneNights::read(const QString& text, PhoneRead::Parser& parser) {
    // An unreadable text reaches nights as an absent element and comes back as two empty maps.
    return PhoneRead::nights(parser.parse(text));
}

PhoneNights PhoneNights::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

PhoneRecoveries PhoneRecoveries::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::recoveries(parser.parse(text));
}

PhoneRecoveries PhoneRecoveries::read(const QString& text) {
    // A parser for this call alone is enough, as the mornings returned do not refer to its buffer.
    PhoneRead::Parser parser;
    return read(text, parser);
}

} // namespace vitrel
