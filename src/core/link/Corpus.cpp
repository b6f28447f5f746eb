/*
 * Turns health days, their workouts and nutrition, and the corpus that holds them into JSON and
 * back, and reads corpus files. Numbers inside a day are read leniently: a value that cannot be
 * used leaves its field absent and the day still stands. The structure around them is strict, so a
 * day without a text date, or a corpus lacking a required member, comes back as a failure with its
 * reason. Absent fields are left out when writing, which keeps "not measured" distinct from zero
 * across a round trip. The corpus also answers which day last recorded movement.
 */
#include "link/Corpus.h"

#include "common/Dates.h"
#include "common/Json.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cmath>

namespace vitrel {

// Takes a JSON number or a numeric text; a missing key, null, bool, array or object gives nothing.
// A numeric text passes through a double, so unlike a whole JSON number it can lose digits beyond
// 2^53.
std::optional<qint64> lenientInt(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (auto exact = json::strictInteger(v))
            return exact; // whole numbers keep every digit, also beyond 2^53
        return roundedInt(d);
    }
    if (v.isString()) {
        if (auto d = parseDouble(v.toString())) return roundedInt(*d);
    }
    return std::nullopt;
}

// A number that is not finite counts as absent, so callers need no check of their own for
// infinities.
std::optional<double> lenientDouble(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.isString()) return parseDouble(v.toString());
    return std::nullopt;
}

namespace {

const QString kDate = QStringLiteral("date");

// A text, or a JSON number's shortest text ("120.0").
std::optional<QString> textOrNumber(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return shortestText(v.toDouble());
    return std::nullopt;
}

// An absent value writes no key at all, so reading the object back gives an absent field again,
// not 0.
void putDouble(QJsonObject& o, const char* key, const std::optional<double>& v) {
    if (v) o.insert(QLatin1String(key), *v);
}

// The value goes in as a 64-bit integer rather than a double, which keeps large whole numbers
// exact.
void putInt(QJsonObject& o, const char* key, const std::optional<qint64>& v) {
    if (v) o.insert(QLatin1String(key), QJsonValue(*v));
}

} // namespace

// Only a value that is not an object is rejected. An empty object still counts as a workout, of
// type "workout" with 0 minutes.
std::optional<AdvisorWorkout> AdvisorWorkout::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    AdvisorWorkout w;
    w.type = textOrNumber(o.value(QStringLiteral("type"))).value_or(QStringLiteral("workout"));
    w.minutes = lenientInt(o, QStringLiteral("minutes")).value_or(0);
    return w;
}

QJsonObject AdvisorWorkout::toJson() const {
    return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("minutes"), QJsonValue(minutes)}};
}

// An object with neither number still gives a present nutrition with both fields absent; toJson
// then writes it as an empty object.
std::optional<AdvisorNutrition> AdvisorNutrition::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    return AdvisorNutrition{lenientDouble(o, QStringLiteral("kcal")),
                            lenientDouble(o, QStringLiteral("protein"))};
}

QJsonObject AdvisorNutrition::toJson() const {
    QJsonObject o;
    putDouble(o, "kcal", kcal);
    putDouble(o, "protein", protein);
    return o;
}

