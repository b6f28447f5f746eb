/*
 * Turns the JSON text of the phone's event log into PhoneEvent records. The parsed top element
 * must be an array holding only objects, and each object then becomes one entry in the same order.
 * The entries own their values, so the log outlives the parser it was read with.
 */
#include "phone/PhoneEvents.h"

#include "common/Dates.h"
#include "phone/PhoneRead.h"

namespace vitrel {

namespace {

using namespace PhoneRead;

// Of {"a":3,"a":"x"} the later value wins, leaving "a" in the map without a number.
std::map<QString, std::optional<double>> ratingsOf(Object o) {
    std::map<QString, std::optional<double>> out;
    for (auto [k, v] : o)
        out.insert_or_assign(key(k), num(v));
    return out;
}

PhoneEvent eventOf(Object o) {
    PhoneEvent e;
    // Every occurrence of a member overwrites the one before: the last counts.
    for (auto [k, v] : o) {
        if (k == "id") e.id = text(v);
        else if (k == "kind") e.kind = text(v);
        else if (k == "subtype") e.subtype = text(v);
        else if (k == "label") e.label = text(v);
        else if (k == "timestamp") e.timestamp = text(v);
        else if (k == "unit") e.unit = text(v);
        else if (k == "notes") e.notes = text(v);
        else if (k == "customName") e.customName = text(v);
        else if (k == "activityType") e.activityType = text(v);
        else if (k == "source") e.source = text(v);
        else if (k == "durationMinutes") e.durationMinutes = num(v);
        else if (k == "quantity") e.quantity = num(v);
        else if (k == "temperatureC") e.temperatureC = num(v);
        else if (k == "rpe") e.rpe = num(v);
        else if (k == "indoor") e.indoor = boolean(v);
        else if (k == "tags") e.tags = textList(v);
        else if (k == "ratings") {
            // A later "ratings" that is no object must clear an earlier one, or the last would not
            // count.
            Object r;
            if (v.get(r) == simdjson::SUCCESS) e.ratings = ratingsOf(r);
            else e.ratings.reset();
        }
    }
    // Done after the loop so that a later "timestamp" that is no string leaves no instant from an
    // earlier one.
    if (e.timestamp) e.at = parseInstant(*e.timestamp, Fraction::Allowed);
    return e;
}

} // namespace

PhoneEventLog PhoneRead::eventLog(std::optional<Element> top) {
    if (!top) return {};
    const auto array = objectArray(*top);
    if (!array) return {};
    PhoneEventLog log;
    log.entries.reserve(array->size());
    for (Element v : *array)
        log.entries.push_back(eventOf(Object(v)));
    return log;
}

PhoneEventLog PhoneEventLog::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::eventLog(parser.parse(text));
}

PhoneEventLog PhoneEventLog::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

} // namespace vitrel
