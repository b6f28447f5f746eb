/*
 * Reads four of the phone's own results from JSON into plain records: the day checks, the
 * anomalies, the HRV nights and the patterns. Each text is parsed to a top element, and the
 * PhoneRead function for its kind picks the members out. The three list kinds share one reader
 * that takes a whole list or nothing, while the day checks are a map keyed by the top object's
 * members. The records own their values, so they outlive the parser.
 */
#include "phone/PhoneFindings.h"

#include "phone/PhoneRead.h"

namespace vitrel {

namespace {

using namespace PhoneRead;

// The last member of that name, whatever its type.
std::optional<Element> member(std::optional<Element> top, std::string_view name) {
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return std::nullopt;
    std::optional<Element> last;
    for (auto [k, v] : o)
        if (k == name) last = v;
    return last;
}

// Makes one Record per object of the list, calling `fill` for each member in the order written.
// Since `fill` assigns on every call, the last of duplicate keys counts. A list that is absent or
// holds anything but objects gives no records, not a partial list.
template <typename Record, typename Fill>
std::vector<Record> readAll(std::optional<Element> list, Fill fill) {
    if (!list) return {};
    const auto array = objectArray(*list);
    if (!array) return {};
    std::vector<Record> out;
    out.reserve(array->size());
    for (Element v : *array) {
        // A fresh record for each object, so a member it lacks stays absent and takes nothing from
        // the object before.
        Record r;
        for (auto [k, m] : Object(v))
            fill(r, k, m);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<SentinelSignal> signalsOf(Element v) {
    return readAll<SentinelSignal>(v, [](SentinelSignal& s, std::string_view k, Element m) {
        if (k == "id") s.id = text(m);
        else if (k == "z") s.z = numberOrText(m);
        else if (k == "deviation") s.deviation = numberOrText(m);
        else if (k == "available") s.available = boolean(m);
    });
}

SentinelResult resultOf(Object o) {
    SentinelResult r;
    for (auto [k, v] : o) {
        // A later "signals" of another type yields an empty list, which replaces the earlier one.
        if (k == "state") r.state = text(v);
        else if (k == "persistence") r.persistence = numberOrText(v);
        else if (k == "signals") r.signalList = signalsOf(v);
    }
    return r;
}

} // namespace

PhoneSentinel PhoneRead::sentinel(std::optional<Element> top) {
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return {};
    PhoneSentinel out;
    for (auto [k, v] : o) {
        Object result;
        // Both branches assign, so with a day sent twice, first as an object and then as null, the
        // day stays but its result goes.
        if (v.get(result) == simdjson::SUCCESS) out.days.insert_or_assign(key(k), resultOf(result));
        else out.days.insert_or_assign(key(k), std::nullopt);
    }
    return out;
}

PhoneAnomalies PhoneRead::anomalies(std::optional<Element> top) {
    // A value sent as the text "61.5" reads as 61.5, while true leaves it absent, unlike the loose
    // numbers of the event log.
    return {readAll<PhoneAnomaly>(top, [](PhoneAnomaly& a, std::string_view k, Element v) {
        if (k == "date") a.date = text(v);
        else if (k == "metricId") a.metricId = text(v);
        else if (k == "observedValue") a.observedValue = numberOrText(v);
        else if (k == "label") a.label = text(v);
        else if (k == "unit") a.unit = text(v);
        else if (k == "direction") a.direction = text(v);
        else if (k == "baselineMean") a.baselineMean = numberOrText(v);
        else if (k == "absoluteThresholdTriggered") a.absoluteThresholdTriggered = boolean(v);
    })};
}

PhoneHrvNights PhoneRead::hrvNights(std::optional<Element> top) {
    // With "nights" sent twice, first as a list and then as 5, the 5 is what gets read, so there
    // are no nights.
    return {readAll<PhoneHrvNight>(member(top, "nights"), [](PhoneHrvNight& n, std::string_view k, Element v) {
        if (k == "date") n.date = text(v);
        else if (k == "hrvMs") n.hrvMs = numberOrText(v);
    })};
}

PhoneCorrelations PhoneRead::correlations(std::optional<Element> top) {
    return {readAll<PhonePattern>(member(top, "patterns"), [](PhonePattern& p, std::string_view k, Element v) {
        if (k == "label") p.label = text(v);
        else if (k == "metric") p.metric = text(v);
        else if (k == "eventType") p.eventType = text(v);
    })};
}

PhoneSentinel PhoneSentinel::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::sentinel(parser.parse(text));
}

PhoneSentinel PhoneSentinel::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

PhoneAnomalies PhoneAnomalies::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::anomalies(parser.parse(text));
}

PhoneAnomalies PhoneAnomalies::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

PhoneHrvNights PhoneHrvNights::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::hrvNights(parser.parse(text));
}

PhoneHrvNights PhoneHrvNights::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

PhoneCorrelations PhoneCorrelations::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::correlations(parser.parse(text));
}

PhoneCorrelations PhoneCorrelations::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

} // namespace vitrel
