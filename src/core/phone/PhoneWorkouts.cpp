/*
 * Reads the workout summaries from a key's JSON object. The walk goes from the top object to its
 * "summaries" member, then through each workout to `summaryOf`, which leaves the trace and the
 * zone list to helpers. At each level a later duplicate replaces the earlier one completely, so
 * the nested fields are cleared before they are filled.
 */
#include "phone/PhoneWorkouts.h"

#include "phone/PhoneRead.h"

namespace vitrel {

namespace {

using namespace PhoneRead;

void readTrace(Element v, WorkoutSummary& s) {
    // Cleared before the type check, so a later "spark" that is no array of objects still removes
    // the earlier trace.
    s.spark.clear();
    s.sparkMinutes.clear();
    const auto points = objectArray(v);
    if (!points) return; // read all or nothing
    for (Element p : *points) {
        std::optional<double> value, minute;
        for (auto [k, m] : Object(p)) {
            if (k == "v") value = num(m);
            else if (k == "t") minute = num(m);
        }
        // A point without a value is dropped along with its minute, but one without a minute keeps
        // its value. Points (v 90, t 0), (v 95), (t 2) give values 90, 95 and the minute 0, so the
        // two lists match by index only when their sizes are equal.
        if (!value) continue;
        s.spark.push_back(*value);
        if (minute) s.sparkMinutes.push_back(*minute);
    }
}

std::vector<qint64> ints(Element v) {
    Array a;
    if (v.get(a) != simdjson::SUCCESS) return {};
    std::vector<qint64> out;
    // A skipped member leaves no gap: 10, "x", 5.5 gives 10, 6, and later entries move forward.
    for (Element e : a)
        if (const auto n = integer(e)) out.push_back(*n);
    return out;
}

WorkoutSummary summaryOf(Object o) {
    WorkoutSummary s;
    for (auto [k, v] : o) {
        if (k == "avgHr") s.avgHr = num(v);
        else if (k == "maxHr") s.maxHr = num(v);
        else if (k == "activeKcal") s.activeKcal = num(v);
        else if (k == "load") s.load = num(v);
        else if (k == "highIntensityMinutes") s.highIntensityMinutes = num(v);
        else if (k == "distanceMetres") s.distanceMetres = num(v);
        else if (k == "zoneMinutes") s.zoneMinutes = ints(v);
        else if (k == "spark") readTrace(v, s);
        else if (k == "loadEstimated") s.loadEstimated = boolean(v).value_or(false);
        else if (k == "hrr") {
            // Both are reset first, or a second "hrr" holding just a reason would keep the value
            // of the first.
            s.hrrValue.reset();
            s.hrrReason.reset();
            Object h;
            if (v.get(h) != simdjson::SUCCESS) continue;
            for (auto [hk, hv] : h) {
                if (hk == "value") s.hrrValue = num(hv);
                else if (hk == "reason") s.hrrReason = text(hv);
            }
        }
    }
    return s;
}

} // namespace

PhoneWorkouts PhoneRead::workouts(std::optional<Element> top) {
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return {};
    // The last "summaries" member counts, whatever its type.
    std::optional<Element> inner;
    for (auto [k, v] : o)
        if (k == "summaries") inner = v;
    Object summaries;
    if (!inner || inner->get(summaries) != simdjson::SUCCESS) return {};
    PhoneWorkouts out;
    for (auto [k, v] : summaries) {
        Object s;
        // A later member that is no object erases the id, so the earlier summary does not survive
        // it.
        if (v.get(s) == simdjson::SUCCESS) out.summaries.insert_or_assign(key(k), summaryOf(s));
        else out.summaries.erase(key(k));
    }
    return out;
}

PhoneWorkouts PhoneWorkouts::read(const QString& text, PhoneRead::Parser& parser) {
    return PhoneRead::workouts(parser.parse(text));
}

PhoneWorkouts PhoneWorkouts::read(const QString& text) {
    PhoneRead::Parser parser;
    return read(text, parser);
}

} // namespace vitrel