// The date is the one required member, and its text is taken as it stands, without a format check.
// SessionCodec's fast path reads days through CorpusRead by these same rules, so a change here has
// to be matched there or the two readings of a line drift apart.
Result<AdvisorDay> AdvisorDay::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return Result<AdvisorDay>::failure(QStringLiteral("a day is not an object"));
    const QJsonObject o = v.toObject();
    const QJsonValue date = o.value(kDate);
    if (!date.isString()) return Result<AdvisorDay>::failure(QStringLiteral("a day has no text \"date\""));
    AdvisorDay d;
    d.date = date.toString();
    d.sleepHours = lenientDouble(o, QStringLiteral("sleepHours"));
    d.deepMinutes = lenientInt(o, QStringLiteral("deepMinutes"));
    d.remMinutes = lenientInt(o, QStringLiteral("remMinutes"));
    d.coreMinutes = lenientInt(o, QStringLiteral("coreMinutes"));
    d.awakeMinutes = lenientInt(o, QStringLiteral("awakeMinutes"));
    d.hrv = lenientDouble(o, QStringLiteral("hrv"));
    d.restingHeartRate = lenientDouble(o, QStringLiteral("restingHeartRate"));
    d.heartRate = lenientDouble(o, QStringLiteral("heartRate"));
    d.steps = lenientInt(o, QStringLiteral("steps"));
    d.pushes = lenientInt(o, QStringLiteral("pushes"));
    d.activeEnergy = lenientDouble(o, QStringLiteral("activeEnergy"));
    const QJsonValue workouts = o.value(QStringLiteral("workouts"));
    // An empty array gives a present, empty list, while a missing or mistyped member leaves the
    // list absent; toJson keeps the two apart.
    if (workouts.isArray())
        d.workouts = lossyList<AdvisorWorkout>(workouts.toArray(), &AdvisorWorkout::fromJson);
    d.weight = lenientDouble(o, QStringLiteral("weight"));
    d.bmi = lenientDouble(o, QStringLiteral("bmi"));
    d.bodyFat = lenientDouble(o, QStringLiteral("bodyFat"));
    // Kept as text, so a reading sent as a bare number becomes that number's text instead of being
    // lost.
    d.bloodPressure = textOrNumber(o.value(QStringLiteral("bloodPressure")));
    d.spo2 = lenientDouble(o, QStringLiteral("spo2"));
    d.temperature = lenientDouble(o, QStringLiteral("temperature"));
    d.vo2 = lenientDouble(o, QStringLiteral("vo2"));
    d.nutrition = AdvisorNutrition::fromJson(o.value(QStringLiteral("nutrition")));
    return d;
}

QJsonObject AdvisorDay::toJson() const {
    QJsonObject o;
    o.insert(kDate, date);
    putDouble(o, "sleepHours", sleepHours);
    putInt(o, "deepMinutes", deepMinutes);
    putInt(o, "remMinutes", remMinutes);
    putInt(o, "coreMinutes", coreMinutes);
    putInt(o, "awakeMinutes", awakeMinutes);
    putDouble(o, "hrv", hrv);
    putDouble(o, "restingHeartRate", restingHeartRate);
    putDouble(o, "heartRate", heartRate);
    putInt(o, "steps", steps);
    putInt(o, "pushes", pushes);
    putDouble(o, "activeEnergy", activeEnergy);
    if (workouts) {
        QJsonArray a;
        for (const AdvisorWorkout& w : *workouts)
            a.append(w.toJson());
        o.insert(QStringLiteral("workouts"), a);
    }
    putDouble(o, "weight", weight);
    putDouble(o, "bmi", bmi);
    putDouble(o, "bodyFat", bodyFat);
    if (bloodPressure) o.insert(QStringLiteral("bloodPressure"), *bloodPressure);
    putDouble(o, "spo2", spo2);
    putDouble(o, "temperature", temperature);
    putDouble(o, "vo2", vo2);
    if (nutrition) o.insert(QStringLiteral("nutrition"), nutrition->toJson());
    return o;
}

namespace {

// Stops at the first day that fails and names its zero-based position: if the third day lacks a
// date, the error reads days[2]: a day has no text "date". SessionCodec reads the same member
// through lossyList instead, so one bad day does not fail a phone's line.
Result<std::vector<AdvisorDay>> strictDays(const QJsonValue& v) {
    using R = Result<std::vector<AdvisorDay>>;
    if (!v.isArray()) return R::failure(QStringLiteral("\"days\" is not an array"));
    const QJsonArray a = v.toArray();
    std::vector<AdvisorDay> days;
    days.reserve(size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) {
        auto d = AdvisorDay::fromJson(a.at(i));
        if (!d)
            return R::failure(QStringLiteral("days[") + QString::number(i) + QStringLiteral("]: ") +
                              d.error());
        days.push_back(std::move(d).value());
    }
    return days;
}

} // namespace

