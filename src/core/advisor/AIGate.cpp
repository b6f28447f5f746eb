/*
 * Applies the person's per-category switches to phone data before the advisor gets it. `on`
 * answers for one category, and the rest builds on it: `days` clears typed day values, `library`
 * filters the stored texts, and `snapshot` does the same while also carrying over the records that
 * are already parsed. Both library paths first drop withheld keys, then thin out the day history
 * and the event log, and last add the medication and allergy blocks, which are written from the
 * unfiltered input.
 */
#include "advisor/AIGate.h"

#include "common/Json.h"
#include "common/Text.h"
#include "phone/PhoneRewrite.h"
#include "phone/PhoneSwitches.h"

#include <QJsonArray>

#include <iterator>

namespace vitrel {

namespace {

using Category = AIGate::Category;

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

// What one category controls. `raw` is both its public name and the key under which `on` looks up
// its switch, so changing it detaches the stored switch.
struct CategoryRow {
    Category category;
    const char* raw;
    // Fields of each daily row of "@health/summaries_v8" and "@history/daily_v1".
    std::vector<const char*> summaryFields;
    // Storage-key prefixes withheld from the library.
    std::vector<const char*> storePrefixes;
};

// Built once, on first use. Allergies and medications have no fields or prefixes
// of their own: their keys are always withheld.
const std::vector<CategoryRow>& table() {
    // The rows must stand in the order of the enum's values, because `rowOf` indexes by them. A
    // prefix may appear in several rows: "@recovery/" is listed under sleep and heartVitals, so
    // switching off either one withholds it.
    static const std::vector<CategoryRow> rows{
        {Category::sleep,
         "sleep",
         {"sleep", "respiratoryRate", "sleepApneaAwareness"},
         {"@nights/", "@sleep/", "@smartAlarm/", "@recovery/"}},
        {Category::heartVitals,
         "heartVitals",
         {"heartRate", "heartRateHourly", "hrv", "hrvTrendInputs", "restingHeartRate", "walkingHeartRate",
          "heartRateRecovery", "spo2", "bloodPressure", "heartEvents"},
         {"@hrv/", "@anomaly/", "@sentinel/", "@recovery/"}},
        {Category::bodyComposition,
         "bodyComposition",
         {"bodyTemperature", "bodyTemperatureSleep", "weight", "bmi", "bmiDerived", "leanBodyMass",
          "leanBodyMassDerived", "bodyFatPercentage", "height", "waistCircumference", "bloodGlucose",
          "insulinDelivery", "vo2Max"},
         {"@bodyVision/"}},
        {Category::activityEnergy,
         "activityEnergy",
         {"steps", "stepsHourly", "pushes", "pushesHourly", "activeEnergy", "activeEnergyHourly",
          "basalEnergy", "distanceWalkingRunning", "distanceWheelchair", "flightsClimbed",
          "appleExerciseTime", "standTime", "moveTime", "standHoursCount", "cyclingDistance",
          "swimmingDistance", "workouts"},
         {"@workouts/", "@train/", "@training/", "@health/strain_ledger", "@health/imported_workout_keys"}},
        {Category::mobility,
         "mobility",
         {"walkingSpeed", "walkingAsymmetry", "walkingDoubleSupport", "walkingStepLength", "runningSpeed",
          "runningPower"},
         {"@gait/"}},
        {Category::nutrition, "nutrition", {"nutrition"}, {"@nutrition/", "@drinks/", "@caffeine_presets/"}},
        {Category::environment,
         "environment",
         {"environmentalAudio", "headphoneAudio", "timeInDaylight", "uvExposure", "mindfulMinutes"},
         {"@weather/"}},
        {Category::allergies, "allergies", {}, {}},
        {Category::medications, "medications", {}, {}},
    };
    return rows;
}

// A plain index with no search, so a new enum value needs its row at the same position.
const CategoryRow& rowOf(Category c) {
    return table()[static_cast<size_t>(c)];
}

// Withheld whatever the switches say. "@macAdvisor/" is here so that incoming data cannot supply a
// key that `addBlocks` is meant to write.
constexpr const char* kAlwaysWithheld[] = {"@medications/", "@allergies/", "@macAdvisor/"};

const QString kSummaries = QStringLiteral("@health/summaries_v8");
const QString kHistory = QStringLiteral("@history/daily_v1");
const QString kEvents = QStringLiteral("@events/log_v1");
const QString kMedications = QStringLiteral("@medications/list_v1");
const QString kAllergies = QStringLiteral("@allergies/entries_v1");

// An unknown slot is shown as it was stored.
QString slotLabel(const QString& slot) {
    if (slot == QLatin1String("waking")) return QStringLiteral("on waking");
    if (slot == QLatin1String("morning")) return QStringLiteral("morning");
    if (slot == QLatin1String("midday")) return QStringLiteral("midday");
    if (slot == QLatin1String("evening")) return QStringLiteral("evening");
    return slot;
}

std::optional<QJsonArray> parseArrayOfObjects(const QString& text) {
    auto parsed = json::parse(text.toUtf8());
    if (!parsed) return std::nullopt;
    return json::objectArray(*parsed);
}

// Nothing for a missing or non-text member, which lets callers tell it from a text that is present
// but empty.
std::optional<QString> textOf(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// Only a JSON true counts; 1 or "true" do not. The sharing consent of each medication and allergy
// is read through this, so anything unclear means not shared.
bool isTrue(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

// A failed write gives an empty list, never the unfiltered text the rows came from.
QString compactOrEmpty(const QJsonArray& a) {
    const std::optional<QByteArray> bytes = json::writeCompact(a);
    if (!bytes) return QStringLiteral("[]");
    const std::optional<QString> text = decodeUtf8Strict(*bytes);
    return text ? *text : QStringLiteral("[]");
}

// One element that is no text discards the whole list: ["morning", 3] comes back empty, and
// `frequency` then reports it as not given instead of counting half of it.
QStringList textList(const QJsonValue& v) {
    QStringList out;
    if (!v.isArray()) return out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) return {};
        out << e.toString();
    }
    return out;
}

} // namespace

const std::array<AIGate::Category, 9>& AIGate::allCategories() {
    static const std::array<Category, 9> all{
        Category::sleep,          Category::heartVitals, Category::bodyComposition,
        Category::activityEnergy, Category::mobility,    Category::nutrition,
        Category::environment,    Category::allergies,   Category::medications};
    return all;
}

QString AIGate::rawValue(Category c) {
    return QLatin1String(rowOf(c).raw);
}

std::optional<AIGate::Category> AIGate::category(QStringView raw) {
    for (const CategoryRow& r : table())
        if (raw == QLatin1String(r.raw)) return r.category;
    return std::nullopt;
}

// The event subtypes that `keepsEvent` puts under the nutrition switch, though they are logged as
// plain events.
const QStringList& AIGate::nutritionSubtypes() {
    static const QStringList subtypes{QStringLiteral("caffeine"), QStringLiteral("alcohol"),
                                      QStringLiteral("late_meal")};
    return subtypes;
}

AIGate::AIGate(const PhoneData& data, const QDateTime& now) : switches(data.aiSwitches), today(now) {}

// Without a switches entry the map stays empty and `on` falls back to its defaults.
AIGate::AIGate(const PhoneLibrary& library, const QDateTime& now) : today(now) {
    const auto it = library.find(PhoneSwitches::key);
    if (it != library.end()) switches = PhoneSwitches::read(it->second);
}

AIGate::AIGate(std::initializer_list<PhoneLibrary::value_type> library, const QDateTime& now)
    : AIGate(PhoneLibrary(library), now) {}

// A stored switch wins either way. Without one, a category counts as on, except medications, which
// need an explicit yes.
bool AIGate::on(Category c) const {
    const auto it = switches.find(rawValue(c));
    if (it != switches.end()) return it->second;
    return c != Category::medications;
}

// Works on its own copy of the days, so the caller's list keeps its values unless it was moved in.
// Days are never removed, only emptied, which keeps their number and order.
std::vector<AdvisorDay> AIGate::days(std::vector<AdvisorDay> input) const {
    const bool sleepOff = !on(Category::sleep);
    const bool heartOff = !on(Category::heartVitals);
    const bool bodyOff = !on(Category::bodyComposition);
    const bool activityOff = !on(Category::activityEnergy);
    const bool nutritionOff = !on(Category::nutrition);
    for (AdvisorDay& d : input) {
        if (sleepOff) {
            d.sleepHours.reset();
            d.deepMinutes.reset();
            d.remMinutes.reset();
            d.coreMinutes.reset();
            d.awakeMinutes.reset();
        }
        if (heartOff) {
            d.hrv.reset();
            d.restingHeartRate.reset();
            d.heartRate.reset();
            d.bloodPressure.reset();
            d.spo2.reset();
        }
        if (bodyOff) {
            d.weight.reset();
            d.bmi.reset();
            d.bodyFat.reset();
            d.temperature.reset();
            d.vo2.reset();
        }
        if (activityOff) {
            d.steps.reset();
            d.pushes.reset();
            d.activeEnergy.reset();
            d.workouts.reset();
        }
        if (nutritionOff) d.nutrition.reset();
    }
    return input;
}

// Gathers the forbidden prefixes once, then copies over the entries that match none of them. A
// prefix may also be a full key, such as "@health/strain_ledger".
PhoneLibrary AIGate::withoutWithheld(const PhoneLibrary& input) const {
    QStringList withheld;
    for (const char* p : kAlwaysWithheld)
        withheld << QLatin1String(p);
    for (const CategoryRow& r : table()) {
        // These two are covered by `kAlwaysWithheld`; their switches decide only whether
        // `addBlocks` writes a block.
        if (r.category == Category::allergies || r.category == Category::medications || on(r.category))
            continue;
        for (const char* p : r.storePrefixes)
            withheld << QLatin1String(p);
    }

    PhoneLibrary out;
    for (const auto& [key, text] : input) {
        bool keep = true;
        for (const QString& p : withheld)
            if (key.startsWith(p)) {
                keep = false;
                break;
            }
        // The hint only speeds up the insertion; a wrong one would not change the result.
        if (keep) out.emplace_hint(out.end(), key, text);
    }
    return out;
}

// `input` must be the unfiltered library: the raw lists have already been withheld from `out`, so
// reading them there would never give a block.
void AIGate::addBlocks(const PhoneLibrary& input, PhoneLibrary& out) const {
    auto from = [&](const QString& key) -> std::optional<QString> {
        auto it = input.find(key);
        if (it == input.end()) return std::nullopt;
        return it->second;
    };
    if (auto block = medicationBlock(from(kMedications)))
        out[QStringLiteral("@macAdvisor/medications")] = *block;
    if (auto block = allergyBlock(from(kAllergies))) out[QStringLiteral("@macAdvisor/allergies")] = *block;
}

// The text-only path. Stripping and filtering work on `out`, so a key that was withheld is not
// brought back by them.
PhoneLibrary AIGate::library(const PhoneLibrary& input) const {
    PhoneLibrary out = withoutWithheld(input);
    for (const QString& key : {kSummaries, kHistory}) {
        auto it = out.find(key);
        if (it != out.end()) it->second = strippedSummaries(it->second);
    }
    if (auto it = out.find(kEvents); it != out.end()) it->second = filteredEvents(it->second);
    addBlocks(input, out);
    return out;
}

// Follows the same steps as `library`, but tries to edit the texts in place and to derive the
// parsed records from those in `data`. `known` may hold only records that agree with the new
// texts; where that is not certain, its member stays unset.
PhoneDataPtr AIGate::snapshot(const PhoneData& data) const {
    PhoneLibrary out = withoutWithheld(data.library);
    PhoneData::Known known;

    // The day history: each text written anew without the switched-off
    // members, the day rows cleared of them. A text simdjson cannot promise to
    // read as Qt does goes the text path, and its rows are read from its new text.
    const QStringList fields = strippedFields();
    if (!fields.isEmpty()) {
        // One flag serves both history texts, because the day rows are handed over as a single
        // set: if either text takes the slower path, none are passed on.
        bool rowsFollow = true;
        for (const QString& key : {kSummaries, kHistory}) {
            auto it = out.find(key);
            if (it == out.end()) continue;
            if (auto written = PhoneRewrite::withoutMembers(it->second, fields)) {
                it->second = *written;
            } else {
                it->second = strippedSummaries(it->second);
                rowsFollow = false;
            }
        }
        if (rowsFollow) known.dayRows = PhoneDayRows::without(data.dayRows(), fields);
    }

    // The event log: the entries to drop are known from the records.
    if (auto it = out.find(kEvents); it != out.end()) {
        // One flag for each record, in log order, since `keepOnly` matches them to the text's
        // entries by position. With activity off, a workout, a caffeine event and a sunlight event
        // give false, true, true.
        std::vector<bool> keep;
        keep.reserve(data.events.entries.size());
        PhoneEventLog kept;
        for (const PhoneEvent& e : data.events.entries) {
            keep.push_back(keepsEvent(e.kindText(), e.subtypeText()));
            if (keep.back()) kept.entries.push_back(e);
        }
        // Equal counts mean nothing was dropped, so the text stays as it is and needs no
        // rewriting.
        if (kept.entries.size() != data.events.entries.size()) {
            if (auto written = PhoneRewrite::keepOnly(it->second, keep)) {
                it->second = *written;
                // Handed over only once the text has been cut by the same flags. In the other
                // branch the text is filtered on its own and these records are not passed on.
                known.events = std::move(kept);
            } else {
                it->second = filteredEvents(it->second);
            }
        }
    }

    // Takes the original library, not `out`, for the reason given at `addBlocks`.
    addBlocks(data.library, out);
    return PhoneData::narrowed(data, std::move(out), std::move(known));
}

// An empty result means there is nothing to strip, and callers use it to skip the work. Switching
// off only allergies or medications also gives an empty list, as those have no day fields.
QStringList AIGate::strippedFields() const {
    QStringList fields;
    for (const CategoryRow& r : table())
        if (!on(r.category) && r.category != Category::allergies && r.category != Category::medications)
            for (const char* f : r.summaryFields)
                fields << QLatin1String(f);
    return fields;
}

// The one rule for the event log, used by both `snapshot` and `filteredEvents` so that the two
// paths agree. Kinds and subtypes not named here are kept: with nutrition off, an "event" of
// subtype "alcohol" goes, while one with an unlisted subtype stays.
bool AIGate::keepsEvent(const QString& kind, const QString& subtype) const {
    if (kind == QLatin1String("workout")) return on(Category::activityEnergy);
    if (kind == QLatin1String("event")) {
        if (nutritionSubtypes().contains(subtype)) return on(Category::nutrition);
        if (subtype == QLatin1String("sunlight")) return on(Category::environment);
    }
    return true;
}

QString AIGate::strippedSummaries(const QString& text) const {
    const QStringList fields = strippedFields();
    // Untouched, not even parsed, while nothing is switched off.
    if (fields.isEmpty()) return text;

    auto rows = parseArrayOfObjects(text);
    if (!rows) return text;
    QJsonArray out;
    for (const QJsonValue& v : *rows) {
        // Only members at the top level of a row are removed. A row that loses everything stays as
        // an empty object, so the number of rows does not change.
        QJsonObject o = v.toObject();
        for (const QString& f : fields)
            o.remove(f);
        out.append(o);
    }
    return compactOrEmpty(out);
}

QString AIGate::filteredEvents(const QString& text) const {
    auto entries = parseArrayOfObjects(text);
    if (!entries) return text;
    QJsonArray kept;
    bool dropped = false;
    for (const QJsonValue& v : *entries) {
        const QJsonObject o = v.toObject();
        // A missing kind or subtype reads as empty, which matches no rule in `keepsEvent`, so such
        // an entry is kept.
        const QString kind = textOf(o, QStringLiteral("kind")).value_or(QString());
        const QString subtype = textOf(o, QStringLiteral("subtype")).value_or(QString());
        if (keepsEvent(kind, subtype))
            kept.append(o);
        else
            dropped = true;
    }
    // Returning the original text avoids rewriting its spacing and member order when every entry
    // stays.
    if (!dropped) return text;
    return compactOrEmpty(kept);
}

// Writes the shared medications as text for the advisor, one line each, followed by the
// instructions on how to use them. Two consents are needed: the category switch and the
// medication's own "shareWithAdvisor". Nothing is returned when no line remains, so the heading
// and instructions never stand alone.
std::optional<QString> AIGate::medicationBlock(const std::optional<QString>& text) const {
    if (!on(Category::medications) || !text) return std::nullopt;
    auto list = parseArrayOfObjects(*text);
    if (!list) return std::nullopt;
    // The same first day serves both tests below: whether a paused medication still matters and
    // whether a change is recent enough to mention.
    const QString start = windowStart(today, 30);

    QStringList lines;
    for (const QJsonValue& v : *list) {
        const QJsonObject med = v.toObject();
        if (!isTrue(med, "shareWithAdvisor")) continue;
        // Paused before the window began: no longer part of the picture.
        if (auto paused = textOf(med, QStringLiteral("pausedAt")); paused && scalarLess(*paused, start))
            continue;
        QString name;
        if (auto generic = textOf(med, QStringLiteral("generic")))
            name = *generic;
        else if (auto plain = textOf(med, QStringLiteral("name")))
            name = *plain;
        if (name.isEmpty()) continue;
        QString dose = trimSpacesAndTabs(textOf(med, QStringLiteral("dose")).value_or(QString()));
        if (dose.isEmpty()) dose = QStringLiteral("dose not given");
        // Gives, for example, "  Ibuprofen · 200 mg · as needed", with a recent change added as a
        // fourth part when there is one.
        QString line = QStringLiteral("  ") + name + kMiddleDot + dose + kMiddleDot +
                       frequency(textList(med.value(QLatin1String("slots"))));
        if (auto change = recentChange(med, start)) line += kMiddleDot + *change;
        lines << line;
    }
    if (lines.isEmpty()) return std::nullopt;
    lines.prepend(
        QStringLiteral("MEDICATIONS (user-reported, shared with explicit per-medication consent):"));
    lines << QStringLiteral("Reference these only to explain what you observe in the data. Do not advise")
          << QStringLiteral("on starting, stopping, changing or timing any medication.")
          << QStringLiteral("A dated change only says what happened at the same time as the data. Say a")
          << QStringLiteral("change \"coincided with\" it \u2014 never that the medication caused it.")
          << QStringLiteral("If asked for advice about a medication, say you cannot help with that and")
          << QStringLiteral("that it is a question for their doctor or pharmacist.");
    return lines.join(QLatin1Char('\n'));
}

// Counts the fixed slots and leaves "asneeded" out of the count. ["morning", "asneeded"] gives
// "once daily (morning)", ["asneeded"] alone gives "as needed", and three fixed slots give "3×
// daily". Only the single slot is named.
QString AIGate::frequency(const QStringList& slotList) {
    if (slotList.isEmpty()) return QStringLiteral("frequency not given");
    QStringList regular;
    for (const QString& s : slotList)
        if (s != QLatin1String("asneeded")) regular << s;
    if (regular.isEmpty()) return QStringLiteral("as needed");
    if (regular.size() == 1)
        return QStringLiteral("once daily (") + slotLabel(regular.front()) + QStringLiteral(")");
    if (regular.size() == 2) return QStringLiteral("twice daily");
    return QString::number(regular.size()) + QStringLiteral("\u00D7 daily");
}

// The first day of a window of `days` days that includes today, in local time: 30 goes back 29
// days, and 1 is today itself.
QString AIGate::windowStart(const QDateTime& now, qint64 days) {
    const QDate today = now.toLocalTime().date();
    QDate start = today;
    // Outside this range, or when the moved date is invalid, the window starts today.
    if (days >= -10'000'000 && days <= 10'000'000) {
        const QDate moved = today.addDays(1 - days);
        if (moved.isValid()) start = moved;
    }
    // Zero padding gives fixed widths, so comparing these texts orders them as dates.
    return QString::asprintf("%04d-%02d-%02d", start.year(), start.month(), start.day());
}

// Describes the latest change on or after `start`, or gives nothing. `start` must be in the form
// `windowStart` writes, as dates are compared as text.
std::optional<QString> AIGate::recentChange(const QJsonObject& medication, const QString& start) {
    const bool startedUnknown = isTrue(medication, "startedUnknown");
    QJsonArray changes;
    // "startedAt" is used only when there is no "changes" member at all. A "changes" value that
    // cannot be read as a list of objects leaves the list empty and does not fall back to it.
    if (medication.contains(QLatin1String("changes"))) {
        if (auto list = json::objectArray(medication.value(QLatin1String("changes")))) changes = *list;
    } else if (auto startedAt = textOf(medication, QStringLiteral("startedAt"))) {
        changes.append(
            QJsonObject{{QStringLiteral("date"), *startedAt}, {QStringLiteral("kind"), "started"}});
    }

    // Ends up as the last entry in list order that passes both tests; the dates of two passing
    // entries are not compared with each other.
    std::optional<QJsonObject> last;
    for (const QJsonValue& v : changes) {
        const QJsonObject c = v.toObject();
        const QString date = textOf(c, QStringLiteral("date")).value_or(QString());
        if (scalarLess(date, start)) continue;
        // A start date the person does not know is no real change.
        if (startedUnknown && textOf(c, QStringLiteral("kind")) == QStringLiteral("started")) continue;
        last = c;
    }
    if (!last) return std::nullopt;
    const std::optional<QString> kind = textOf(*last, QStringLiteral("kind"));
    // An absent or unknown kind ends the search here: no earlier change is reported in its place.
    if (!kind) return std::nullopt;
    const QString date = textOf(*last, QStringLiteral("date")).value_or(QString());
    if (*kind == QLatin1String("started")) return QStringLiteral("started ") + date;
    if (*kind == QLatin1String("stopped")) return QStringLiteral("stopped ") + date;
    if (*kind == QLatin1String("restarted")) return QStringLiteral("restarted ") + date;
    if (*kind == QLatin1String("dose")) {
        QString t = QStringLiteral("dose changed ") + date;
        if (auto previous = textOf(*last, QStringLiteral("previousDose")))
            t += QStringLiteral(" (was ") + *previous + QStringLiteral(")");
        return t;
    }
    return std::nullopt;
}

// Works like `medicationBlock`, but the stored text is an object that holds its list under
// "entries", not a bare array. The category switch and each entry's own consent are both needed
// here too.
std::optional<QString> AIGate::allergyBlock(const std::optional<QString>& text) const {
    if (!on(Category::allergies) || !text) return std::nullopt;
    auto parsed = json::parse(text->toUtf8());
    if (!parsed || !parsed->isObject()) return std::nullopt;
    const QJsonObject o = parsed->toObject();
    if (o.isEmpty()) return std::nullopt;
    auto entries = json::objectArray(o.value(QLatin1String("entries")));
    if (!entries) return std::nullopt;

    QStringList lines;
    for (const QJsonValue& v : *entries) {
        const QJsonObject a = v.toObject();
        if (!isTrue(a, "shareWithAdvisor")) continue;
        QString name;
        // The person's own name for it comes first. A preset key is made readable by replacing
        // underscores, so "tree_pollen" becomes "tree pollen".
        if (auto custom = textOf(a, QStringLiteral("customName")))
            name = *custom;
        else if (auto preset = textOf(a, QStringLiteral("presetKey")))
            name = QString(*preset).replace(QLatin1Char('_'), QLatin1Char(' '));
        if (name.isEmpty()) continue;
        // Impact and season are added only when present, so a line can be the bare name or, for
        // example, "  tree pollen · moderate · seasonal".
        QStringList parts{name};
        if (auto impact = textOf(a, QStringLiteral("impact"))) parts << *impact;
        if (isTrue(a, "seasonal")) parts << QStringLiteral("seasonal");
        lines << QStringLiteral("  ") + parts.join(kMiddleDot);
    }
    if (lines.isEmpty()) return std::nullopt;
    lines.prepend(QStringLiteral("ALLERGIES (user-reported):"));
    lines << QStringLiteral("These say what affects this person, not what they do about it. Treat one as a")
          << QStringLiteral(
                 "candidate explanation for respiratory, sleep or recovery readings in its season.")
          << QStringLiteral("Do not name or suggest any treatment.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace vitrel
