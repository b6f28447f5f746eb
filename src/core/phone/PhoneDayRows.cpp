#include "phone/PhoneDayRows.h"

#include "common/Text.h"
#include "phone/PhoneRead.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <map>

namespace vitrel {

namespace {

using namespace PhoneRead;

// Every reader below takes the members of an object in the order written and
// lets each one replace what an earlier one set, so that of duplicate keys
// the last counts, as in the text path, and a nested object read again
// starts from nothing.

// A number, or an object's "avg" (when it has that member, whatever it holds)
// else its "value", read the same way. Nesting is bounded by the parser's depth.
std::optional<double> bodyNumber(Element e) {
    Object o;
    if (e.get(o) != simdjson::SUCCESS) return num(e);
    std::optional<Element> avg, value;
    for (auto [k, v] : o) {
        if (k == "avg") avg = v;
        else if (k == "value") value = v;
    }
    if (avg) return bodyNumber(*avg);
    if (value) return bodyNumber(*value);
    return std::nullopt;
}

DayMeasure measure(Element e) {
    return {num(e), bodyNumber(e)};
}

DayHourly hourly(Element e) {
    Array a;
    if (e.get(a) != simdjson::SUCCESS) return {};
    DayHourly h;
    const size_t n = a.size();
    h.sent = n > 0;
    if (n != 24) return h;
    h.hours.reserve(24);
    for (Element v : a) {
        const auto x = num(v);
        h.hours.push_back(x && *x > 0 ? x : std::nullopt);
    }
    return h;
}

void readPhases(Element e, DaySleep& s) {
    s.deepMinutes.reset();
    s.remMinutes.reset();
    s.coreMinutes.reset();
    s.awakeMinutes.reset();
    Object o;
    if (e.get(o) != simdjson::SUCCESS) return;
    for (auto [k, v] : o) {
        if (k == "deepMinutes") s.deepMinutes = num(v);
        else if (k == "remMinutes") s.remMinutes = num(v);
        else if (k == "coreMinutes") s.coreMinutes = num(v);
        else if (k == "awakeMinutes") s.awakeMinutes = num(v);
    }
}

DaySleep sleep(Element e) {
    DaySleep s;
    Object o;
    if (e.get(o) != simdjson::SUCCESS) return s;
    for (auto [k, v] : o) {
        if (k == "totalHours") s.totalHours = num(v);
        else if (k == "phases") readPhases(v, s);
    }
    return s;
}

DayNutrition nutrition(Element e) {
    DayNutrition n;
    Object o;
    if (e.get(o) != simdjson::SUCCESS) return n;
    for (auto [k, v] : o) {
        std::optional<double>* field = nullptr;
        if (k == "kcal") field = &n.kcal;
        else if (k == "proteinG") field = &n.proteinG;
        else if (k == "carbsG") field = &n.carbsG;
        else if (k == "fatG") field = &n.fatG;
        else if (k == "fiberG") field = &n.fiberG;
        else if (k == "sugarG") field = &n.sugarG;
        else if (k == "sodiumMg") field = &n.sodiumMg;
        else if (k == "cholesterolMg") field = &n.cholesterolMg;
        else if (k == "caffeineMg") field = &n.caffeineMg;
        else if (k == "calciumMg") field = &n.calciumMg;
        else if (k == "ironMg") field = &n.ironMg;
        else if (k == "vitaminCMg") field = &n.vitaminCMg;
        else if (k == "saturatedFatG") field = &n.saturatedFatG;
        else if (k == "satFatG") field = &n.satFatG;
        else if (k == "alcoholDrinks") field = &n.alcoholDrinks;
        else if (k == "waterMl") field = &n.waterMl;
        if (field) *field = num(v);
    }
    return n;
}

std::optional<double> hrvAvg(Element e) {
    Object o;
    if (e.get(o) != simdjson::SUCCESS) return std::nullopt;
    std::optional<double> avg;
    for (auto [k, v] : o)
        if (k == "avg") avg = num(v);
    return avg;
}

// Read all or nothing: one element that is no object spoils the list.
std::optional<std::vector<DayWorkout>> workouts(Element e) {
    const auto array = objectArray(e);
    if (!array) return std::nullopt;
    std::vector<DayWorkout> out;
    for (Element item : *array) {
        DayWorkout w;
        for (auto [k, v] : Object(item)) {
            if (k == "type") w.type = text(v);
            else if (k == "startTime") w.startTime = text(v);
            else if (k == "durationMinutes") w.durationMinutes = num(v);
            else if (k == "activeEnergyKcal") w.activeEnergyKcal = num(v);
        }
        out.push_back(std::move(w));
    }
    return out;
}

// One member of a day object onto the row it merges into.
void apply(std::string_view k, Element v, DayRow& row) {
    std::optional<double>* loose = nullptr;
    DayMeasure* body = nullptr;
    DayHourly* hours = nullptr;
    switch (k.empty() ? '\0' : k.front()) {
    case 'a':
        if (k == "activeEnergy") loose = &row.activeEnergy;
        else if (k == "appleExerciseTime") loose = &row.appleExerciseTime;
        else if (k == "activeEnergyHourly") hours = &row.activeEnergyHourly;
        break;
    case 'b':
        if (k == "basalEnergy") loose = &row.basalEnergy;
        else if (k == "bmi") body = &row.bmi;
        else if (k == "bodyFatPercentage") body = &row.bodyFatPercentage;
        break;
    case 'd':
        if (k == "distanceWalkingRunning") loose = &row.distanceWalkingRunning;
        break;
    case 'h':
        if (k == "hrv") row.hrvAvg = hrvAvg(v);
        else if (k == "height") body = &row.height;
        else if (k == "heartRateHourly") hours = &row.heartRateHourly;
        break;
    case 'l':
        if (k == "leanBodyMass") body = &row.leanBodyMass;
        else if (k == "leanBodyMassDerived") row.leanBodyMassDerived = boolean(v).value_or(false);
        break;
    case 'm':
        if (k == "mindfulMinutes") loose = &row.mindfulMinutes;
        break;
    case 'n':
        if (k == "nutrition") row.nutrition = nutrition(v);
        break;
    case 'r':
        if (k == "restingHeartRate") loose = &row.restingHeartRate;
        break;
    case 's':
        if (k == "steps") loose = &row.steps;
        else if (k == "sleep") row.sleep = sleep(v);
        else if (k == "standHoursCount") loose = &row.standHoursCount;
        else if (k == "stepsHourly") hours = &row.stepsHourly;
        break;
    case 't':
        if (k == "timeInDaylight") loose = &row.timeInDaylight;
        break;
    case 'v':
        if (k == "vo2Max") loose = &row.vo2Max;
        break;
    case 'w':
        if (k == "weight") body = &row.weight;
        else if (k == "workouts") row.workouts = workouts(v);
        else if (k == "waistCircumference") body = &row.waistCircumference;
        else if (k == "walkingSpeed") loose = &row.walkingSpeed;
        break;
    default:
        break;
    }
    if (loose) *loose = num(v);
    else if (body) *body = measure(v);
    else if (hours) *hours = hourly(v);
}

// The object's "date" when it is a text (of duplicate keys, the last).
std::optional<QString> dateOf(Object o) {
    std::optional<Element> date;
    for (auto [k, v] : o)
        if (k == "date") date = v;
    if (!date) return std::nullopt;
    return text(*date);
}

void applyAll(Object o, DayRow& row) {
    for (auto [k, v] : o)
        apply(k, v, row);
}

// The rows by the canonical form of their dates, in date order.
using Rows = std::map<QString, DayRow, TextLess>;

void mergeInto(Rows& rows, std::optional<Element> top) {
    if (!top) return;
    const auto array = objectArray(*top);
    if (!array) return;
    for (Element e : *array) {
        const Object o(e);
        auto date = dateOf(o);
        if (!date) continue;
        // Rows mostly come in date order, so the end is the place to look first.
        DayRow& row = rows.try_emplace(rows.end(), textKey(*date))->second;
        row.date = std::move(*date);
        applyAll(o, row);
    }
}

} // namespace

namespace PhoneDayRows {

std::vector<DayRow> read(const QString* history, const QString* summaries, PhoneRead::Parser& parser) {
    Rows byDate;
    // Each text is merged before the next is parsed: the parser's elements
    // last only until then.
    for (const QString* text : {history, summaries})
        if (text) mergeInto(byDate, parser.parse(*text));
    std::vector<DayRow> rows;
    rows.reserve(byDate.size());
    for (auto& [date, row] : byDate)
        rows.push_back(std::move(row));
    return rows;
}

std::vector<DayRow> read(const PhoneLibrary& library) {
    auto textOf = [&library](const QString& key) -> const QString* {
        const auto it = library.find(key);
        return it == library.end() ? nullptr : &it->second;
    };
    return read(textOf(historyKey), textOf(summariesKey), PhoneRead::Parser::ofThisThread());
}

std::vector<DayRow> without(std::vector<DayRow> rows, const QStringList& members) {
    // Every reader above gives a member read from null what it gives a member
    // never sent, so applying null undoes whatever the member had set.
    static simdjson::dom::parser nullParser;
    static const Element null = [] {
        Element e;
        const simdjson::padded_string text(std::string_view("null"));
        [[maybe_unused]] const auto error = nullParser.parse(text).get(e);
        return e;
    }();
    std::vector<std::string> names;
    for (const QString& m : members)
        if (m != QLatin1String("date")) names.push_back(m.toStdString());
    for (DayRow& row : rows)
        for (const std::string& name : names)
            apply(name, null, row);
    return rows;
}

DayRow row(const QJsonObject& object) {
    DayRow out;
    PhoneRead::Parser parser;
    // Written as the phone would have sent it (a number JSON cannot hold
    // comes out null, so absent).
    const auto top = parser.parse(QJsonDocument(object).toJson(QJsonDocument::Compact));
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return out;
    if (auto date = dateOf(o)) out.date = std::move(*date);
    applyAll(o, out);
    return out;
}

} // namespace PhoneDayRows

} // namespace vitrel