// All four members are required, and the first one that fails words the error. The schema number
// is stored without being compared to an expected one, and updatedAt is not parsed, so a malformed
// time does not fail the read.
Result<AdvisorCorpus> AdvisorCorpus::fromJson(const QJsonValue& v) {
    using R = Result<AdvisorCorpus>;
    if (!v.isObject()) return R::failure(QStringLiteral("the corpus is not an object"));
    const QJsonObject o = v.toObject();
    AdvisorCorpus c;
    const auto schema = json::strictInteger(o.value(QStringLiteral("schema")));
    if (!schema) return R::failure(QStringLiteral("\"schema\" is not a whole number"));
    c.schema = *schema;
    const QJsonValue profile = o.value(QStringLiteral("profile"));
    if (!profile.isString()) return R::failure(QStringLiteral("\"profile\" is not a text"));
    c.profile = profile.toString();
    auto days = strictDays(o.value(QStringLiteral("days")));
    if (!days) return R::failure(days.error());
    c.days = std::move(days).value();
    const QJsonValue updated = o.value(QStringLiteral("updatedAt"));
    if (!updated.isString()) return R::failure(QStringLiteral("\"updatedAt\" is not a text"));
    c.updatedAt = updated.toString();
    return c;
}

QJsonObject AdvisorCorpus::toJson() const {
    QJsonArray a;
    for (const AdvisorDay& d : days)
        a.append(d.toJson());
    return QJsonObject{{QStringLiteral("schema"), QJsonValue(schema)},
                       {QStringLiteral("profile"), profile},
                       {QStringLiteral("days"), a},
                       {QStringLiteral("updatedAt"), updatedAt}};
}

// Parsed on each call from the stored text. Since fromJson accepts any text there, callers must
// expect an empty result.
std::optional<QDateTime> AdvisorCorpus::updatedDate() const {
    return parseInstant(updatedAt, Fraction::Refused);
}

// Sorts pointers, so the days are neither copied nor reordered; the pointers stay valid because
// nothing changes the list meanwhile.
std::optional<AdvisorCorpus::Movement> AdvisorCorpus::latestMovement() const {
    std::vector<const AdvisorDay*> sorted;
    sorted.reserve(days.size());
    for (const AdvisorDay& d : days)
        sorted.push_back(&d);
    // Dates compare as plain text, which follows the calendar only for forms like 2024-05-09.
    // Stability matters for duplicates: of two days with one date, the later in the list is met
    // first by the backward walk.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AdvisorDay* a, const AdvisorDay* b) { return a->date < b->date; });
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const AdvisorDay& d = **it;
        if (!d.steps && !d.pushes) continue;
        // Pushes count only when steps are absent or zero: 0 steps with 850 pushes gives 850
        // pushes, but 12 steps with 850 pushes gives 12 steps.
        if (d.pushes && (!d.steps || *d.steps == 0)) return Movement{d.date, *d.pushes, true};
        // Steps hold a value here, since a day with pushes alone has already returned. A day with
        // 0 steps and no pushes also ends the search, reporting 0.
        return Movement{d.date, *d.steps, false};
    }
    return std::nullopt;
}

namespace CorpusFile {

// Unlike AdvisorCorpus::fromJson, every member may be missing or null, but one that is present
// with the wrong type fails the whole load, as does a single unreadable day.
Result<Loaded> load(const QByteArray& data) {
    using R = Result<Loaded>;
    auto parsed = json::parse(data);
    if (!parsed) return R::failure(parsed.error());
    if (!parsed->isObject()) return R::failure(QStringLiteral("the corpus file is not a JSON object"));
    const QJsonObject o = parsed->toObject();
    Loaded out;
    const QJsonValue type = o.value(QStringLiteral("type"));
    if (!type.isUndefined() && !type.isNull() && !type.isString())
        return R::failure(QStringLiteral("\"type\" is not a text"));
    // Only the exact text "days" asks for a merge; a missing or null type, or another text, means
    // replace.
    out.replace = !(type.isString() && type.toString() == QStringLiteral("days"));
    const QJsonValue profile = o.value(QStringLiteral("profile"));
    if (profile.isString())
        out.profile = profile.toString();
    else if (!profile.isUndefined() && !profile.isNull())
        return R::failure(QStringLiteral("\"profile\" is not a text"));
    const QJsonValue days = o.value(QStringLiteral("days"));
    if (!days.isUndefined() && !days.isNull()) {
        auto read = strictDays(days);
        if (!read) return R::failure(read.error());
        out.days = std::move(read).value();
    }
    return out;
}

} // namespace CorpusFile

} // namespace vitrel
